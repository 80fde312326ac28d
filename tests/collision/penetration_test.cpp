// The GPU's penetration depth and contact normal against the exact reference on seeded poses
// of the small models: the depth within max(0.03, 15%) and the normal within 25 degrees on
// nearly every contact, and no depth at all where the answer is "free".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "cd/cd_state.h"
#include "cd/dispatch.h"
#include "collision_fixture.h"
#include "render/render_state.h"

namespace {

constexpr uint32_t PoseSeed = 20261231u;

float AngleDegrees(const float a[3], const float b[3]) {
    const float dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    return std::acos(std::clamp(dot, -1.0f, 1.0f)) * 180.0f / 3.14159265f;
}

TEST(Penetration, DepthAndNormalAgreeWithTheReference) {
    // The display's camera tests with layers of the window's size: fewer poses keep it short.
    const int poseCount = CollisionCameraFitted ? 200 : 40;
    RefScene& scene = ReferenceScene();
    std::vector<RefPose> poses;
    ASSERT_TRUE(
        GenerateRefPoses(scene, StartViewMatrix(), ProjectionMatrix, poseCount, PoseSeed, poses));

    int contacts = 0, depthsWithin = 0, normals = 0, normalsWithin = 0;
    std::vector<float> errors;
    for (size_t i = 0; i < poses.size(); ++i) {
        ApplyPose(poses[i]);
        RefPenetration exact;
        const RefAnswer truth = ReferenceOfCurrentPose(&exact);
        ASSERT_TRUE(truth.valid);
        const CollisionTestRecord test = TestCurrentPose();
        ASSERT_FALSE(test.error) << test.errorText;
        SCOPED_TRACE("pose " + std::to_string(i) + " clearance " + std::to_string(truth.clearance));
        if (!test.answer) {
            EXPECT_FALSE(test.depthMeasured);
            EXPECT_EQ(test.depth, 0.0f);
            continue;
        }
        if (!truth.collide) continue;
        // Every contact the two-layer test saw had near points: the pass measured them.
        EXPECT_TRUE(test.depthMeasured);
        ++contacts;
        // Inside: the exact depth; within the tolerance but outside: minus the clearance.
        const float expected = exact.depth > 0.0f ? exact.depth : -truth.clearance;
        const float error = test.depth - expected;
        errors.push_back(error);
        depthsWithin += std::fabs(error) <= std::max(0.03f, 0.15f * std::fabs(expected));
        if (exact.depth >= 0.05f) {
            ++normals;
            const float length =
                std::sqrt(test.normal[0] * test.normal[0] + test.normal[1] * test.normal[1] +
                          test.normal[2] * test.normal[2]);
            EXPECT_NEAR(length, 1.0f, 1e-3f);
            normalsWithin += AngleDegrees(test.normal, exact.normal) <= 25.0f;
        }
    }
    std::sort(errors.begin(), errors.end());
    ASSERT_GE(contacts, 20) << "too few contacts to judge";
    ASSERT_GE(normals, 10) << "too few penetrations to judge";
    std::printf(
        "contacts %d: depth within max(0.03, 15%%) %d, error p10 %.3f median %.3f p90 "
        "%.3f; normals within 25 deg %d of %d\n",
        contacts, depthsWithin, errors[errors.size() / 10], errors[errors.size() / 2],
        errors[errors.size() * 9 / 10], normalsWithin, normals);
    // Two misses in twenty weigh as much as twenty in two hundred: the short run asks less.
    const int share = CollisionCameraFitted ? 9 : 8;
    EXPECT_GE(depthsWithin * 10, contacts * share);
    EXPECT_GE(normalsWithin * 10, normals * share);
}

}  // namespace
