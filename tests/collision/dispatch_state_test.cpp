// What a collision test leaves behind and what its passes must not touch: nothing of it shows
// in the next frame, the lazy view upload, the rejector's untouched attachment, empty
// layers, silence without logging, and layer depths against the geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "cd/capture.h"
#include "cd/cd_state.h"
#include "cd/checkers.h"
#include "cd/dispatch.h"
#include "collision_fixture.h"
#include "model/model_state.h"
#include "render/binding.h"
#include "render/display.h"
#include "render/readback.h"
#include "render/render_state.h"

namespace {

GLint Integer(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

struct PlacedPose {
    const char* name;
    float x, y, z, yaw;
    int stage;
};

// A pose decided by the front checker and one that needs the full test.
const PlacedPose StatePoses[] = {
    {"soles in the floor", -148.0f, -19.95f + 1.6f - 0.3f, 125.0f, 90.0f, StageFrontChecker},
    {"in the open", -148.0f, -17.0f, 125.0f, 0.0f, -1},
};

class DisplayStateTest : public ::testing::TestWithParam<PlacedPose> {};

// Nothing a collision test does shows in the picture: the frame drawn after it is the frame
// drawn before it, pixel for pixel, also when the GL state it began in was not the display's.
TEST_P(DisplayStateTest, TheFrameAfterATestIsTheFrameBefore) {
    const PlacedPose& p = GetParam();
    ApplyPose(RefPose());
    PlaceElephant(1, p.x, p.y, p.z, p.yaw);
    Collided = false;
    DisplayFrame();
    const std::vector<unsigned char> before = ReadWindowPixels(GL_BACK, WindowWidth, WindowHeight);
    // State the test must put back before the display draws again.
    glClearColor(0.3f, 0.3f, 0.3f, 0.3f);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 16, 16);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    const int count = TestCount;
    const double total = TotalTestTime;
    const CollisionTestRecord test = TestCurrentPose();
    EXPECT_FALSE(test.error) << test.errorText;
    if (p.stage >= 0) EXPECT_EQ(test.stage, p.stage);
    EXPECT_EQ(TestCount, count + 1);
    EXPECT_GT(TotalTestTime, total);
    Collided = false;
    DisplayFrame();
    const std::vector<unsigned char> after = ReadWindowPixels(GL_BACK, WindowWidth, WindowHeight);
    ASSERT_EQ(after.size(), before.size());
    size_t differing = 0;
    for (size_t i = 0; i < before.size(); i += 3) {
        differing +=
            before[i] != after[i] || before[i + 1] != after[i + 1] || before[i + 2] != after[i + 2];
    }
    EXPECT_EQ(differing, 0u) << "of " << before.size() / 3 << " pixels";
    EXPECT_EQ(ActiveProgram, static_cast<GLuint>(Integer(GL_CURRENT_PROGRAM)))
        << "the program the GL runs is the one the program set thinks current";
}

INSTANTIATE_TEST_SUITE_P(Poses, DisplayStateTest, ::testing::ValuesIn(StatePoses));

void ReadViewUniform(GLuint program, float out[16]) {
    glGetUniformfv(program, glGetUniformLocation(program, "view_matrix"), out);
}

TEST(ViewUpload, OnlyADirtyViewReachesTheCollisionPrograms) {
    ApplyPose(RefPose());
    PlaceElephant(1, -148.0f, -17.0f, 125.0f, 90.0f);
    ViewDirty = true;
    EXPECT_TRUE(TestCurrentPose().viewUploaded);
    EXPECT_FALSE(ViewDirty);
    float uploaded[16];
    ReadViewUniform(VisFrontProgram, uploaded);
    EXPECT_EQ(std::memcmp(uploaded, ViewMatrix, sizeof(uploaded)), 0);

    // A marker in one program shows whether the next test uploads again.
    const float marker[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    glUseProgram(BlenderFullProgram);
    glUniformMatrix4fv(glGetUniformLocation(BlenderFullProgram, "view_matrix"), 1, GL_FALSE,
                       marker);
    glUseProgram(0);
    EXPECT_FALSE(TestCurrentPose().viewUploaded);
    float kept[16];
    ReadViewUniform(BlenderFullProgram, kept);
    EXPECT_EQ(std::memcmp(kept, marker, sizeof(kept)), 0);

    ViewDirty = true;
    TestCurrentPose();
    ReadViewUniform(BlenderFullProgram, kept);
    EXPECT_EQ(std::memcmp(kept, ViewMatrix, sizeof(kept)), 0);
}

// The checks only read the layers: the back pair's, drawn before the front pair is checked,
// must still be there for it, and the full test's peels build on what the captures left.
TEST(Checks, LeaveEveryCollisionLayerAsTheCapturesLeftIt) {
    ApplyPose(RefPose());
    PlaceElephant(1, -148.0f, -19.95f + 1.6f - 0.3f, 125.0f, 90.0f);  // soles in the floor
    BeginCollisionState();
    CaptureElephFront();
    CaptureElephBack();
    CaptureHouse(-1);
    std::vector<std::vector<float>> before;
    for (int slot = 0; slot < 7; ++slot) before.push_back(ReadLayer(slot));
    double sum = 0.0;
    for (float v : before[2]) sum += std::fabs(v);
    ASSERT_GT(sum, 0.0) << "slot 2 should hold the house's front sums";
    IssueTwoLayerChecks(-1);
    TwoLayerChecks checks;
    std::string why;
    EXPECT_TRUE(ReadTwoLayerChecks(&checks, &why)) << why;
    EXPECT_TRUE(checks.frontChecker) << "soles in the floor touch it";
    EndCollisionState();
    for (int slot = 0; slot < 7; ++slot) EXPECT_TRUE(ReadLayer(slot) == before[slot]) << slot;
}

TEST(Capture, ModelCoveringNoPixelYieldsACompleteEmptyLayer) {
    ApplyPose(RefPose());
    PlaceElephant(1, -148.0f, -17.0f, 150.0f, 0.0f);  // behind the eye at z = 140
    BeginCollisionState();
    CaptureHouse(-1);  // fills slot 0 with the house first
    CaptureElephFront();
    EndCollisionState();
    for (int slot : {0, 1, 3}) {
        const std::vector<float> layer = ReadLayer(slot);
        size_t nonzero = 0;
        for (float v : layer) nonzero += v != 0.0f;
        EXPECT_EQ(nonzero, 0u) << "slot " << slot;
    }
    GLfloat depth = -1.0f;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_EQ(depth, 1.0f) << "the back capture of the house cleared depth to 0";
}

TEST(Capture, WritesNothingWithLoggingOff) {
    ASSERT_FALSE(LogEnabled && SyncTiming);
    EXPECT_FALSE(TimeLog.is_open());
    ApplyPose(RefPose());
    PlaceElephant(1, -148.0f, -17.0f, 125.0f, 90.0f);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    BeginCollisionState();
    CaptureElephFront();
    CaptureElephBack();
    CaptureHouse(-1);
    EndCollisionState();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The layers hold the depths the geometry predicts: a flat sheet of house points facing the
// eye, and the elephant's nearest and farthest surface where the ray crosses its mesh.
TEST(Capture, LayersHoldTheDepthsOfTheGeometry) {
    ApplyPose(RefPose());
    PlaceElephant(1, -148.0f, -17.0f, 125.0f, 90.0f);
    // Off-centre by a fraction of a pixel, so that no point projects onto a pixel border.
    const std::vector<float> sheet = SheetPoints(-148.0123f, -14.0071f, 120.0f, 3.0f, 0.05f);
    UseHousePoints(sheet);
    BeginCollisionState();
    CaptureElephFront();
    CaptureElephBack();
    CaptureHouse(-1);
    EndCollisionState();
    const std::vector<float> house = ReadLayer(2);
    const std::vector<float> farthest = ReadLayer(3);
    const std::vector<float> nearest = ReadLayer(5);
    RestoreHouse();

    for (size_t index : {1830u, 2100u, 3001u}) {
        const float* p = &sheet[3 * index];
        int x, y;
        ProjectToPixel(p, &x, &y);
        // The house's front layer is kept as sums (w*depth, w, w*extreme): the extreme is the
        // third over the second, the mean depth the first over the second.
        const float* sums = &house[4 * (static_cast<size_t>(y) * LayerWidth + x)];
        ASSERT_GT(sums[1], 0.0f) << "the sheet covers its pixel";
        EXPECT_NEAR(sums[2] / sums[1], EyeDistance(p), 0.02f) << x << " " << y;
        EXPECT_NEAR(sums[0] / sums[1], EyeDistance(p), 0.02f) << x << " " << y;
    }
    // Points on the elephant's mid-plane: the first and last crossings of their rays.
    const float bodyPoints[3][3] = {
        {-148.0f, -16.6f, 125.0f}, {-147.0f, -16.8f, 125.0f}, {-149.0f, -16.4f, 125.0f}};
    for (const auto& p : bodyPoints) {
        const std::vector<float> hits = ElephantCrossings(p);
        ASSERT_GE(hits.size(), 2u);
        int x, y;
        ProjectToPixel(p, &x, &y);
        const size_t at = 4 * (static_cast<size_t>(y) * LayerWidth + x);
        // A splat's depth is that of its centre, which lies within its radius (0.1) of the
        // pixel's ray: on a slanted surface a little deeper or shallower than the crossing.
        EXPECT_NEAR(farthest[at], hits.back(), 0.2f);
        EXPECT_NEAR(nearest[at], hits.front(), 0.2f);
        EXPECT_GE(farthest[at + 2], nearest[at + 2] + 1.0f) << "mean depths, body ~1.9 thick";
    }
}

}  // namespace
