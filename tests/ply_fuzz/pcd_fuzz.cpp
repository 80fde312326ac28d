// libFuzzer target: any bytes, written to a file, through the import's PCD reader (ascii,
// binary and binary_compressed with its LZF decompression), and the same bytes as an LZF
// stream. A read cloud holds only finite points with one colour each or none; a refused one
// holds nothing and its message names the file. The stream's measured size is the size it
// decodes to, and no other size.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lzf.h"
#include "pcd_read.h"

namespace {

constexpr size_t kMostDecoded = 1 << 22;  // larger outputs are measured, not decoded

const std::string& InputPath() {
    static std::string path = [] {
        const char* dir = getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/pcd_fuzz_" + std::to_string(getpid()) +
               ".pcd";
    }();
    return path;
}

void Check(bool ok, const char* promise) {
    if (ok) return;
    fprintf(stderr, "pcd_fuzz: broken: %s\n", promise);
    abort();
}

void CheckStream(const uint8_t* data, size_t size) {
    size_t decoded = 0;
    if (!LzfDecodedSize(data, size, &decoded)) {
        std::vector<uint8_t> out(256);
        Check(!LzfDecompress(data, size, out.data(), out.size()),
              "a stream refused when measured is refused when decoded");
        return;
    }
    Check(decoded <= 88 * size, "a stream decodes to at most 88 bytes a byte");
    if (decoded > kMostDecoded) return;
    std::vector<uint8_t> out(decoded + 1);
    Check(LzfDecompress(data, size, out.data(), decoded), "a stream decodes to its measured size");
    if (decoded > 0)
        Check(!LzfDecompress(data, size, out.data(), decoded - 1), "and into no fewer bytes");
    Check(!LzfDecompress(data, size, out.data(), decoded + 1), "nor into more");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckStream(data, size);

    const std::string& path = InputPath();
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return 0;
    fwrite(data, 1, size, file);
    fclose(file);
    ImportedCloud cloud;
    std::string error;
    const bool read = ReadPcdFile(path, &cloud, &error);
    if (!read) {
        Check(cloud.positions.empty() && cloud.colors.empty() && cloud.intensity.empty(),
              "a refused file keeps no points");
        Check(error.rfind(path + ": ", 0) == 0 && error.size() > path.size() + 2,
              "a refusal names the file and a reason");
        return 0;
    }
    const size_t points = PointCount(cloud);
    Check(points > 0 && cloud.positions.size() == 3 * points, "a read cloud has whole points");
    Check(cloud.colors.empty() || cloud.colors.size() == 3 * points, "a colour for every point");
    Check(cloud.intensity.empty() || cloud.intensity.size() == points,
          "an intensity for every point");
    for (float i : cloud.intensity) Check(std::isfinite(i), "every intensity finite");
    for (float c : cloud.positions) Check(std::isfinite(c), "every kept coordinate finite");
    return 0;
}
