/*
 * Passes each promise to FuzzCheck in turn, so the first broken one aborts the run; a refused read
 * returns before the checks on counts and values.
 */
#include "cloud_read_check.h"

#include <cmath>

#include "fuzz_input.h"

void CheckCloudRead(const char* fuzzer, const std::string& path, bool read,
                    const ImportedCloud& cloud, const std::string& error) {
    if (!read) {
        FuzzCheck(fuzzer,
                  cloud.positions.empty() && cloud.colors.empty() && cloud.intensity.empty(),
                  "a refused file keeps no points");
        // rfind from position 0 can match only a prefix, and the size test wants text after the
        // colon and space: for path "a.las" the message "a.las: " has 7 characters, not more than
        // 7, and fails.
        FuzzCheck(fuzzer, error.rfind(path + ": ", 0) == 0 && error.size() > path.size() + 2,
                  "a refusal names the file and a reason");
        return;
    }
    const size_t points = PointCount(cloud);
    // Seven floats would fail here, since no whole count times 3 gives 7.
    FuzzCheck(fuzzer, points > 0 && cloud.positions.size() == 3 * points,
              "a read cloud has whole points");
    FuzzCheck(fuzzer, cloud.colors.empty() || cloud.colors.size() == 3 * points,
              "a colour for every point");
    FuzzCheck(fuzzer, cloud.intensity.empty() || cloud.intensity.size() == points,
              "an intensity for every point");
    for (float c : cloud.positions)
        FuzzCheck(fuzzer, std::isfinite(c), "every kept coordinate finite");
    for (float i : cloud.intensity) FuzzCheck(fuzzer, std::isfinite(i), "every intensity finite");
    for (double o : cloud.origin) FuzzCheck(fuzzer, std::isfinite(o), "a finite origin");
}
