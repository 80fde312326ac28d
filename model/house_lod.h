// A display level of detail for a big house: its points grouped into the cells of a coarse
// grid (nodes), and within each node ordered so that every prefix is spread over the node's
// surfaces (one point per occupied cell of an octree level before any point of the next
// level). Drawing a node's first k points with splats grown by sqrt(n / k) shows its surfaces
// closed at a k / n share of the cost. Built once at load; the vertex streams keep their order,
// only an index array and a per-point rank are made.
#pragma once

#include <cstdint>
#include <vector>

struct HouseLodNode {
    uint32_t first = 0;  // its points are order[first] .. order[first + count - 1]
    uint32_t count = 0;
    float boxMin[3] = {0.0f, 0.0f, 0.0f};  // the tight box of its points
    float boxMax[3] = {0.0f, 0.0f, 0.0f};
    // The mean spacing of its points on their surfaces (world units), from the octree cells
    // they occupy: a share f of them lies sqrt(1 / f) times as far apart.
    float spacing = 0.0f;
};

struct HouseLod {
    std::vector<HouseLodNode> nodes;  // only nodes with points, in grid order
    std::vector<uint32_t> order;      // every point index once, node by node, spread first
    // Two per point (in the streams' order): its place in its node's order over the node's
    // point count, in [0, 1), and the node's spacing. A draw that needs a share f of a node's
    // points keeps those with rank at most f, the first floor(f * count) + 1 of the node.
    std::vector<float> rank;
    float largestSpacing = 0.0f;  // of the nodes
};

// Points per node the build aims at: enough that a node's draw is worth its run, few enough
// that the nodes follow the camera's distance closely.
constexpr int HouseLodNodePoints = 4096;

// The hierarchy of pointCount finite points (x, y, z each in positions).
void BuildHouseLod(const std::vector<float>& positions, int pointCount, HouseLod* lod);
