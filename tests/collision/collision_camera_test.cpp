// The fitted collision camera: its frustum holds the elephant of every frame grown by the
// margin whatever the pose, its pixels are no wider than the promised span, the house box
// holds every house point that can touch, and the answers do not depend on where the display
// looks (also when the elephant is out of the display's view).
#include "render/collision_camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "cd/capture.h"
#include "cd/cd_state.h"
#include "cd/dispatch.h"
#include "cd/kept_layers.h"
#include "collision_fixture.h"
#include "model/model_state.h"
#include "render/binding.h"
#include "render/camera.h"
#include "render/render_state.h"

namespace {

struct Placement {
    const char* name;
    float x, y, z, yaw;
};

// The start pose's place, poses turned every way, one far beyond the house, one behind the eye.
const Placement Placements[] = {
    {"start", -148.0f, -18.05f, 129.0f, 90.0f},
    {"turned 37", -140.0f, -17.0f, 120.0f, 37.0f},
    {"turned 180", -150.0f, -18.0f, 110.0f, 180.0f},
    {"turned -123", -130.0f, -16.0f, 130.0f, -123.0f},
    {"beyond the house", 400.0f, 80.0f, -300.0f, 11.0f},
    {"behind the eye", -149.0f, -14.0f, 150.0f, 0.0f},
};

glm::vec3 NdcOf(const glm::mat4& viewProjection, const glm::vec3& p, float* eyeDepth) {
    const glm::vec4 clip = viewProjection * glm::vec4(p, 1.0f);
    *eyeDepth = clip.w;
    return glm::vec3(clip) / clip.w;
}

TEST(FittedCamera, HoldsEveryFrameGrownByTheMarginInEveryPose) {
    if (!CollisionCameraFitted) GTEST_SKIP() << "the fitted camera only";
    RefScene& scene = ReferenceScene();
    ASSERT_GT(CollisionMargin, CheckerRatio);
    const glm::mat4 projection = MatrixFromArray(CollisionProjectionMatrix);
    for (const Placement& place : Placements) {
        for (int frame = 1; frame <= 48; frame += 1) {
            SCOPED_TRACE(std::string(place.name) + ", frame " + std::to_string(frame));
            PlaceElephant(frame, place.x, place.y, place.z, place.yaw);
            PlaceCollisionCamera(ElephFrame, ElephModelMatrix);
            const glm::mat4 model = MatrixFromArray(ElephModelMatrix);
            const glm::mat4 viewProjection = projection * MatrixFromArray(CollisionViewMatrix);
            const std::vector<float>& v = RefFrames(scene)[frame - 1];
            // Each vertex and the six points the margin away from it along the axes: every
            // house point within the margin of the surface then lies in the frustum too.
            int outside = 0;
            for (size_t i = 0; i + 2 < v.size(); i += 3 * 7) {
                const glm::vec3 p(model * glm::vec4(v[i], v[i + 1], v[i + 2], 1.0f));
                for (int k = 0; k < 7; ++k) {
                    glm::vec3 q = p;
                    if (k > 0) q[(k - 1) / 2] += (k % 2 ? 1.0f : -1.0f) * CollisionMargin * 0.99f;
                    float w = 0.0f;
                    const glm::vec3 ndc = NdcOf(viewProjection, q, &w);
                    outside += w <= 0.0f || std::fabs(ndc.x) > 1.0f || std::fabs(ndc.y) > 1.0f ||
                               std::fabs(ndc.z) > 1.0f;
                    for (int a = 0; a < 3; ++a) {
                        outside += q[a] < CollisionHouseBoxMin[a] || q[a] > CollisionHouseBoxMax[a];
                    }
                }
            }
            EXPECT_EQ(outside, 0);
        }
    }
}

// At the far plane a pixel spans the most; the layers are no larger than that span needs.
TEST(FittedCamera, PixelsSpanAtMostThePromisedWidthWithLayersNoLargerThanNeeded) {
    if (!CollisionCameraFitted) GTEST_SKIP() << "the fitted camera only";
    const glm::mat4 p = MatrixFromArray(CollisionProjectionMatrix);
    const float nearPlane = p[3][2] / (p[2][2] - 1.0f);
    const float farPlane = p[3][2] / (p[2][2] + 1.0f);
    ASSERT_GT(nearPlane, 0.0f);
    ASSERT_GT(farPlane, nearPlane);
    EXPECT_LT(farPlane, 256.0f) << "ray distances must stay within the layers' depth range";
    const float spanX = 2.0f * farPlane / (p[0][0] * CollisionLayerWidth);
    const float spanY = 2.0f * farPlane / (p[1][1] * CollisionLayerHeight);
    EXPECT_LE(spanX, CollisionPixelSpan * 1.0001f);
    EXPECT_NEAR(spanX, spanY, 1e-6f) << "square pixels";
    // The box of all frames, grown by the margin, reaches into the outermost pixel column and
    // row: layers one pixel narrower or lower, with pixels of this span, could not hold it.
    const float scale = glm::length(glm::vec3(StartElephPose()[0]));
    glm::vec3 low(INFINITY), high(-INFINITY);
    for (int f = 0; f < 48; ++f) {
        low = glm::min(low, glm::make_vec3(ElephFrameBoundsMin[f]));
        high = glm::max(high, glm::make_vec3(ElephFrameBoundsMax[f]));
    }
    low = scale * low - glm::vec3(CollisionMargin);
    high = scale * high + glm::vec3(CollisionMargin);
    const glm::mat4 eyeProjection = p * MatrixFromArray(CollisionEyeFromElephant);
    float reachX = 0.0f, reachY = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 c(corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y,
                          corner & 4 ? high.z : low.z);
        float w = 0.0f;
        const glm::vec3 ndc = NdcOf(eyeProjection, c, &w);
        reachX = std::max(reachX, std::fabs(ndc.x));
        reachY = std::max(reachY, std::fabs(ndc.y));
    }
    EXPECT_LE(reachX, 1.0f);
    EXPECT_LE(reachY, 1.0f);
    const bool widthNeeded = reachX > 1.0f - 1.0f / CollisionLayerWidth;
    const bool heightNeeded = reachY > 1.0f - 1.0f / CollisionLayerHeight;
    EXPECT_TRUE(widthNeeded && heightNeeded) << reachX << " " << reachY;
    EXPECT_LE(CollisionLayerWidth, LayerWidth);
    EXPECT_LE(CollisionLayerHeight, LayerHeight);
    std::printf("collision layers %d x %d, pixel %.5f at the far plane, margin %.3f\n",
                CollisionLayerWidth, CollisionLayerHeight, spanX, CollisionMargin);
}

