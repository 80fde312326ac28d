// The house's display level of detail on the processor: every prefix of a node is spread over
// its surfaces, a node knows its points' spacing, and a view's choice keeps to the point
// budget, drops what is out of view, and is finer near the eye and near the elephant.
#include "model/house_lod.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <random>
#include <set>
#include <vector>

#include "render/house_lod.h"

namespace {

// A floor (y = 0) of points on a square lattice of the given spacing, x in [0, width), z in
// [0, depth), written row by row as a scanner would: the file order is no spread at all.
std::vector<float> Floor(float width, float depth, float spacing) {
    std::vector<float> p;
    for (float z = 0.0f; z < depth; z += spacing) {
        for (float x = 0.0f; x < width; x += spacing) p.insert(p.end(), {x, 0.0f, z});
    }
    return p;
}

int Count(const std::vector<float>& p) {
    return static_cast<int>(p.size() / 3);
}

// The farthest any point of a node lies from the nearest of its first k points (in the
// order's places, whose positions are positions[order[place]]).
float CoverRadius(const HouseLod& lod, const HouseLodNode& node, const std::vector<float>& p,
                  uint32_t k) {
    float worst = 0.0f;
    for (uint32_t i = 0; i < node.count; ++i) {
        const float* q = &p[3 * lod.order[node.first + i]];
        float best = 1e30f;
        for (uint32_t j = 0; j < k; ++j) {
            const float* r = &p[3 * lod.order[node.first + j]];
            best = std::min(best, std::hypot(q[0] - r[0], q[1] - r[1], q[2] - r[2]));
        }
        worst = std::max(worst, best);
    }
    return worst;
}

TEST(HouseLod, EveryPointIsPlacedOnceInTheNodeThatHoldsIt) {
    const std::vector<float> p = Floor(40.0f, 30.0f, 0.05f);
    HouseLod lod;
    BuildHouseLod(p, Count(p), &lod);
    ASSERT_GT(lod.nodes.size(), 20u);
    ASSERT_EQ(lod.order.size(), static_cast<size_t>(Count(p)));
    ASSERT_EQ(lod.rank.size(), 2 * lod.order.size());
    std::vector<int> seen(lod.order.size(), 0);
    uint32_t next = 0;
    for (const HouseLodNode& node : lod.nodes) {
        EXPECT_EQ(node.first, next) << "nodes are consecutive runs";
        next += node.count;
        for (uint32_t k = 0; k < node.count; ++k) {
            const uint32_t i = lod.order[node.first + k];
            ++seen[i];
            for (int a = 0; a < 3; ++a) {
                EXPECT_GE(p[3 * i + a], node.boxMin[a]);
                EXPECT_LE(p[3 * i + a], node.boxMax[a]);
            }
            EXPECT_FLOAT_EQ(lod.rank[2 * (node.first + k)], float(k) / float(node.count));
            EXPECT_EQ(lod.rank[2 * (node.first + k) + 1], node.spacing);
        }
    }
    EXPECT_EQ(next, lod.order.size());
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(seen.size()));
}

// The first 1/64 of a node covers it nearly as a lattice of 8 times the spacing would: a
// prefix in the file's row order leaves most of the node uncovered, a random one (the points
// in scrambled order without their octree depth) holes wider than the bound.
TEST(HouseLod, EveryPrefixOfANodeIsSpreadOverItsSurface) {
    const float spacing = 0.05f;
    const std::vector<float> p = Floor(40.0f, 30.0f, spacing);
    HouseLod lod;
    BuildHouseLod(p, Count(p), &lod);
    int checked = 0;
    for (const HouseLodNode& node : lod.nodes) {
        if (node.count < 1024 || checked == 3) continue;
        ++checked;
        const uint32_t k = node.count / 64;
        // A lattice of k points over the node is 8 spacings wide; a cut inside an octree level
        // leaves holes up to the coarser level's, twice as wide.
        const float lattice = spacing * 8.0f;
        EXPECT_LT(CoverRadius(lod, node, p, k), 2.5f * lattice)
            << "node of " << node.count << " points, first " << k;
        EXPECT_NEAR(node.spacing, spacing, 0.3f * spacing);
    }
    EXPECT_EQ(checked, 3);
}

// A camera at height 2 over the floor's near edge, looking along +z over it.
struct View {
    glm::mat4 view = glm::lookAt(glm::vec3(20.0f, 2.0f, -1.0f), glm::vec3(20.0f, 0.0f, 10.0f),
                                 glm::vec3(0.0f, 1.0f, 0.0f));
    glm::mat4 projection = glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 200.0f);
};

const float NoAnchor[3] = {HouseLodNoAnchor, HouseLodNoAnchor, HouseLodNoAnchor};

