// ReadPlyData: the header, then every element in header order, read or skipped.
#include <cstring>

#include "ply.h"
#include "ply_steps.h"

namespace {

void ReadElementRows(PlyStream& stream, const PlyElement& element, std::vector<PlyTarget>& targets,
                     bool binary) {
    if (binary) {
        ReadBinaryElementRows(stream, element, targets);
    } else {
        ReadAsciiElementRows(stream, element, targets);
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
    // One open file for header and data: what is read is what the header just parsed describes.
    // The targets bring their own capacities, so a file that changed since the caller sized
    // them cannot make the reader store more.
    FILE* file = fopen(path, "rb");
    if (!file) return false;
    int64_t dataStart = 0;
    PlyHeader header = ParsePlyHeader(file, &dataStart);
    if (header.error != NNP_READ_OK || fseeko(file, dataStart, SEEK_SET) != 0) {
        fclose(file);
        return false;
    }
    PlyStream stream;
    OpenPlyStream(stream, file, header.bigEndian);
    for (const PlyElement& element : header.elements) {
        if (element.name == "vertex" && !vertexTargets.empty()) {
            ReadElementRows(stream, element, vertexTargets, header.binary);
        } else if (element.name == "face" && !faceTargets.empty()) {
            ReadElementRows(stream, element, faceTargets, header.binary);
        } else {
            SkipElement(stream, element, header.binary);
        }
    }
    fclose(file);
    return true;
}
