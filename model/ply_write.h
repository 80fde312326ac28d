// Binary little-endian PLY output of the model files: the generated models and an imported
// set. The bytes depend only on the data, so the same model always gives the same file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One point of the generated house as its file stores it.
struct HousePoint {
    float position[3];  // file coordinates: x, depth, height
    float normal[3];    // same axes as position
    uint8_t color[4];   // red, green, blue, alpha
};

// Vertex x y z nx ny nz (float), face `list uchar int vertex_indices` (triangles).
std::string ElephantPlyBytes(const std::vector<float>& positions, const std::vector<float>& normals,
                             const std::vector<int>& faces);

// Vertex x y z nx ny nz (float), red green blue alpha (uchar); no faces.
std::string HousePlyBytes(const std::vector<HousePoint>& points);

// Vertex x y z (float), red green blue alpha (uchar): what the house loader reads. Colours
// are three bytes per point, written with alpha 255; `gray` for every point when empty.
std::string ColoredPointsPlyBytes(const std::vector<float>& positions,
                                  const std::vector<uint8_t>& colors, uint8_t gray);

// The same with a float "radius" (the point's "SplatRad", one per point) after the colour.
std::string SplatPointsPlyBytes(const std::vector<float>& positions,
                                const std::vector<uint8_t>& colors, uint8_t gray,
                                const std::vector<float>& radii);

bool WriteFileBytes(const std::string& path, const std::string& bytes);
