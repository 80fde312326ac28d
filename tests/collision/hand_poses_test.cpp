// Hand-placed poses on the small models whose answers are known from their geometry (and
// confirmed by the reference): what each checker returns and which stage decides.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/app_state.h"
#include "cd/cd_state.h"
#include "cd/dispatch.h"
#include "collision_fixture.h"
#include "model/model_state.h"
#include "render/render_state.h"

namespace {

// Hall (y up): floor y = -19.95; far wall z = 104 with a window at x = -132 (|dx| < 1.5,
// y -16 to -11) and an arched doorway at x = -148; column rows at x = -157.5 and -138.5 every
// 7 units from z = 108. The eye of the start view is near (-149, -14, 140), looking down -z.
// The elephant (frame 1, scale 2) spans about 1.9 across, 4.6 long and 3.1 high, soles 1.6
// below its origin; yaw 90 turns its length along x.
struct HandPose {
    const char* name;
    float eye[3];  // a view looking down -z from here; x > 0 keeps the start view
    float x, y, z, yaw;
    bool collide;                      // the known answer
    float minClearance, maxClearance;  // what the reference must find for this placement
    int frontChecker, frontRejector, backChecker, backRejector, frontBack;  // -1: not asserted
    int stage;  // the CollisionStage that decides, or -1 when the geometry leaves it open
};

constexpr float StartEye[3] = {1.0f, 0.0f, 0.0f};

const HandPose HandPoses[] = {
    // Back 0.4 in front of the far wall, where its window leaves a gap behind it.
    {"in front of a wall with a gap",
     {-130.0f, -14.0f, 125.0f},
     -130.0f,
     FloorY + SoleDrop + 0.5f,
     104.0f + 0.95f + 0.4f,
     90.0f,
     false,
     0.3f,
     0.6f,
     0,
     1,
     -1,
     -1,
     -1,
     StageFrontRejector},
    // Half a unit sunk into the far wall.
    {"sunk into a wall",
     {-130.0f, -14.0f, 125.0f},
     -130.0f,
     FloorY + SoleDrop + 0.5f,
     104.0f + 0.95f - 0.5f,
     90.0f,
     true,
     -0.7f,
     -0.3f,
     -1,
     0,
     -1,
     0,
     0,
     -1},
    // Soles 0.3 below the floor in the nave.
    {"soles in the floor",
     {StartEye[0], StartEye[1], StartEye[2]},
     -148.0f,
     FloorY + SoleDrop - 0.3f,
     125.0f,
     90.0f,
     true,
     -0.5f,
     -0.2f,
     -1,
     0,
     -1,
     -1,
     -1,
     StageFrontChecker},
    // Outside the hall behind the far wall: the house lies wholly in front of it.
    {"behind the far wall",
     {StartEye[0], StartEye[1], StartEye[2]},
     -130.0f,
     FloorY + SoleDrop + 0.3f,
     104.0f - 0.95f - 0.6f,
     90.0f,
     false,
     0.4f,
     0.8f,
     0,
     0,
     0,
     1,
     -1,
     StageBackRejector},
    // A column between the eye and the elephant, nothing of the house within its depth span.
    {"behind a column",
     {StartEye[0], StartEye[1], StartEye[2]},
     -135.0f,
     FloorY + SoleDrop + 1.0f,
     117.0f,
     90.0f,
     false,
     0.3f,
     2.0f,
     0,
     0,
     0,
     0,
     1,
     StageFrontBack},
};

class HandPoseTest : public ::testing::TestWithParam<HandPose> {};

void ExpectStage(int expected, bool actual, const char* what) {
    if (expected >= 0) EXPECT_EQ(actual, expected == 1) << what;
}

TEST_P(HandPoseTest, CheckersAndStageMatchTheGeometry) {
    const HandPose& p = GetParam();
    RefPose pose;
    if (p.eye[0] < 0.0f) {
        for (int i = 0; i < 16; ++i) pose.view[i] = i % 5 == 0 ? 1.0f : 0.0f;
        for (int i = 0; i < 3; ++i) pose.view[12 + i] = -p.eye[i];
        pose.hasView = true;
    }
    ApplyPose(pose);
    PlaceElephant(1, p.x, p.y, p.z, p.yaw);
    const RefAnswer truth = ReferenceOfCurrentPose();
    ASSERT_TRUE(truth.valid);
    EXPECT_EQ(truth.collide, p.collide);
    EXPECT_GE(truth.clearance, p.minClearance);
    EXPECT_LE(truth.clearance, p.maxClearance);

    const StageAnswers a = RunAllStages();
    EXPECT_TRUE(a.checked) << "the checker did not reach every pixel";
    std::printf("%s: clearance %g checkers %d %d %d %d %d\n", p.name, truth.clearance,
                a.frontChecker, a.frontRejector, a.backChecker, a.backRejector, a.frontBack);
    ExpectStage(p.frontChecker, a.frontChecker, "front checker");
    ExpectStage(p.frontRejector, a.frontRejector, "front rejector");
    ExpectStage(p.backChecker, a.backChecker, "back checker");
    ExpectStage(p.backRejector, a.backRejector, "back rejector");
    ExpectStage(p.frontBack, a.frontBack, "front/back");

    const CollisionTestRecord test = TestCurrentPose();
    EXPECT_FALSE(test.error) << test.errorText;
    EXPECT_EQ(test.answer, p.collide);
    if (p.stage >= 0) EXPECT_EQ(test.stage, p.stage) << CollisionStageName(test.stage);
    EXPECT_LE(test.waits, 1) << "the two-layer test reads its answers once";
}

INSTANTIATE_TEST_SUITE_P(SmallModels, HandPoseTest, ::testing::ValuesIn(HandPoses));

}  // namespace
