/*
 * Loads a mesh through Assimp and flattens its parts into one list of positions, optional normals
 * and triangle indices. A first pass over the parts counts vertices and settles whether normals
 * can be kept, a second copies the data, and the closing checks refuse a result without triangles
 * or with non-finite coordinates. On failure the caller gets false and an empty mesh.
 */
#include "mesh_read.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <assimp/Importer.hpp>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "input_file.h"

bool ReadMeshFile(const std::string& path, ImportedMesh* mesh, std::string* error) {
    *mesh = ImportedMesh();
    // Assimp's own message for a missing or empty file is vague; say it as the system does.
    char first = 0;
    size_t got = 0;
    if (!ReadFileStart(path, &first, 1, &got, error)) return false;

    // The importer owns the scene and frees it on return, so whatever is kept must be copied into
    // *mesh.
    Assimp::Importer importer;
    // SortByPType drops points and lines because of this setting. PreTransformVertices bakes the
    // node transforms into the vertices, which is why the node tree is not walked below.
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE,
                                aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    // Vertices are not joined here: frames of an animation must keep the same vertex order,
    // and joining depends on which positions happen to coincide in a pose.
    const aiScene* scene = importer.ReadFile(
        path, aiProcess_Triangulate | aiProcess_PreTransformVertices | aiProcess_SortByPType);
    if (!scene) {
        *error = path + ": not a readable mesh (" + importer.GetErrorString() + ")";
        return false;
    }
    // One triangle part without normals drops them for the whole mesh, so normals is either empty
    // or in step with positions.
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
        // Face indices count from 0 within their part, so base is read before this part's vertices
        // go in: after a part of 100 vertices, index 5 becomes 105.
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
            for (int k = 0; k < 3; ++k)
                mesh->triangles.push_back(base + static_cast<int32_t>(face.mIndices[k]));
        }
    }
    if (TriangleCount(*mesh) == 0) {
        *error = path + ": no triangles (a point cloud or lines only?)";
        *mesh = ImportedMesh();
        return false;
    }
    for (float c : mesh->positions) {
        if (!std::isfinite(c)) {
            *error = path + ": a vertex has a NaN or infinite coordinate";
            *mesh = ImportedMesh();
            return false;
        }
    }
    return true;
}
