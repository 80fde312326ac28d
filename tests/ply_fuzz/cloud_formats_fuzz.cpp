// libFuzzer target: any bytes, written to a file, through the import's LAS reader and its text
// cloud reader (columns guessed). A read cloud holds only finite points with one colour and at
// most one intensity each; a refused one holds nothing and its message names the file.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "import/las_read.h"
#include "import/text_cloud_read.h"

namespace {

const std::string& InputPath() {
    static std::string path = [] {
        const char* dir = getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/cloud_formats_fuzz_" +
               std::to_string(getpid());
    }();
    return path;
}

void Check(bool ok, const char* promise) {
    if (ok) return;
    fprintf(stderr, "cloud_formats_fuzz: broken: %s\n", promise);
    abort();
}

void CheckResult(bool read, const ImportedCloud& cloud, const std::string& error) {
    const std::string& path = InputPath();
    if (!read) {
        Check(cloud.positions.empty() && cloud.colors.empty() && cloud.intensity.empty(),
              "a refused file keeps no points");
        Check(error.rfind(path + ": ", 0) == 0 && error.size() > path.size() + 2,
              "a refusal names the file and a reason");
        return;
    }
    const size_t points = PointCount(cloud);
    Check(points > 0 && cloud.positions.size() == 3 * points, "a read cloud has whole points");
    Check(cloud.colors.empty() || cloud.colors.size() == 3 * points, "a colour for every point");
    Check(cloud.intensity.empty() || cloud.intensity.size() == points,
          "an intensity for every point");
    for (float c : cloud.positions) Check(std::isfinite(c), "every kept coordinate finite");
    for (float i : cloud.intensity) Check(std::isfinite(i), "every intensity finite");
    for (double o : cloud.origin) Check(std::isfinite(o), "a finite origin");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = InputPath();
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return 0;
    fwrite(data, 1, size, file);
    fclose(file);
    ImportedCloud cloud;
    std::string error;
    CheckResult(ReadLasFile(path, &cloud, &error), cloud, error);
    cloud = ImportedCloud();
    error.clear();
    CheckResult(ReadTextCloud(path, {}, &cloud, &error), cloud, error);
    return 0;
}