// The view turned half round about the eye: the elephant leaves the display's view, and the
// collision test must not notice.
TEST(FittedCamera, AnswersDoNotDependOnWhereTheDisplayLooks) {
    if (!CollisionCameraFitted) GTEST_SKIP() << "the fitted camera only";
    RefScene& scene = ReferenceScene();
    std::vector<RefPose> poses;
    ASSERT_TRUE(GenerateRefPoses(scene, StartViewMatrix(), ProjectionMatrix, 60, 777u, poses));
    const glm::mat4 away =
        glm::rotate(glm::mat4(1.0f), glm::radians(180.0f), glm::vec3(0.0f, 1.0f, 0.0f)) *
        MatrixFromArray(StartViewMatrix());
    int contacts = 0, agreed = 0, decided = 0;
    for (size_t i = 0; i < poses.size(); ++i) {
        SCOPED_TRACE("pose " + std::to_string(i));
        RefPose pose = poses[i];
        ApplyPose(pose);
        const CollisionTestRecord seenTest = TestCurrentPose();
        const bool seen = seenTest.answer;
        const CollisionStage seenStage = seenTest.stage;
        pose.hasView = true;
        std::memcpy(pose.view, glm::value_ptr(away), sizeof(pose.view));
        ApplyPose(pose);
        const CollisionTestRecord unseenTest = TestCurrentPose();
        const bool unseen = unseenTest.answer;
        EXPECT_EQ(unseen, seen);
        EXPECT_EQ(unseenTest.stage, seenStage);
        const RefAnswer truth = ReferenceOfCurrentPose();
        contacts += truth.collide;
        // Beyond the near band no answer may differ.
        if (std::fabs(truth.clearance) >= 0.1f) {
            ++decided;
            agreed += unseen == truth.collide;
            if (unseen != truth.collide) {
                std::printf("pose %zu: answer %d by %s, clearance %.4f\n", i, unseen,
                            CollisionStageName(unseenTest.stage), truth.clearance);
            }
        }
    }
    EXPECT_EQ(agreed, decided) << "answers out of view against the reference";
    EXPECT_GE(contacts, 10) << "too few contacts to show anything";
    ApplyPose(RefPose{});
}

