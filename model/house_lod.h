// A display level of detail for a big house: its points grouped into the cells of a coarse
// grid (nodes), and within each node ordered so that every prefix is spread over the node's
// surfaces (one point per occupied cell of an octree level before any point of the next
// level). Drawing a node's first k points with splats grown to their spacing shows its surfaces
// closed at a k / n share of the cost. Built once at load, when the house's streams are put in
// its order, so that a node's first points are one run of them.
#pragma once

#include <cstdint>
#include <vector>

struct HouseLodNode {
    uint32_t first = 0;  // its points are places first .. first + count - 1 of the order
    uint32_t count = 0;
    float boxMin[3] = {0.0f, 0.0f, 0.0f};  // the tight box of its points
    float boxMax[3] = {0.0f, 0.0f, 0.0f};
    // The mean spacing of its points on their surfaces (world units), from the octree cells
    // they occupy: a share f of them lies sqrt(1 / f) times as far apart.
    float spacing = 0.0f;
};

struct HouseLod {
    std::vector<HouseLodNode> nodes;  // only nodes with points, in grid order
    // The order the streams take for it: order[k] is the index (in the points given to the
    // build) of the point that goes to place k; node by node, spread first within a node. Once
    // the streams are in this order, a node's first points are one run of them.
    std::vector<uint32_t> order;
    // Two per place in that order: the point's place in its node over the node's point count,
    // in [0, 1), and the node's spacing. A draw that needs a share f of a node's points keeps
    // those with rank at most f, the first floor(f * count) + 1 of the node.
    std::vector<float> rank;
    float largestSpacing = 0.0f;  // of the nodes
};

// Points per node the build aims at, for a house of pointCount points: enough that a node's
// draw is worth its run (up to 4096), few enough that a house has a few hundred nodes at least
// (256 and more), so that the nodes follow the camera's distance closely.
int HouseLodNodePoints(int64_t pointCount);

// The hierarchy of pointCount finite points (x, y, z each in positions).
void BuildHouseLod(const std::vector<float>& positions, int pointCount, HouseLod* lod);
