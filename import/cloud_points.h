// A point cloud as read from a file, before it is placed: the readers of every format fill it
// the same way and drop the points that cannot be placed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ImportedCloud {
    std::vector<float> positions;  // x, y, z per point, in the file's axes and units
    std::vector<uint8_t> colors;   // red, green, blue per point; empty when the file has none
    std::vector<float> intensity;  // one per point, the scanner's return strength; or empty
    size_t nonFinite = 0;          // points dropped for a NaN or infinite coordinate
};

inline size_t PointCount(const ImportedCloud& cloud) {
    return cloud.positions.size() / 3;
}
