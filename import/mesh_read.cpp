#include "mesh_read.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "input_file.h"
#include "mesh_refuse.h"
#include "ply.h"
#include "ply_strips.h"

namespace {

constexpr int32_t kNoCorner = INT32_MIN;  // left by the reader in a face without vertices

// Assimp's PLY loader takes a file with fewer rows than its header counts (reading what is
// there, or what lies past it, as the missing rows) and sizes its arrays from the count. The
// program's own reader bounds the count by the file's size and says how many rows there are:
// a PLY mesh is read by it first, and only a complete one is given to Assimp.
bool CheckPlyRows(const std::string& path, std::string* error) {
    const PlyHeader header = ReadPlyHeader(path.c_str());
    if (header.error != NNP_READ_OK) {
        *error = path + ": damaged PLY header (" + header.problem + ")";
        return false;
    }
    // Assimp reads past the end of a file whose end_header line goes on (the program's reader
    // takes the line by its first word).
    char start[1 << 16];
    size_t got = 0;
    if (!ReadFileStart(path, start, sizeof start, &got, error)) return false;
    const std::string text(start, got);
    const size_t end = text.find("\nend_header");
    size_t after = end == std::string::npos ? end : end + 11;
    while (after < text.size() && (text[after] == ' ' || text[after] == '\t')) ++after;
    if (after == std::string::npos || after >= text.size() ||
        !(text[after] == '\n' || text.compare(after, 2, "\r\n") == 0)) {
        *error = path + ": damaged PLY header (its end_header line holds more than end_header)";
        return false;
    }
    const int vertices = std::max(0, ElementCount(header, "vertex"));
    const int faces = std::max(0, ElementCount(header, "face"));
    // Positions and one index per face are enough to count the rows; both arrays are bounded
    // by the file's size through the header's counts.
    std::vector<float> positions(3 * static_cast<size_t>(vertices));
    std::vector<int32_t> firstCorners(static_cast<size_t>(faces), kNoCorner);
    std::vector<PlyTarget> vertexTargets = {
        MakeFloatTarget(NNP_POSITION, positions.data(), 3, vertices)};
    std::vector<PlyTarget> faceTargets = {
        MakeIntTarget(NNP_VERTEX_INDICES, firstCorners.data(), 1, faces)};
    if (!ReadPlyData(path.c_str(), vertexTargets, faceTargets)) {
        *error = path + ": cannot read the PLY data";
        return false;
    }
    if (vertexTargets[0].written < vertices) {
        *error = path + ": the data ends after " + std::to_string(vertexTargets[0].written) +
                 " of " + std::to_string(vertices) + " vertices";
        return false;
    }
    if (faceTargets[0].written < faces) {
        *error = path + ": the data ends after " + std::to_string(faceTargets[0].written) + " of " +
                 std::to_string(faces) + " faces";
        return false;
    }
    // Assimp's triangulation stops the program on a face without vertices.
    for (size_t f = 0; f < firstCorners.size(); ++f) {
        const int32_t corner = firstCorners[f];
        if (corner == kNoCorner) {
            *error = path + ": face " + std::to_string(f) + " has no vertices";
            return false;
        }
        if (corner < 0 || corner >= vertices) {
            *error = path + ": face " + std::to_string(f) + " refers to vertex " +
                     std::to_string(corner) + " of " + std::to_string(vertices);
            return false;
        }
    }
    return true;
}

bool FiniteVertices(const std::string& path, ImportedMesh* mesh, std::string* error) {
    for (float c : mesh->positions) {
        if (!std::isfinite(c)) {
            *error = path + ": a vertex has a NaN or infinite coordinate";
            *mesh = ImportedMesh();
            return false;
        }
    }
    return true;
}

}  // namespace

