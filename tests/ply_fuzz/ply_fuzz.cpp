// libFuzzer target: any bytes, written to a file, through ReadPlyHeader and ReadPlyData with
// the targets the model loaders use (position, normal, RGBA and RGB colour, face indices).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "ply.h"

namespace {

constexpr int kMostRows = 1 << 20;  // targets are sized from the header, up to this

size_t Rows(int count) {
    return count > 0 ? static_cast<size_t>(count) : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string scratch = FuzzScratchPath("ply_fuzz") + ".ply";
    if (!WriteFuzzInput(scratch, data, size)) return 0;
    const char* path = scratch.c_str();

    PlyHeader header = ReadPlyHeader(path);
    int vertexCount = ElementCount(header, "vertex");
    int faceCount = ElementCount(header, "face");
    if (vertexCount > kMostRows || faceCount > kMostRows) return 0;
    const int vertices = static_cast<int>(Rows(vertexCount));
    const int faces = static_cast<int>(Rows(faceCount));
    // Arrays of exactly the capacities given, so that AddressSanitizer sees any write past them.
    std::vector<float> positions(Rows(vertexCount) * 3), normals(Rows(vertexCount) * 3);
    std::vector<float> rgba(Rows(vertexCount) * 4), rgb(Rows(vertexCount) * 3);
    std::vector<int32_t> indices(Rows(faceCount) * 3);
    std::vector<PlyTarget> vertexTargets = {
        MakeFloatTarget(NNP_POSITION, positions.data(), 3, vertices),
        MakeFloatTarget(NNP_NORMAL, normals.data(), 3, vertices),
        MakeFloatTarget(NNP_COLOR_RGBA, rgba.data(), 4, vertices),
        MakeFloatTarget(NNP_COLOR_RGB, rgb.data(), 3, vertices),
    };
    std::vector<PlyTarget> faceTargets = {
        MakeIntTarget(NNP_VERTEX_INDICES, indices.data(), 3, faces)};
    bool read = ReadPlyData(path, vertexTargets, faceTargets);
    if (read != (header.error == NNP_READ_OK)) abort();
    for (const PlyTarget& t : vertexTargets) {
        if (t.written < 0 || t.written > vertices) abort();
    }
    if (faceTargets[0].written < 0 || faceTargets[0].written > faces) abort();
    return 0;
}
