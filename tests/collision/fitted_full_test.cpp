// The full test under the fitted camera, whose elephant capture layers come from its faces: its
// elephant peels lie on the faces too, and an elephant just below the hall's floor, close enough
// for the two-layer test to leave it undecided, is free wherever the reference says so beyond
// the near band.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cd/capture.h"
#include "cd/dispatch.h"
#include "cd/peeling.h"
#include "collision_fixture.h"
#include "render/binding.h"
#include "render/render_state.h"

namespace {

// Frame 48 turned 231.5 degrees, under the floor with its back a little below it (out of the
// display's view): the two-layer test cannot settle it, and splat peels of the elephant, which
// reach past its outline, met the floor's points there from clearances of about 0.2 down.
RefPose BelowTheFloor(float raise) {
    RefPose pose;
    pose.frame = 48;
    const float model[16] = {-1.24459668f,
                             0,
                             -1.56556032f,
                             0,
                             0,
                             2,
                             0,
                             0,
                             1.56556032f,
                             0,
                             -1.24459668f,
                             0,
                             -143.368566f,
                             -21.4108564f + raise,
                             104.62835f,
                             1};
    std::copy(model, model + 16, pose.model);
    return pose;
}

// Raised step by step towards the floor; the clearance stays beyond the near band of 0.1.
const float Raises[] = {-0.02f, 0.0f, 0.02f, 0.04f, 0.06f, 0.08f};

TEST(FittedFullTest, ElephantBelowTheFloorIsFreeBeyondTheNearBand) {
    if (!CollisionCameraFitted) GTEST_SKIP() << "the fitted camera only";
    for (float raise : Raises) {
        SCOPED_TRACE("raised by " + std::to_string(raise));
        ApplyPose(BelowTheFloor(raise));
        const RefAnswer truth = ReferenceOfCurrentPose();
        ASSERT_TRUE(truth.valid);
        ASSERT_GE(truth.clearance, 0.1f) << "the pose left the band it is kept for";
        const CollisionTestRecord test = TestCurrentPose();
        ASSERT_EQ(test.stage, StageFull)
            << "the two-layer test decides the pose: it no longer shows the full test";
        EXPECT_FALSE(test.answer) << "clearance " << truth.clearance << ", peels "
                                  << test.elephPeels << " + " << test.hhPeels;
    }
    ApplyPose(RefPose{});
}

// Covered pixels and depths (red) of a layer slot.
struct Cover {
    std::vector<bool> covered;
    std::vector<float> depth;
};

Cover CoverOf(int slot) {
    const std::vector<float> texels = ReadLayer(slot);
    Cover cover;
    for (size_t t = 0; t < texels.size(); t += 4) {
        cover.covered.push_back(texels[t + 1] > 0.5f);
        cover.depth.push_back(texels[t]);
    }
    return cover;
}

// The elephant's first two peels are its nearest and its second face along every pixel's ray:
// they cover exactly what the nearest-face capture covers, the first at its depth, the second
// no nearer than the first nor farther than the farthest face. The camera follows the elephant,
// so the frame alone sets what it sees.
TEST(FittedFullTest, ElephantPeelsLieOnItsFaces) {
    if (!CollisionCameraFitted) GTEST_SKIP() << "the fitted camera only";
    for (int frame : {1, 17, 48}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        RefPose pose = BelowTheFloor(0.0f);
        pose.frame = frame;
        ApplyPose(pose);
        BeginCollisionState();
        CaptureElephFront();  // farthest faces: slot 3
        CaptureElephBack();   // nearest faces: slot 5
        const Cover farthest = CoverOf(3);
        const Cover nearest = CoverOf(5);
        PeelLayer(ElephObject, 0, 0, 0);
        PeelLayer(ElephObject, 1, 0, 0);
        EndCollisionState();
        const Cover first = CoverOf(4);
        const Cover second = CoverOf(5);
        int covered = 0, outside = 0, offFirst = 0, secondCovered = 0, offSecond = 0;
        for (size_t p = 0; p < nearest.covered.size(); ++p) {
            covered += nearest.covered[p];
            if (first.covered[p] != nearest.covered[p] ||
                (second.covered[p] && !nearest.covered[p]))
                ++outside;
            if (!nearest.covered[p]) continue;
            const float slack = 1e-4f + 1e-5f * nearest.depth[p];
            if (first.covered[p] && std::fabs(first.depth[p] - nearest.depth[p]) > slack)
                ++offFirst;
            if (!second.covered[p]) continue;
            ++secondCovered;
            if (second.depth[p] <= first.depth[p] || second.depth[p] > farthest.depth[p] + slack)
                ++offSecond;
        }
        EXPECT_GT(covered, 1000) << "the elephant is out of the collision camera's layers";
        EXPECT_GT(secondCovered, covered / 2);
        EXPECT_EQ(outside, 0) << "peel pixels beside the elephant's outline";
        EXPECT_EQ(offFirst, 0) << "first peel pixels off the nearest face";
        EXPECT_EQ(offSecond, 0) << "second peel pixels off the faces behind the first";
    }
    ApplyPose(RefPose{});
}

}  // namespace