bool ReadMeshFile(const std::string& path, ImportedMesh* mesh, std::string* error) {
    *mesh = ImportedMesh();
    // Assimp's own message for a missing or empty file is vague; say it as the system does.
    char start[4] = {0, 0, 0, 0};
    size_t got = 0;
    if (!ReadFileStart(path, start, sizeof start, &got, error)) return false;
    // Whatever Assimp would take for PLY (by its name or its first bytes), the program's reader
    // must read first: Assimp's own stops the program on a header cut short.
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool ply = extension == ".ply" || (got >= 3 && std::memcmp(start, "ply", 3) == 0);
    if (ply && !CheckPlyRows(path, error)) return false;
    if (ply) {
        const PlyHeader header = ReadPlyHeader(path.c_str());
        if (HasPlyStrips(header))
            return ReadPlyStripMesh(path, header, mesh, error) && FiniteVertices(path, mesh, error);
    }
    if (RefusedMeshFile(path, error)) return false;

    Assimp::Importer importer;
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE,
                                aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    // Vertices are not joined here: frames of an animation must keep the same vertex order,
    // and joining depends on which positions happen to coincide in a pose. The scene is
    // validated before any other step, which would otherwise follow a face's index wherever
    // it points.
    const aiScene* scene =
        importer.ReadFile(path, aiProcess_ValidateDataStructure | aiProcess_Triangulate |
                                    aiProcess_PreTransformVertices | aiProcess_SortByPType);
    if (!scene) {
        *error = path + ": not a readable mesh (" + importer.GetErrorString() + ")";
        return false;
    }
    bool allNormals = true;
    size_t vertices = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* part = scene->mMeshes[m];
        if (!(part->mPrimitiveTypes & aiPrimitiveType_TRIANGLE)) continue;
        allNormals = allNormals && part->mNormals != nullptr;
        vertices += part->mNumVertices;
    }
    if (vertices > static_cast<size_t>(INT32_MAX)) {
        *error = path + ": too many vertices";
        return false;
    }
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* part = scene->mMeshes[m];
        if (!(part->mPrimitiveTypes & aiPrimitiveType_TRIANGLE)) continue;
        const int32_t base = static_cast<int32_t>(VertexCount(*mesh));
        for (unsigned v = 0; v < part->mNumVertices; ++v) {
            const aiVector3D& p = part->mVertices[v];
            mesh->positions.insert(mesh->positions.end(), {p.x, p.y, p.z});
            if (allNormals) {
                const aiVector3D& n = part->mNormals[v];
                mesh->normals.insert(mesh->normals.end(), {n.x, n.y, n.z});
            }
        }
        for (unsigned f = 0; f < part->mNumFaces; ++f) {
            const aiFace& face = part->mFaces[f];
            if (face.mNumIndices != 3) continue;
            // Whatever Assimp's validation lets through, no index is followed unchecked.
            for (int k = 0; k < 3; ++k) {
                if (face.mIndices[k] >= part->mNumVertices) {
                    *error = path + ": a face refers to vertex " +
                             std::to_string(face.mIndices[k]) + " of a mesh of " +
                             std::to_string(part->mNumVertices) + " vertices";
                    *mesh = ImportedMesh();
                    return false;
                }
                mesh->triangles.push_back(base + static_cast<int32_t>(face.mIndices[k]));
            }
        }
    }
    if (TriangleCount(*mesh) == 0) {
        *error = path + ": no triangles (a point cloud or lines only?)";
        *mesh = ImportedMesh();
        return false;
    }
    return FiniteVertices(path, mesh, error);
}

std::string FewFacesWarning(const std::string& path, const ImportedMesh& mesh) {
    if (TriangleCount(mesh) * 10 >= VertexCount(mesh)) return std::string();
    return path + ": WARNING: " + std::to_string(TriangleCount(mesh)) + " triangles for " +
           std::to_string(VertexCount(mesh)) +
           " vertices; the file may keep most of its surface in a form that is not read "
           "(strips, points, lines), or be a point cloud";
}
