// Poses that only the full multi-layer test can settle, on houses made of a few points the
// test places: a sheet wholly inside the elephant's body, and points between its legs that
// lie within its depth span but outside the body. Also the peel cap.
#include "cd/peeling.h"

#include <gtest/gtest.h>

#include "app/app_state.h"
#include "cd/cd_state.h"
#include "model/model_state.h"
#include "render/render_state.h"
#include "cd/dispatch.h"
#include "collision_fixture.h"

namespace {

// The elephant 15 units in front of the start eye, centred on the plane z = 125: seen from
// the side (yaw 90) that plane is its mid-plane, seen from the front (yaw 0) it lies between
// its front and hind legs.
constexpr float PoseX = -148.0f, PoseY = -17.0f, PoseZ = 125.0f;

// Points of a grid on the plane z = PoseZ at least margin inside the body, or at least margin
// outside it with the eye ray crossing the surface more than margin before and after them.
std::vector<float> PlanePoints(bool inside, float margin) {
    std::vector<float> grid = SheetPoints(PoseX, PoseY, PoseZ, 4.0f, 0.1f);
    std::vector<float> kept;
    for (size_t i = 0; i < grid.size(); i += 3) {
        UseHousePoints({grid[i], grid[i + 1], grid[i + 2]});
        const RefAnswer answer = ReferenceOfCurrentPose();
        if (inside ? answer.clearance > -margin : answer.clearance < margin) continue;
        if (!inside) {
            const std::vector<float> hits = ElephantCrossings(&grid[i]);
            const float d = EyeDistance(&grid[i]);
            if (hits.empty() || hits.front() > d - margin || hits.back() < d + margin) continue;
        }
        kept.insert(kept.end(), grid.begin() + i, grid.begin() + i + 3);
    }
    return kept;
}

class FullTestPoses : public ::testing::Test {
protected:
    void Place(float yaw) {
        ApplyPose(RefPose());
        PlaceElephant(1, PoseX, PoseY, PoseZ, yaw);
    }
    void TearDown() override { RestoreHouse(); }
};

TEST_F(FullTestPoses, SheetWhollyInsideTheBodyIsContactSeenOnlyByContainment) {
    Place(90.0f);
    const std::vector<float> sheet = PlanePoints(true, 0.3f);
    ASSERT_GT(sheet.size(), 3u * 20u);
    UseHousePoints(sheet);
    const RefAnswer truth = ReferenceOfCurrentPose();
    ASSERT_TRUE(truth.collide);
    EXPECT_EQ(truth.insidePoints, truth.measuredPoints);

    const StageAnswers a = RunAllStages();
    EXPECT_FALSE(a.frontChecker);
    EXPECT_FALSE(a.frontRejector);
    EXPECT_FALSE(a.backChecker);
    EXPECT_FALSE(a.backRejector);
    EXPECT_FALSE(a.frontBack);
    EXPECT_TRUE(RunCollisionTest());
    EXPECT_EQ(LastCollisionTest.stage, StageFull);
    EXPECT_GE(LastCollisionTest.elephPeels, 2);
}

TEST_F(FullTestPoses, PointsBetweenTheLegsWithinTheDepthSpanAreSeparated) {
    Place(0.0f);
    const std::vector<float> between = PlanePoints(false, 0.3f);
    ASSERT_GT(between.size(), 3u * 5u);
    UseHousePoints(between);
    const RefAnswer truth = ReferenceOfCurrentPose();
    ASSERT_FALSE(truth.collide);
    EXPECT_GE(truth.clearance, 0.3f);

    const StageAnswers a = RunAllStages();
    EXPECT_FALSE(a.frontChecker);
    EXPECT_FALSE(a.backChecker);
    EXPECT_FALSE(a.frontBack) << "the points lie within the elephant's depth span";
    EXPECT_FALSE(RunCollisionTest());
    EXPECT_EQ(LastCollisionTest.stage, StageFull);
    // Two elephant layers in front of the points and two behind: the walk reaches layer 3.
    EXPECT_GE(LastCollisionTest.elephPeels, 4);
    EXPECT_FALSE(LastFullTest.capped);
}

}  // namespace
