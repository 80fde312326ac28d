// The denser house (make_models --house-density N): the same hall sampled N times as densely.
// Its count falls a little short of N times the default one, as every surface keeps a single
// edge row and column at any spacing; per area, away from the edges, it is N times.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <unordered_map>

#include "generated_models.h"

namespace {

constexpr double kSpacing = 0.14;  // of the default full house

const std::vector<HousePoint>& DenseHouse(int density) {
    static std::map<int, std::vector<HousePoint>> cache;
    auto it = cache.find(density);
    if (it == cache.end())
        it = cache.emplace(density, MakeHouse(ModelDetail::kFull, density)).first;
    return it->second;
}

// Points on the side wall at x = -170, in a patch below the windows, clear of the floor and of
// the columns: a plain stretch of one surface.
size_t SideWallPatchPoints(const std::vector<HousePoint>& house) {
    size_t count = 0;
    for (const HousePoint& p : house) {
        if (p.position[0] != -170.0f) continue;
        if (p.position[1] > 105.5f && p.position[1] < 110.0f && p.position[2] > -19.0f &&
            p.position[2] < -16.0f)
            ++count;
    }
    return count;
}

// Cells of `cell` units holding the points, to ask whether a spot has a point near it.
class PointGrid {
public:
    PointGrid(const std::vector<HousePoint>& house, double cell) : cell_(cell) {
        for (const HousePoint& p : house) cells_[Key(p.position, 0, 0, 0)].push_back(&p);
    }
    bool HasPointWithin(const float* at, double radius) const {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    auto it = cells_.find(Key(at, dx, dy, dz));
                    if (it == cells_.end()) continue;
                    for (const HousePoint* q : it->second) {
                        double d2 = 0;
                        for (int k = 0; k < 3; ++k)
                            d2 += (q->position[k] - at[k]) * (q->position[k] - at[k]);
                        if (d2 <= radius * radius) return true;
                    }
                }
        return false;
    }

private:
    int64_t Key(const float* at, int dx, int dy, int dz) const {
        int64_t c[3];
        int d[3] = {dx, dy, dz};
        for (int k = 0; k < 3; ++k)
            c[k] = static_cast<int64_t>(std::floor(at[k] / cell_)) + d[k] + (1 << 20);
        return (c[0] << 42) | (c[1] << 21) | c[2];
    }
    double cell_;
    std::unordered_map<int64_t, std::vector<const HousePoint*>> cells_;
};

// How many points of `from` have no point of `to` within `radius`.
size_t PointsFarFrom(const std::vector<HousePoint>& from, const std::vector<HousePoint>& to,
                     double radius) {
    PointGrid grid(to, radius);
    size_t far = 0;
    for (const HousePoint& p : from)
        if (!grid.HasPointWithin(p.position, radius)) ++far;
    return far;
}

class HouseDensity : public ::testing::TestWithParam<int> {
protected:
    const std::vector<HousePoint>& Base() { return CachedHouse(ModelDetail::kFull); }
    const std::vector<HousePoint>& Dense() { return DenseHouse(GetParam()); }
};

TEST_P(HouseDensity, HasNearlyNTimesThePoints) {
    const int n = GetParam();
    double ratio = static_cast<double>(Dense().size()) / Base().size();
    // The edge rows that do not multiply cost the full house about 4% at N = 4.
    EXPECT_LE(ratio, n);
    EXPECT_GE(ratio, 0.93 * n);
}

TEST_P(HouseDensity, KeepsTheBoundsWithinItsSpacing) {
    float lo[2][3], hi[2][3];
    const std::vector<HousePoint>* houses[2] = {&Base(), &Dense()};
    for (int h = 0; h < 2; ++h) {
        for (int k = 0; k < 3; ++k) lo[h][k] = hi[h][k] = (*houses[h])[0].position[k];
        for (const HousePoint& p : *houses[h])
            for (int k = 0; k < 3; ++k) {
                lo[h][k] = std::min(lo[h][k], p.position[k]);
                hi[h][k] = std::max(hi[h][k], p.position[k]);
            }
    }
    const double spacing = kSpacing / std::sqrt(GetParam());
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(lo[1][k], lo[0][k], spacing) << "axis " << k;
        EXPECT_NEAR(hi[1][k], hi[0][k], spacing) << "axis " << k;
    }
}

TEST_P(HouseDensity, SampleWallIsNTimesAsDense) {
    size_t base = SideWallPatchPoints(Base());
    ASSERT_GT(base, 300u);
    double ratio = static_cast<double>(SideWallPatchPoints(Dense())) / base;
    EXPECT_NEAR(ratio, GetParam(), 0.04 * GetParam());
}

// Same surfaces: every point of either house lies near a point of the other, closer than the
// default spacing plus its jitter; a surface moved, added or lost would leave points far.
TEST_P(HouseDensity, LiesOnTheSameSurfaces) {
    const double near = 1.5 * kSpacing;
    EXPECT_EQ(PointsFarFrom(Dense(), Base(), near), 0u);
    EXPECT_EQ(PointsFarFrom(Base(), Dense(), near), 0u);
}

INSTANTIATE_TEST_SUITE_P(Generated, HouseDensity, ::testing::Values(2, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "N" + std::to_string(info.param);
                         });

}  // namespace
