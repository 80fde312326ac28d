// Poses that only the full multi-layer test can settle, on houses made of a few points the
// test places: a sheet wholly inside the elephant's body, and points between its legs that
// lie within its depth span but outside the body. Also the peel cap, reached by a stack of
// house sheets between the two plates of a flat stand-in for the elephant.
#include "cd/peeling.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>

#include "app/app_state.h"
#include "cd/cd_state.h"
#include "cd/dispatch.h"
#include "collision_fixture.h"
#include "model/model_state.h"
#include "render/render_state.h"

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
    void TearDown() override {
        RestoreHouse();
        RestoreElephant();
    }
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
    const CollisionTestRecord test = TestCurrentPose();
    EXPECT_TRUE(test.answer);
    EXPECT_EQ(test.stage, StageFull);
    EXPECT_GE(test.elephPeels, 2);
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
    const CollisionTestRecord test = TestCurrentPose();
    EXPECT_FALSE(test.answer);
    EXPECT_FALSE(test.error) << test.errorText;
    EXPECT_EQ(test.stage, StageFull);
    // Two elephant layers in front of the points and two behind: the walk reaches layer 3.
    EXPECT_GE(test.elephPeels, 4);
    EXPECT_FALSE(LastFullTest.capped);
}

// The point at depth z (world) on the line of sight from the eye through the pose's origin;
// the start view has no rotation, so the eye is the negated translation of the view.
glm::vec3 OnSightLine(float z) {
    const glm::vec3 eye(-ViewMatrix[12], -ViewMatrix[13], -ViewMatrix[14]);
    const glm::vec3 origin(PoseX, PoseY, PoseZ);
    return eye + (origin - eye) * ((z - eye.z) / (origin.z - eye.z));
}

// A stand-in for the elephant: two square plates facing the eye, 8 world units apart on the
// line of sight (world z = PoseZ + 4 and PoseZ - 4), each one thin sheet of splats.
void UsePlateElephant() {
    std::vector<float> points;
    std::vector<float> normals;
    for (float z : {PoseZ + 4.0f, PoseZ - 4.0f}) {
        // Model space: the pose translates to its origin and scales by 2 (yaw 0).
        const glm::vec3 centre = (OnSightLine(z) - glm::vec3(PoseX, PoseY, PoseZ)) * 0.5f;
        for (int i = 0; i < 30; ++i) {
            for (int j = 0; j < 30; ++j) {
                points.insert(points.end(), {centre.x - 0.29f + 0.02f * i,
                                             centre.y - 0.29f + 0.02f * j, centre.z});
                normals.insert(normals.end(), {0.0f, 0.0f, 1.0f});
            }
        }
    }
    UseElephantPoints(points, normals, 0.015f);
    ASSERT_EQ(ElephVertexCount, 1800) << "the loaded elephant has fewer vertices than the plates";
}

// `count` house sheets on the line of sight, 0.1 apart in depth, from 0.5 behind the near
// plate: every ray through their middle crosses them all, each a layer of its own, and none
// comes within 0.4 of a plate.
std::vector<float> SheetStack(int count) {
    std::vector<float> stack;
    for (int n = 0; n < count; ++n) {
        const glm::vec3 centre = OnSightLine(PoseZ + 3.5f - 0.1f * n);
        const std::vector<float> sheet = SheetPoints(centre.x, centre.y, centre.z, 0.32f, 0.02f);
        stack.insert(stack.end(), sheet.begin(), sheet.end());
    }
    return stack;
}

struct StackCase {
    const char* name;
    int sheets;
    bool answer;
    CollisionStage stage;
    int hhPeels;  // every sheet, then the peel that finds none; or the cap
};

class PeelCap : public FullTestPoses, public ::testing::WithParamInterface<StackCase> {};

TEST_P(PeelCap, HousePeelsFollowTheSheetsUpToTheCap) {
    const StackCase& c = GetParam();
    Place(0.0f);
    UsePlateElephant();
    UseHousePoints(SheetStack(c.sheets));
    ASSERT_EQ(HHPointCount, c.sheets * 17 * 17);

    const StageAnswers a = RunAllStages();
    EXPECT_FALSE(a.frontChecker);
    EXPECT_FALSE(a.frontRejector);
    EXPECT_FALSE(a.backChecker);
    EXPECT_FALSE(a.backRejector);
    EXPECT_FALSE(a.frontBack) << "the sheets lie between the plates";

    const CollisionTestRecord test = TestCurrentPose();
    EXPECT_EQ(test.answer, c.answer);
    EXPECT_FALSE(test.error) << test.errorText;
    EXPECT_STREQ(CollisionStageName(test.stage), CollisionStageName(c.stage));
    EXPECT_EQ(test.hhPeels, c.hhPeels);
    EXPECT_EQ(LastFullTest.capped, c.stage == StageFullCap);
    // Both plates, and on a complete walk the peel that finds no third layer.
    EXPECT_EQ(test.elephPeels, c.stage == StageFullCap ? 2 : 3);
    // The two-layer test's read-back, one for the two plates, one per house peel and one per
    // later elephant peel.
    EXPECT_EQ(test.waits, 1 + 1 + test.hhPeels + (test.elephPeels - 2));
}

const StackCase StackCases[] = {
    {"forty_sheets", 40, false, StageFull, 41},
    {"seventy_sheets", 70, true, StageFullCap, MaxPeelsPerModel},
};

INSTANTIATE_TEST_SUITE_P(Stacks, PeelCap, ::testing::ValuesIn(StackCases),
                         [](const ::testing::TestParamInfo<StackCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
