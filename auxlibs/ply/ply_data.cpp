// ReadPlyData: the header, then every element in header order, read or skipped.
#include <cstring>

#include "ply.h"
#include "ply_steps.h"

namespace {

void ReadElementRows(PlyStream& stream, const PlyElement& element, std::vector<PlyTarget>& targets,
                     bool binary, int capacity) {
    if (binary) {
        ReadBinaryElementRows(stream, element, targets, capacity);
    } else {
        ReadAsciiElementRows(stream, element, targets, capacity);
    }
}

void SkipElement(PlyStream& stream, const PlyElement& element, bool binary) {
    if (binary) {
        SkipBinaryElement(stream, element);
    } else {
        SkipAsciiElement(stream, element);
    }
}

}  // namespace

bool ReadPlyData(const char* path, std::vector<PlyTarget>& vertexTargets,
                 std::vector<PlyTarget>& faceTargets) {
    PlyHeader header = ReadPlyHeader(path);
    if (header.error != NNP_READ_OK) return false;
    FILE* file = fopen(path, "rb");
    if (!file) return false;
    char line[kPlyLineBufferSize];
    while (fgets(line, sizeof line, file) && strncmp(line, "end_header", 10) != 0) {
    }
    PlyStream stream;
    OpenPlyStream(stream, file, header.bigEndian);
    // Callers size their arrays with ElementCount, so no target stores more rows than that,
    // even when the file repeats an element.
    const int vertexCapacity = ElementCount(header, "vertex");
    const int faceCapacity = ElementCount(header, "face");
    for (const PlyElement& element : header.elements) {
        if (element.name == "vertex" && !vertexTargets.empty()) {
            ReadElementRows(stream, element, vertexTargets, header.binary, vertexCapacity);
        } else if (element.name == "face" && !faceTargets.empty()) {
            ReadElementRows(stream, element, faceTargets, header.binary, faceCapacity);
        } else {
            SkipElement(stream, element, header.binary);
        }
    }
    fclose(file);
    return true;
}
