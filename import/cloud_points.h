// A point cloud as read from a file, before it is placed: the readers of every format fill it
// the same way and drop the points that cannot be placed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ImportedCloud {
    std::vector<float> positions;  // x, y, z per point, in the file's axes and units
    std::vector<uint8_t> colors;   // red, green, blue per point; empty when the file has none
    // One value per point as the file stores it (LAS: 0 ... 65535, often 0 ... 255; text
    // clouds: whatever the scanner wrote), for shading a cloud without colours; empty when the
    // file has none. Its range is the file's own: whoever shades by it scales it. Always
    // finite (a NaN in the file becomes 0).
    std::vector<float> intensity;
    size_t nonFinite = 0;  // points dropped for a NaN or infinite coordinate
    // The file coordinates of positions' zero. Survey files hold coordinates like 638982.55
    // that a float keeps only to 0.06: their readers store positions relative to a point of
    // the cloud, and a height the user gives in file coordinates is taken less this.
    double origin[3] = {0, 0, 0};
    // How the reader took the file when that was a choice (guessed text columns, 8-bit
    // colours in 16-bit words), for the import's report; empty otherwise.
    std::string description;
    // The reader that took the file: "PLY", "PCD", "LAS" or "text". LAS defines its up axis.
    std::string format;
    // The file is a depth camera's image: organized in rows (a PCD's HEIGHT above 1) with every
    // point in front of the camera (z > 0). Such files keep the camera's axes, x right, y down
    // and z the viewing direction, so that its up axis is -y, not the z of survey clouds.
    bool cameraImage = false;
    size_t imageWidth = 0, imageHeight = 0;
};

inline size_t PointCount(const ImportedCloud& cloud) {
    return cloud.positions.size() / 3;
}
