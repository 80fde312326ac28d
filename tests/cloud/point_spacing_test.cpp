// Splat radii from the spacing: they follow the density of each part of a cloud, the cap and
// the floor hold on an outlier and on coincident points, and the slabs that the threads split
// the cloud into give the nearest neighbours that a search of every point gives.
#include "cloud/point_spacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr float kFallback = 0.015f;

// A square grid of points on the plane y = 0, spacing s, x from x0, side points per row,
// each moved at random by up to 5% of s.
void AddGrid(std::vector<float>* cloud, float x0, float s, int side, std::mt19937* rng) {
    std::uniform_real_distribution<float> jitter(-0.05f * s, 0.05f * s);
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            cloud->insert(cloud->end(), {x0 + i * s + jitter(*rng), 0.0f, j * s + jitter(*rng)});
}

float Quantile(std::vector<float> values, double q) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(q * (values.size() - 1))];
}

// The k-th nearest other point's distance by a look at every point.
std::vector<float> BruteForceDistances(const std::vector<float>& cloud, int k) {
    const size_t n = cloud.size() / 3;
    std::vector<float> out(n), squared(n);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            float d = 0;
            for (int a = 0; a < 3; ++a)
                d += (cloud[3 * i + a] - cloud[3 * j + a]) * (cloud[3 * i + a] - cloud[3 * j + a]);
            squared[j] = d;
        }
        // The point itself is one of the zeros: the k-th other is at index k.
        std::nth_element(squared.begin(), squared.begin() + k, squared.end());
        out[i] = std::sqrt(squared[k]);
    }
    return out;
}

TEST(SplatRadii, TheDenseHalfGetsTheSmallerSplats) {
    // Two grids side by side, 0.1 and 0.2 apart: on a square grid the 6th neighbour lies at
    // sqrt(2) times the spacing.
    std::mt19937 rng(3);
    std::vector<float> cloud;
    AddGrid(&cloud, 0.0f, 0.1f, 100, &rng);
    const size_t dense = cloud.size() / 3;
    AddGrid(&cloud, 10.05f, 0.2f, 50, &rng);
    const SplatRadiusRule rule;
    SplatRadiusReport report;
    const std::vector<float> radii = SplatRadiiFromSpacing(cloud, rule, kFallback, &report);
    ASSERT_EQ(radii.size(), cloud.size() / 3);
    EXPECT_FALSE(report.fallback);
    const std::vector<float> denseRadii(radii.begin(), radii.begin() + dense);
    const std::vector<float> sparseRadii(radii.begin() + dense, radii.end());
    const float expectDense = rule.perDistance * std::sqrt(2.0f) * 0.1f;
    EXPECT_NEAR(Quantile(denseRadii, 0.5), expectDense, 0.1f * expectDense);
    EXPECT_NEAR(Quantile(sparseRadii, 0.5), 2 * expectDense, 0.2f * expectDense);
    // Nearly all of the dense half below nearly all of the sparse one (the rows where the two
    // meet borrow neighbours from each other).
    EXPECT_LT(Quantile(denseRadii, 0.95), Quantile(sparseRadii, 0.05));
    // Only the sparse grid's corners lie 3 medians from their 6th neighbour.
    EXPECT_LE(report.capped, 4u);
    EXPECT_EQ(report.floored, 0u);
}

TEST(SplatRadii, TheCapHoldsOnAnOutlierAndTheFloorOnCoincidentPoints) {
    std::mt19937 rng(4);
    std::vector<float> cloud;
    AddGrid(&cloud, 0.0f, 0.1f, 60, &rng);
    const size_t grid = cloud.size() / 3;
    cloud.insert(cloud.end(), {3.0f, 5.0f, 3.0f});  // far above the grid: one lone point
    for (int copy = 0; copy < 10; ++copy) cloud.insert(cloud.end(), {1.0f, 0.5f, 1.0f});
    SplatRadiusReport report;
    const SplatRadiusRule rule;
    const std::vector<float> radii = SplatRadiiFromSpacing(cloud, rule, kFallback, &report);
    ASSERT_GT(report.median, 0.0f);
    EXPECT_FLOAT_EQ(report.cap, rule.capMedians * report.median);
    EXPECT_FLOAT_EQ(report.floor, rule.floorMedians * report.median);
    EXPECT_FLOAT_EQ(radii[grid], report.cap) << "the lone point, 5 above the grid";
    for (size_t i = grid + 1; i < radii.size(); ++i)
        EXPECT_FLOAT_EQ(radii[i], report.floor) << "a copy of the one point, " << i;
    EXPECT_EQ(report.capped, 1u);
    EXPECT_EQ(report.floored, 10u);
    for (float r : radii) {
        EXPECT_LE(r, report.cap);
        EXPECT_GE(r, report.floor);
    }
}

