// Triangle meshes from files, through Assimp (OBJ, PLY, STL, glTF, FBX, COLLADA, 3DS, ...):
// every mesh of the file with its node transforms applied, polygons cut into triangles, points
// and lines left out, all in one vertex and index list in the file's axes and units.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ImportedMesh {
    std::vector<float> positions;    // x, y, z per vertex
    std::vector<float> normals;      // nx, ny, nz per vertex; empty unless every vertex has one
    std::vector<int32_t> triangles;  // three vertex indices each, as the file winds them
};

inline size_t VertexCount(const ImportedMesh& mesh) {
    return mesh.positions.size() / 3;
}
inline size_t TriangleCount(const ImportedMesh& mesh) {
    return mesh.triangles.size() / 3;
}

// False with "PATH: reason" in *error when the file cannot be read or holds no triangles.
// A PLY of triangle strips is read by the import itself (ply_strips.h), a 3MF or a
// meshopt-compressed glTF refused before Assimp (mesh_refuse.h).
bool ReadMeshFile(const std::string& path, ImportedMesh* mesh, std::string* error);

// "PATH: WARNING: ..." for a mesh with fewer triangles than a tenth of its vertices (a surface
// whose faces were mostly not read), else empty.
std::string FewFacesWarning(const std::string& path, const ImportedMesh& mesh);
