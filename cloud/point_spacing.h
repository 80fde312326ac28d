// Splat radii of a point cloud from the points' own spacing: a point's "SplatRad" follows the
// distance to its k-th nearest neighbour, so that a dense survey stays crisp and a sparse scan
// still closes into surfaces. A cap and a floor, both multiples of the median radius, keep a
// lone outlier from becoming a large disc and a clump of coincident points from vanishing.
#pragma once

#include <cstddef>
#include <vector>

struct SplatRadiusRule {
    int neighbour = 6;  // the k-th nearest other point
    // "SplatRad" per unit of that distance: the default house's points lie a median 0.189
    // from their 6th neighbour and are drawn with 0.015, so a cloud as dense as it is drawn as
    // it is (discs of HouseSplatScale, 15, times "SplatRad": about 1.2 times that distance,
    // enough overlap for the blended splats to close a surface).
    float perDistance = 0.079f;
    float capMedians = 3.0f;     // no radius above this many times the median radius
    float floorMedians = 0.25f;  // nor below this share of it
    // And none above this, in world units (0: no such bound). The collision test draws every
    // house point as a ball of its radius: one larger than the collision tolerance answers
    // contact where the exact reference still finds clearance, so a sparse cloud is given
    // the tolerance here and shows some gaps rather than wrong answers.
    float maxRadius = 0.0f;
};

struct SplatRadiusReport {
    float median = 0;                // of the radii before the cap and the floor
    float cap = 0, floor = 0;        // the cap is the smaller of the medians' and maxRadius
    size_t capped = 0, floored = 0;  // points that got the cap or the floor
    bool fallback = false;           // every point got the fallback radius
};

// One radius per point of positions (x, y, z each, all finite). A cloud of fewer than two
// points, or one whose median distance is 0 (more than half the points coincide), gets
// fallback for every point. Uses up to `threads` threads (0: as many as the machine has, at
// most 8).
std::vector<float> SplatRadiiFromSpacing(const std::vector<float>& positions,
                                         const SplatRadiusRule& rule, float fallback,
                                         SplatRadiusReport* report = nullptr, int threads = 0);
