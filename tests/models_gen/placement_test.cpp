// The house fits the fixed camera and the elephant's start pose: bounds, clearance at the
// start, the floor one press of X below, and a column within reach of walking and stepping.
#include <gtest/gtest.h>

#include <cmath>
#include <unordered_map>

#include "generated_models.h"

namespace {

struct PlacementCase {
    const char* name;
    ModelDetail detail;
    size_t min_points, max_points;
    float floor_spacing;  // every floor spot near the elephant has a point this close
};

class Placement : public ::testing::TestWithParam<PlacementCase> {
protected:
    void SetUp() override {
        world = HouseWorldPoints(CachedHouse(GetParam().detail));
        step = StepSizeOf(world);
    }
    const ElephantModel& Elephant() { return CachedElephant(GetParam().detail); }
    // Presses (1 ... max_presses) until some house point lies inside the elephant, moving by
    // `per_press` each time and advancing the animation when `walking`; 0 when none does.
    int PressesToContact(const glm::vec3& per_press, bool walking, int max_presses, int* point) {
        for (int k = 1; k <= max_presses; ++k) {
            FrameQuery query(Elephant(), walking ? k % 48 : 0);
            *point = FirstPointInside(query, world, per_press * static_cast<float>(k), false);
            if (*point >= 0) return k;
        }
        return 0;
    }
    std::vector<glm::vec3> world;
    float step = 0.0f;
};

TEST_P(Placement, HouseBoundsAfterTheExchangeMatchTheCamera) {
    const std::vector<HousePoint>& house = CachedHouse(GetParam().detail);
    EXPECT_GE(house.size(), GetParam().min_points);
    EXPECT_LE(house.size(), GetParam().max_points);
    glm::vec3 lo(1000.0f), hi(-1000.0f);
    for (const glm::vec3& p : world) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    EXPECT_NEAR(lo.x, -170.0f, 1e-3f);
    EXPECT_NEAR(hi.x, -126.0f, 1e-3f);
    EXPECT_NEAR(lo.y, kFloorY, 1e-3f);
    EXPECT_NEAR(hi.y, -8.0f, 1e-3f);
    EXPECT_NEAR(lo.z, 104.0f, 1e-3f);
    EXPECT_NEAR(hi.z, 152.0f, 1e-3f);
    EXPECT_NEAR(step, 0.11f, 1e-4f);
    for (const HousePoint& p : house) ASSERT_EQ(p.color[3], 255);
}

TEST_P(Placement, ElephantStandsFreeAtTheStartPose) {
    FrameQuery query(Elephant(), 0);
    float lowest = 1e9f;
    const std::vector<float>& pos = Elephant().frames[0].positions;
    for (int v = 0; v < Elephant().vertex_count; ++v)
        lowest = std::min(lowest, ModelToWorld({pos[3 * v], pos[3 * v + 1], pos[3 * v + 2]}, {}).y);
    EXPECT_NEAR(lowest - kFloorY, 0.3f, 1e-3f);

    // Model distances are half the world's (scale 2): 1.0 in the world is 0.5 here.
    glm::vec3 margin(0.6f);
    double nearest = 1e9;
    for (const glm::vec3& p : world) {
        if (p.y <= kFloorY + 0.01f) continue;
        glm::vec3 m = WorldToModel(p, {});
        if (glm::any(glm::lessThan(m, query.BoxMin() - margin)) ||
            glm::any(glm::greaterThan(m, query.BoxMax() + margin)))
            continue;
        ASSERT_FALSE(query.Inside(m));
        nearest = std::min(nearest, 2.0 * query.Distance(m));
    }
    EXPECT_GE(nearest, 1.0);
    EXPECT_EQ(FirstPointInside(query, world, {}, false), -1);
}

TEST_P(Placement, OnePressOfXReachesTheFloor) {
    int point = -1;
    int presses = PressesToContact({0.0f, -5.0f * step, 0.0f}, false, 1, &point);
    ASSERT_EQ(presses, 1);
    EXPECT_FLOAT_EQ(world[point].y, kFloorY);
}

TEST_P(Placement, WalkingRunsIntoTheColumnOnItsLine) {
    int point = -1;
    int presses = PressesToContact({3.0f * step, 0.0f, 0.0f}, true, 40, &point);
    EXPECT_GE(presses, 15);
    EXPECT_LE(presses, 40);
    ASSERT_GE(point, 0);
    // The column at x = -138.5, z = 129, with its plinth, not the floor.
    EXPECT_GT(world[point].y, kFloorY + 0.01f);
    EXPECT_NEAR(world[point].x, -138.5f, 0.7f);
    EXPECT_NEAR(world[point].z, 129.0f, 0.7f);
}

TEST_P(Placement, SomeSideStepReachesAColumnOrWallWithinTwentyPresses) {
    struct Key {
        const char* name;
        glm::vec3 per_press;  // A: left (-x), D: right (+x), W: away from the camera (-z)
    };
    const Key keys[3] = {
        {"A", {-5.0f * step, 0, 0}}, {"D", {5.0f * step, 0, 0}}, {"W", {0, 0, -5.0f * step}}};
    int fewest = 1000;
    for (const Key& key : keys) {
        int point = -1;
        int presses = PressesToContact(key.per_press, false, 19, &point);
        if (presses == 0) continue;
        EXPECT_GT(world[point].y, kFloorY + 0.01f) << key.name;
        fewest = std::min(fewest, presses);
    }
    EXPECT_LT(fewest, 20);
}

TEST_P(Placement, FloorAroundTheElephantHasNoHoles) {
    // Hash the floor points into 0.25 cells, then probe a fine grid over the part of the floor
    // where the elephant stands and walks.
    const float cell = 0.25f;
    auto key = [&](int i, int j) {
        return (static_cast<int64_t>(i) << 32) ^ static_cast<uint32_t>(j);
    };
    std::unordered_multimap<int64_t, glm::vec2> floor;
    for (const glm::vec3& p : world)
        if (p.y <= kFloorY + 0.001f)
            floor.emplace(key(static_cast<int>(std::floor(p.x / cell)),
                              static_cast<int>(std::floor(p.z / cell))),
                          glm::vec2(p.x, p.z));
    float worst = 0.0f;
    for (float x = -153.0f; x <= -137.0f; x += 0.07f) {
        for (float z = 125.0f; z <= 133.0f; z += 0.07f) {
            float best = 1e9f;
            int ci = static_cast<int>(std::floor(x / cell)),
                cj = static_cast<int>(std::floor(z / cell));
            for (int di = -1; di <= 1; ++di)
                for (int dj = -1; dj <= 1; ++dj) {
                    auto range = floor.equal_range(key(ci + di, cj + dj));
                    for (auto it = range.first; it != range.second; ++it)
                        best = std::min(best, glm::length(it->second - glm::vec2(x, z)));
                }
            worst = std::max(worst, best);
        }
    }
    EXPECT_LE(worst, GetParam().floor_spacing);
}

INSTANTIATE_TEST_SUITE_P(
    Details, Placement,
    ::testing::Values(PlacementCase{"Small", ModelDetail::kSmall, 15000, 30000, 0.2f},
                      PlacementCase{"Full", ModelDetail::kFull, 200000, 300000, 0.15f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