int64_t NodesInRuns(const HouseLod& lod, const HouseLodChoice& c) {
    int64_t whole = 0;
    for (size_t r = 0; r < c.firsts.size(); ++r) {
        for (const HouseLodNode& node : lod.nodes) {
            if (node.first == static_cast<uint32_t>(c.firsts[r])) whole += node.count;
        }
    }
    return whole;
}

// The share a node's run takes of the node nearest to (x, 0, z); -1 when that node is not drawn.
float ShareAt(const HouseLod& lod, const HouseLodChoice& c, float x, float z) {
    size_t nearest = 0;
    float best = 1e30f;
    for (size_t i = 0; i < lod.nodes.size(); ++i) {
        const HouseLodNode& node = lod.nodes[i];
        const float dx = std::max({0.0f, node.boxMin[0] - x, x - node.boxMax[0]});
        const float dz = std::max({0.0f, node.boxMin[2] - z, z - node.boxMax[2]});
        if (dx + dz < best) {
            best = dx + dz;
            nearest = i;
        }
    }
    for (size_t r = 0; r < c.firsts.size(); ++r) {
        if (lod.nodes[nearest].first == static_cast<uint32_t>(c.firsts[r]))
            return float(c.counts[r]) / float(lod.nodes[nearest].count);
    }
    return -1.0f;
}

TEST(HouseLod, AViewWithinTheBudgetDrawsItsNodesWholeAndNothingOutOfView) {
    const std::vector<float> p = Floor(40.0f, 30.0f, 0.05f);
    HouseLod lod;
    BuildHouseLod(p, Count(p), &lod);
    const View v;
    HouseLodChoice c;
    ChooseHouseLod(lod, v.view, v.projection, 1024, NoAnchor, NoAnchor, 0.01f, Count(p), &c);
    EXPECT_EQ(c.reach, 0.0f);
    EXPECT_EQ(c.points, NodesInRuns(lod, c)) << "every node drawn is drawn whole";
    EXPECT_LT(c.points, Count(p)) << "the floor beside and behind the camera is left out";
    EXPECT_EQ(ShareAt(lod, c, 20.0f, 10.0f), 1.0f);
    EXPECT_EQ(ShareAt(lod, c, 1.0f, 1.0f), -1.0f) << "left of the view";
}

TEST(HouseLod, ASmallBudgetIsFilledAndSpentNearTheEyeFirst) {
    const std::vector<float> p = Floor(40.0f, 30.0f, 0.05f);
    HouseLod lod;
    BuildHouseLod(p, Count(p), &lod);
    const View v;
    for (int64_t budget : {20000, 60000}) {
        HouseLodChoice c;
        ChooseHouseLod(lod, v.view, v.projection, 1024, NoAnchor, NoAnchor, 0.01f, budget, &c);
        EXPECT_GT(c.reach, 0.0f);
        EXPECT_LE(c.kept, budget);
        EXPECT_GT(c.kept, budget * 9 / 10) << "the budget is used";
        EXPECT_LT(c.points, 2 * budget) << "the runs hold little more than is kept";
        const float near = ShareAt(lod, c, 20.0f, 1.0f);
        const float mid = ShareAt(lod, c, 20.0f, 10.0f);
        const float far = ShareAt(lod, c, 20.0f, 28.0f);
        EXPECT_GT(near, mid) << budget;
        EXPECT_GT(mid, far) << budget;
        EXPECT_GT(far, 0.0f) << budget;
    }
}

TEST(HouseLod, NodesNearTheElephantGetMoreOfTheirPoints) {
    const std::vector<float> p = Floor(40.0f, 30.0f, 0.05f);
    HouseLod lod;
    BuildHouseLod(p, Count(p), &lod);
    const View v;
    // An elephant at (30, 0, 20), to the right; (10, 20) lies as far from the eye on the left.
    const float lo[3] = {29.0f, 0.0f, 19.0f};
    const float hi[3] = {31.0f, 1.5f, 21.0f};
    HouseLodChoice with, without;
    ChooseHouseLod(lod, v.view, v.projection, 1024, lo, hi, 0.01f, 40000, &with);
    ChooseHouseLod(lod, v.view, v.projection, 1024, NoAnchor, NoAnchor, 0.01f, 40000, &without);
    EXPECT_LE(with.kept, 40000);
    EXPECT_GT(ShareAt(lod, with, 30.0f, 20.0f), 1.5f * ShareAt(lod, with, 10.0f, 20.0f));
    EXPECT_NEAR(ShareAt(lod, without, 30.0f, 20.0f), ShareAt(lod, without, 10.0f, 20.0f), 0.01f);
}

}  // namespace
