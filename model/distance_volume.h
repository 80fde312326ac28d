// Signed distance volumes of a closed triangle mesh: the distance of every sample of a regular
// grid around the mesh to its surface, negative inside. A collision test reads the elephant's
// (one per animation frame) to say how deep a house point lies and which way out is shortest.
#pragma once

#include <cstdint>
#include <vector>

struct DistanceVolume {
    int size[3] = {0, 0, 0};               // samples along x, y, z
    float origin[3] = {0.0f, 0.0f, 0.0f};  // model-space position of sample (0, 0, 0)
    float spacing = 0.0f;                  // model units between neighbouring samples
    // size[0] * size[1] * size[2] distances, x fastest, then y: model units, negative inside.
    std::vector<float> distance;
};

// The volume of the mesh's box grown by `margin` on every side, with `longestSide` samples
// along the box's longest axis (at least 4). Inside is where at least two of the three axis
// rays through a sample cross the surface an odd number of times, so that a few holes or
// grazing rays do not flip a sample. False, with *volume empty, for a mesh without a face or
// with a coordinate that is not finite.
bool BuildDistanceVolume(const float* positions, int vertexCount, const int32_t* triangles,
                         int triangleCount, float margin, int longestSide, DistanceVolume* volume);

// The volume's trilinear distance at a model-space point, clamped to the grid's box and grown
// by the distance from there: what the GPU's filtered fetch gives, for tests and tools.
float SampleDistanceVolume(const DistanceVolume& volume, const float point[3]);
