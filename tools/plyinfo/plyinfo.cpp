// plyinfo FILE: the header as the PLY reader parses it (a refused one's reason on standard
// error).
// plyinfo --data FILE: then the rows read of each element ("rows vertex N face M") and the
// values the model loaders' targets receive from it; what the reader's report says (values
// skipped after ASCII rows, where the reading stopped) goes to standard error. A vertex line
// holds position, normal and the colour channels the file has: red, green, blue and alpha, or
// red, green and blue (the house loader's two colour targets), or none.
#include <cstdio>
#include <cstring>
#include <string>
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
            printf("  property %s %s", PlyTypeName(p.type), PlyEntityName(p.entity));
            if (p.type == NNP_LIST_OTHER) {
                printf(" %s %s", PlyTypeName(p.countType), PlyTypeName(p.itemType));
            }
            printf("\n");
        }
    }
}

int Rows(int count) {
    return count > 0 ? count : 0;
}

bool PrintData(const char* path, const PlyHeader& header) {
    PlyDataReport report;
    const int vertices = Rows(ElementCount(header, "vertex"));
    const int faces = Rows(ElementCount(header, "face"));
    const size_t v3 = 3 * static_cast<size_t>(vertices);
    std::vector<float> positions(v3), normals(v3), rgba(4 * static_cast<size_t>(vertices)), rgb(v3);
    std::vector<int32_t> indices(3 * static_cast<size_t>(faces));
    std::vector<PlyTarget> vertexTargets = {
        MakeFloatTarget(NNP_POSITION, positions.data(), 3, vertices),
        MakeFloatTarget(NNP_NORMAL, normals.data(), 3, vertices),
        MakeFloatTarget(NNP_COLOR_RGBA, rgba.data(), 4, vertices),
        MakeFloatTarget(NNP_COLOR_RGB, rgb.data(), 3, vertices),
    };
    std::vector<PlyTarget> faceTargets = {
        MakeIntTarget(NNP_VERTEX_INDICES, indices.data(), 3, faces)};
    if (!ReadPlyData(path, vertexTargets, faceTargets, &report)) return false;
    for (const std::string& note : {PlyLongLinesWarning(report), PlyStopReason(report)}) {
        if (!note.empty()) fprintf(stderr, "%s: %s\n", path, note.c_str());
    }
    printf("rows vertex %d face %d\n", vertexTargets[0].written, faceTargets[0].written);
    const bool hasRgba = vertexTargets[2].written > 0;
    const bool hasRgb = !hasRgba && vertexTargets[3].written > 0;
    for (size_t v = 0; v < static_cast<size_t>(vertices); ++v) {
        const float* p = &positions[v * 3];
        const float* n = &normals[v * 3];
        printf("v %.9g %.9g %.9g %.9g %.9g %.9g", p[0], p[1], p[2], n[0], n[1], n[2]);
        if (hasRgba) {
            const float* c = &rgba[v * 4];
            printf(" %.9g %.9g %.9g %.9g", c[0], c[1], c[2], c[3]);
        } else if (hasRgb) {
            const float* c = &rgb[v * 3];
            printf(" %.9g %.9g %.9g", c[0], c[1], c[2]);
        }
        printf("\n");
    }
    for (size_t f = 0; f < static_cast<size_t>(faces); ++f) {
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
    if (header.error != NNP_READ_OK) {
        fprintf(stderr, "%s: %s\n", path, header.problem.c_str());
        return 1;
    }
    if (withData && !PrintData(path, header)) return 1;
    return 0;
}
