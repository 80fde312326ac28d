// Reading speed of the PLY reader on a generated scan-sized mesh (1,000,000 vertices with
// position and normal, 2,000,000 triangles) in the three formats, next to a plain read() of the
// same file as the ceiling.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ply.h"

namespace {

// Generates one random mesh per format, writes it to a temporary file, and times two ways of
// reading that file back. Both benchmarks get their path from MeshFile before the timed loop, so
// generating and writing the mesh stays out of the measurement. Each multiplies its iterations by
// the size of the same file, which makes the two throughput figures directly comparable.
constexpr int kVertices = 1000000;
constexpr int kFaces = 2000000;

std::string BenchPath(int format) {
    const char* dir = getenv("TMPDIR");
    static const char* const kNames[] = {"ascii", "little", "big"};
    return std::string(dir && *dir ? dir : "/tmp") + "/ply_bench_" + kNames[format] + ".ply";
}

// Appends the bytes in memory order, or reversed for big, which yields big-endian output on a
// little-endian host: the int 3, stored as 03 00 00 00, goes out as 00 00 00 03.
void PutBinary(std::string& out, const void* value, int size, bool big) {
    const char* bytes = static_cast<const char*>(value);
    for (int i = 0; i < size; ++i) out += bytes[big ? size - 1 - i : i];
}

// 0 ascii, 1 little-endian, 2 big-endian.
const std::string& MeshFile(int format) {
    // An empty entry means the format has not been generated in this process; later calls return
    // the stored path without rewriting the file.
    static std::string paths[3];
    if (!paths[format].empty()) return paths[format];
    // The fixed seed restarts for each format, so all three files describe the same mesh.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> coordinate(-1, 1);
    std::string out = std::string("ply\nformat ") +
                      (format == 0   ? "ascii"
                       : format == 1 ? "binary_little_endian"
                                     : "binary_big_endian") +
                      " 1.0\nelement vertex " + std::to_string(kVertices) +
                      "\nproperty float x\nproperty float y\nproperty float z\n"
                      "property float nx\nproperty float ny\nproperty float nz\nelement face " +
                      std::to_string(kFaces) +
                      "\nproperty list uchar int vertex_indices\nend_header\n";
    char text[160];
    for (int v = 0; v < kVertices; ++v) {
        float values[6];
        for (float& f : values) f = coordinate(rng);
        if (format == 0) {
            // Nine significant digits are enough for a float to survive the trip through text
            // unchanged.
            int n = snprintf(text, sizeof text, "%.9g %.9g %.9g %.9g %.9g %.9g\n", values[0],
                             values[1], values[2], values[3], values[4], values[5]);
            out.append(text, n);
        } else {
            for (float f : values) PutBinary(out, &f, 4, format == 2);
        }
    }
    // Both bounds are inclusive, hence the - 1. A triangle may repeat a vertex.
    std::uniform_int_distribution<int32_t> index(0, kVertices - 1);
    for (int f = 0; f < kFaces; ++f) {
        int32_t i[3] = {index(rng), index(rng), index(rng)};
        if (format == 0) {
            out.append(text, snprintf(text, sizeof text, "3 %d %d %d\n", i[0], i[1], i[2]));
        } else {
            // The list's uchar count precedes its three ints, so a binary face takes 1 + 3 * 4 =
            // 13 bytes.
            out += '\3';
            for (int32_t k : i) PutBinary(out, &k, 4, format == 2);
        }
    }
    paths[format] = BenchPath(format);
    FILE* file = fopen(paths[format].c_str(), "wb");
    fwrite(out.data(), 1, out.size(), file);
    fclose(file);
    return paths[format];
}

int64_t FileBytes(const std::string& path) {
    FILE* file = fopen(path.c_str(), "rb");
    fseek(file, 0, SEEK_END);
    int64_t size = ftell(file);
    fclose(file);
    return size;
}

void BM_ReadPlyData(benchmark::State& state) {
    const std::string& path = MeshFile(static_cast<int>(state.range(0)));
    // Allocated once outside the loop, so the timing leaves out allocating the destination arrays.
    std::vector<float> positions(kVertices * 3), normals(kVertices * 3);
    std::vector<int32_t> indices(kFaces * 3);
    for (auto _ : state) {
        // Built anew each iteration, so the count checked below cannot be left over from an
        // earlier pass.
        std::vector<PlyTarget> vertexTargets = {
            MakeFloatTarget(NNP_POSITION, positions.data(), 3, kVertices),
            MakeFloatTarget(NNP_NORMAL, normals.data(), 3, kVertices)};
        std::vector<PlyTarget> faceTargets = {
            MakeIntTarget(NNP_VERTEX_INDICES, indices.data(), 3, kFaces)};
        // A read that delivers fewer faces is reported as an error instead of passing for a fast
        // one.
        if (!ReadPlyData(path.c_str(), vertexTargets, faceTargets) ||
            faceTargets[0].written != kFaces) {
            state.SkipWithError("file not read");
            break;
        }
        benchmark::DoNotOptimize(indices.data());
    }
    state.SetBytesProcessed(state.iterations() * FileBytes(path));
}

// The ceiling: the same file through read() in 1 MB blocks, touching nothing.
void BM_PlainRead(benchmark::State& state) {
    const std::string& path = MeshFile(static_cast<int>(state.range(0)));
    std::vector<char> block(1 << 20);
    for (auto _ : state) {
        // Opening and closing are timed here too, as ReadPlyData also starts from a path.
        int fd = open(path.c_str(), O_RDONLY);
        while (read(fd, block.data(), block.size()) > 0) {
        }
        close(fd);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(state.iterations() * FileBytes(path));
}

// Argument: 0 ascii, 1 binary little-endian, 2 binary big-endian.
BENCHMARK(BM_ReadPlyData)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