TEST(SplatRadii, TheWorldBoundCapsASparseCloud) {
    // A grid 1 apart: its radii would be 0.11, above a bound of 0.05 and under one of 0.5.
    std::mt19937 rng(6);
    std::vector<float> cloud;
    AddGrid(&cloud, 0.0f, 1.0f, 30, &rng);
    for (float bound : {0.05f, 0.5f}) {
        SplatRadiusRule rule;
        rule.maxRadius = bound;
        SplatRadiusReport report;
        const std::vector<float> radii = SplatRadiiFromSpacing(cloud, rule, kFallback, &report);
        const float unbounded = rule.perDistance * std::sqrt(2.0f);
        EXPECT_NEAR(report.median, unbounded, 0.1f * unbounded) << bound;
        EXPECT_FLOAT_EQ(report.cap, std::min(bound, rule.capMedians * report.median)) << bound;
        for (float r : radii) ASSERT_LE(r, bound) << bound;
        EXPECT_NEAR(Quantile(radii, 0.5), std::min(bound, unbounded), 0.1f * unbounded) << bound;
    }
}

TEST(SplatRadii, CloudsWithoutASpacingGetTheFallback) {
    struct Case {
        const char* name;
        std::vector<float> cloud;
        bool fallback;
        float radius;  // of the first point, when not the fallback
    };
    const SplatRadiusRule rule;
    std::vector<float> coincident;
    for (int i = 0; i < 9; ++i) coincident.insert(coincident.end(), {1, 2, 3});
    coincident.insert(coincident.end(), {1, 2, 4});
    const Case cases[] = {
        {"no point", {}, true, 0},
        {"one point", {1, 2, 3}, true, 0},
        {"most points at one place", coincident, true, 0},
        // Fewer points than neighbours: the farthest other counts.
        {"three points", {0, 0, 0, 1, 0, 0, 0, 3, 0}, false, rule.perDistance * 3.0f},
    };
    for (const Case& c : cases) {
        SplatRadiusReport report;
        const std::vector<float> radii = SplatRadiiFromSpacing(c.cloud, rule, kFallback, &report);
        ASSERT_EQ(radii.size(), c.cloud.size() / 3) << c.name;
        EXPECT_EQ(report.fallback, c.fallback) << c.name;
        for (float r : radii)
            if (c.fallback) EXPECT_EQ(r, kFallback) << c.name;
        if (!c.fallback) EXPECT_FLOAT_EQ(radii[0], c.radius) << c.name;
    }
}

TEST(SplatRadii, SlabsOfEveryThreadCountFindTheTrueNeighbours) {
    // Dense blobs that the slab cuts go through, a plane and loose points: near a cut most of
    // a point's neighbours lie in the next slab, or two slabs on where the slabs are thin.
    std::mt19937 rng(11);
    std::normal_distribution<float> blob(0.0f, 0.05f);
    std::uniform_real_distribution<float> anywhere(0.0f, 4.0f);
    std::vector<float> cloud;
    for (int b = 0; b < 4; ++b)
        for (int i = 0; i < 3000; ++i)
            cloud.insert(cloud.end(), {b * 1.0f + blob(rng), 1.0f + blob(rng), 2.0f + blob(rng)});
    for (int i = 0; i < 4000; ++i) cloud.insert(cloud.end(), {anywhere(rng), 0.0f, anywhere(rng)});
    for (int i = 0; i < 500; ++i)
        cloud.insert(cloud.end(), {anywhere(rng), anywhere(rng), anywhere(rng)});
    // Without the cap and the floor the radii are the distances themselves, scaled.
    SplatRadiusRule rule;
    rule.capMedians = 1e9f;
    rule.floorMedians = 0.0f;
    const std::vector<float> truth = BruteForceDistances(cloud, rule.neighbour);
    for (int threads : {1, 2, 4}) {
        const std::vector<float> radii =
            SplatRadiiFromSpacing(cloud, rule, kFallback, nullptr, threads);
        ASSERT_EQ(radii.size(), truth.size());
        int wrong = 0;
        for (size_t i = 0; i < truth.size(); ++i)
            if (std::abs(radii[i] - rule.perDistance * truth[i]) > 1e-6f * (1 + radii[i])) ++wrong;
        EXPECT_EQ(wrong, 0) << threads << " threads";
    }
}

}  // namespace
