// plyinfo FILE: the header as the PLY reader parses it.
// plyinfo --data FILE: then the values the model loaders' targets receive from it.
#include <cstdio>
#include <cstring>
#include <vector>

#include "ply.h"
#include "ply_names.h"

namespace {

void PrintHeader(const PlyHeader& header) {
    printf("error %s\n", PlyErrorName(header.error));
    if (header.error != NNP_READ_OK) return;
    if (!header.binary) {
        printf("format ascii\n");
    } else {
        printf("format binary %s\n", header.bigEndian ? "big_endian" : "little_endian");
    }
    for (const PlyElement& e : header.elements) {
        printf("element %s %d\n", e.name.c_str(), e.count);
        for (const PlyProperty& p : e.properties) {
            printf("  property %s %s\n", PlyTypeName(p.type), PlyEntityName(p.entity));
        }
    }
}

int Rows(int count) {
    return count > 0 ? count : 0;
}

bool PrintData(const char* path, const PlyHeader& header) {
    size_t vertices = Rows(ElementCount(header, "vertex"));
    size_t faces = Rows(ElementCount(header, "face"));
    std::vector<float> positions(vertices * 3), normals(vertices * 3), colors(vertices * 4);
    std::vector<int32_t> indices(faces * 3);
    std::vector<PlyTarget> vertexTargets = {
        MakeFloatTarget(NNP_POSITION, positions.data(), 3),
        MakeFloatTarget(NNP_NORMAL, normals.data(), 3),
        MakeFloatTarget(NNP_COLOR_RGBA, colors.data(), 4),
    };
    std::vector<PlyTarget> faceTargets = {MakeIntTarget(NNP_VERTEX_INDICES, indices.data(), 3)};
    if (!ReadPlyData(path, vertexTargets, faceTargets)) return false;
    for (size_t v = 0; v < vertices; ++v) {
        const float* p = &positions[v * 3];
        const float* n = &normals[v * 3];
        const float* c = &colors[v * 4];
        printf("v %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", p[0], p[1], p[2], n[0],
               n[1], n[2], c[0], c[1], c[2], c[3]);
    }
    for (size_t f = 0; f < faces; ++f) {
        printf("f %d %d %d\n", indices[f * 3], indices[f * 3 + 1], indices[f * 3 + 2]);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool withData = argc == 3 && strcmp(argv[1], "--data") == 0;
    if (!(argc == 2 && argv[1][0] != '-') && !withData) {
        fprintf(stderr, "usage: plyinfo [--data] FILE\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    PlyHeader header = ReadPlyHeader(path);
    PrintHeader(header);
    if (header.error != NNP_READ_OK) return 1;
    if (withData && !PrintData(path, header)) return 1;
    return 0;
}