// Each pose's checks twice: against the elephant's layers drawn now, and against the kept ones
// that the test reads directly. Every check answers alike; and the kept front layer, brought
// back into the layer format, matches the one drawn in the same pose texel for texel (to a
// 65535th of the kept depth range).
TEST(KeptLayers, KeptLayersMatchDrawnOnesAndGiveTheSameChecks) {
    if (!CollisionCameraFitted) GTEST_SKIP() << "the fitted camera only";
    RefScene& scene = ReferenceScene();
    std::vector<RefPose> poses;
    ASSERT_TRUE(GenerateRefPoses(scene, StartViewMatrix(), ProjectionMatrix, 30, 4242u, poses));
    const float step = KeepSpan / 65535.0f;
    int compared = 0;
    int touching = 0;
    KeepEveryElephFrame();
    for (size_t i = 0; i < poses.size(); ++i) {
        SCOPED_TRACE("pose " + std::to_string(i));
        ApplyPose(poses[i]);
        ASSERT_GE(KeptFrontLayer(ElephFrame), 0) << "every frame was kept";
        const StageAnswers drawn = RunAllStages();
        const StageAnswers kept = RunAllStages(KeptFrontLayer(ElephFrame));
        EXPECT_TRUE(drawn.checked && kept.checked);
        EXPECT_EQ(kept.frontChecker, drawn.frontChecker);
        EXPECT_EQ(kept.frontRejector, drawn.frontRejector);
        EXPECT_EQ(kept.backChecker, drawn.backChecker);
        EXPECT_EQ(kept.backRejector, drawn.backRejector);
        EXPECT_EQ(kept.frontBack, drawn.frontBack);
        touching += drawn.frontChecker || drawn.backChecker;

        // The layer drawn in the pose it was kept in: elsewhere the view rounds differently, and
        // pixels on the outline may flip.
        KeptLayersPose(ElephModelMatrix);
        BeginCollisionState();
        CaptureElephFront();
        const std::vector<float> drawnLayer = ReadLayer(3);
        ASSERT_TRUE(RestoreElephLayer(ElephFrame, true));
        const std::vector<float> restoredLayer = ReadLayer(3);
        EndCollisionState();
        ASSERT_EQ(restoredLayer.size(), drawnLayer.size());
        int differing = 0;
        int covered = 0;
        for (size_t t = 0; t < drawnLayer.size(); t += 4) {
            const float* a = &drawnLayer[t];
            const float* b = &restoredLayer[t];
            const bool same = a[1] == b[1] && a[3] == b[3] && std::fabs(a[0] - b[0]) <= step &&
                              std::fabs(a[2] - b[2]) <= step;
            differing += !same;
            covered += a[1] > 0.5f;
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(covered, 1000) << "the elephant covers its own layer";
        ++compared;
    }
    EXPECT_GE(touching, 3) << "too few contacts to show anything";
    std::printf("kept layers take %.1f MB\n", KeptElephLayerBytes() / 1048576.0);
}

}  // namespace
