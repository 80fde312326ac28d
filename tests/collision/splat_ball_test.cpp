// Collision balls drawn alike by every driver: a house ball whose centre lies beside the
// collision layers covers the pixels inside them that it reaches, exactly as it does when the
// picture is moved so that its centre lies inside; and a ball larger than the context's point
// size covers every pixel its ray test and square give it. Each case makes the house one
// point, at the middle of the fitted camera's house box, and reads the house capture's
// extremes (slot 0: red the nearest depth, 1e30 where no ball was drawn).
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <vector>

#include "cd/capture.h"
#include "collision_fixture.h"
#include "model/model_state.h"
#include "model/models.h"
#include "render/binding.h"
#include "render/camera.h"
#include "render/near_house.h"
#include "render/render_state.h"

namespace {

// The house as one point at the middle of the collision camera's house box, ball radius
// radius ("SplatRad"); RestoreHouse puts the program's house back.
void UseOneBall(float radius, float* world) {
    for (int a = 0; a < 3; ++a) {
        world[a] = 0.5f * (CollisionHouseBoxMin[a] + CollisionHouseBoxMax[a]);
    }
    UseHousePoints({world[0], world[1], world[2]});
    glBindBuffer(GL_ARRAY_BUFFER, HHBuffers[HHRadiusStream]);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(float), &radius);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    HHMaxSplatRadius = radius;
    UploadHHGrid({world[0], world[1], world[2]}, {radius}, 1);
}

// The fitted camera's projection with the picture moved right by shift pixels: the pixel
// grid slides over the scene, so every pixel's ray moves along with its pixel.
void ShiftProjection(const float* original, float shift) {
    std::copy(original, original + 16, CollisionProjectionMatrix);
    CollisionProjectionMatrix[8] -= 2.0f * shift / static_cast<float>(CollisionLayerWidth);
    SetCollisionViewUniforms();
    SelectNearHouse();
}

// Slot 0's coverage after the house capture, whole layers, no scissor.
std::vector<bool> CapturedBall() {
    CollisionScissorOn = false;
    CaptureHouse(-1);
    // Reading the layer back straight after the draw has come back with an older picture on
    // llvmpipe now and then: the read waits for the draw.
    glFinish();
    const std::vector<float> layer = ReadLayer(0);
    std::vector<bool> covered(layer.size() / 4);
    for (size_t i = 0; i < covered.size(); ++i) covered[i] = layer[4 * i] < 1e29f;
    return covered;
}

// The window x of the ball's centre under the current collision camera.
float CentreX(const float* world) {
    const glm::vec4 clip = MatrixFromArray(CollisionProjectionMatrix) *
                           MatrixFromArray(CollisionViewMatrix) *
                           glm::vec4(world[0], world[1], world[2], 1.0f);
    return (0.5f + 0.5f * clip.x / clip.w) * static_cast<float>(CollisionLayerWidth);
}

class SplatBall : public ::testing::Test {
protected:
    void SetUp() override {
        if (!CollisionCameraFitted) GTEST_SKIP() << "laid out for the fitted camera";
        savedMax_ = HHMaxSplatRadius;
        std::copy(ElephModelMatrix, ElephModelMatrix + 16, savedPose_);
        savedFrame_ = ElephFrame;
        // The elephant's start pose places the collision camera, whatever an earlier test left.
        MatrixToArray(StartElephPose(), ElephModelMatrix);
        ElephFrame = 1;
        BeginCollisionState();
        std::copy(CollisionProjectionMatrix, CollisionProjectionMatrix + 16, projection_);
    }
    void TearDown() override {
        if (!CollisionCameraFitted) return;
        std::copy(projection_, projection_ + 16, CollisionProjectionMatrix);
        SetCollisionViewUniforms();
        RestoreHouse();
        HHMaxSplatRadius = savedMax_;
        SelectNearHouse();
        EndCollisionState();
        std::copy(savedPose_, savedPose_ + 16, ElephModelMatrix);
        ElephFrame = savedFrame_;
    }
    float projection_[16];

private:
    float savedMax_ = 0.0f;
    float savedPose_[16];
    int savedFrame_ = 1;
};

// The ball centred 2.3 and 0.7 pixels beside the left edge, against the picture moved by 20
// pixels: the same pixels, shifted, and some of them inside the layers.
TEST_F(SplatBall, BallBesideTheLayersDrawsItsVisiblePart) {
    float world[3];
    UseOneBall(HHMaxSplatRadius, world);
    for (float beside : {-2.3f, -0.7f}) {
        const int dx = 20;
        ShiftProjection(projection_, 0.0f);
        const float x = CentreX(world);
        ShiftProjection(projection_, beside - x);
        ASSERT_NEAR(CentreX(world), beside, 1e-2f);
        ASSERT_GT(NearHouseOfTest.rect[2], 0) << "the near house holds the ball's visible part";
        const std::vector<bool> edge = CapturedBall();
        ShiftProjection(projection_, beside - x + static_cast<float>(dx));
        const std::vector<bool> inside = CapturedBall();
        const int w = CollisionLayerWidth;
        const int h = CollisionLayerHeight;
        int visible = 0;
        int differing = 0;
        for (int y = 0; y < h; ++y) {
            for (int px = 0; px < w; ++px) {
                const bool a = edge[static_cast<size_t>(y) * w + px];
                visible += a;
                if (px + dx < w) differing += a != inside[static_cast<size_t>(y) * w + px + dx];
            }
        }
        EXPECT_GT(visible, 0) << "centre " << beside << " px beside the edge";
        // Rays of the two pictures are computed with other rounding: a rim pixel may differ.
        EXPECT_LE(differing, 2) << "centre " << beside << " px beside the edge";
    }
}

// A ball of about 300 pixels (the software drivers' points stop at 255): every pixel whose ray
// meets it within its square is covered, as the vertex and fragment stages define the ball.
TEST_F(SplatBall, BallBeyondThePointLimitCoversItsFullSquare) {
    const glm::mat4 projection = MatrixFromArray(projection_);
    const glm::mat4 view = MatrixFromArray(CollisionViewMatrix);
    float world[3];
    float probe[3];
    UseOneBall(1.0f, probe);  // the box's middle, to measure the depth there
    const glm::vec4 probeEye = view * glm::vec4(probe[0], probe[1], probe[2], 1.0f);
    const float side = 300.0f;
    const float scale = HouseBallScale();
    const float radius =
        side * -probeEye.z / (projection[1][1] * static_cast<float>(CollisionLayerHeight)) / scale;
    RestoreHouse();
    UseOneBall(radius, world);
    ShiftProjection(projection_, 0.0f);
    ASSERT_GT(NearHouseOfTest.largestSide, PointSizeLimit) << "the case needs a ball beyond it";
    const std::vector<bool> covered = CapturedBall();

    const glm::vec3 centre(view * glm::vec4(world[0], world[1], world[2], 1.0f));
    const float ballRadius = scale * radius;
    const float w = static_cast<float>(CollisionLayerWidth);
    const float h = static_cast<float>(CollisionLayerHeight);
    const glm::vec4 clip = projection * glm::vec4(centre, 1.0f);
    const float sx = (0.5f + 0.5f * clip.x / clip.w) * w;
    const float sy = (0.5f + 0.5f * clip.y / clip.w) * h;
    const float half = 0.5f * ballRadius * projection[1][1] * h / -centre.z;
    int expected = 0;
    int got = 0;
    int misplaced = 0;
    for (int y = 0; y < CollisionLayerHeight; ++y) {
        for (int x = 0; x < CollisionLayerWidth; ++x) {
            const float ndcX = (x + 0.5f) / w * 2.0f - 1.0f;
            const float ndcY = (y + 0.5f) / h * 2.0f - 1.0f;
            const glm::vec3 ray =
                glm::normalize(glm::vec3((ndcX + projection[2][0]) / projection[0][0],
                                         (ndcY + projection[2][1]) / projection[1][1], -1.0f));
            const glm::vec3 offset = centre - glm::dot(centre, ray) * ray;
            const bool inSquare =
                std::abs(x + 0.5f - sx) <= half && std::abs(y + 0.5f - sy) <= half;
            const bool meets = glm::dot(offset, offset) <= ballRadius * ballRadius;
            const bool want = inSquare && meets;
            const bool have = covered[static_cast<size_t>(y) * CollisionLayerWidth + x];
            expected += want;
            got += have;
            misplaced += want != have;
        }
    }
    ASSERT_GT(expected, 60000) << "a disc of about 300 pixels";
    EXPECT_LE(misplaced, 8) << got << " covered, " << expected
                            << " expected (rim pixels may differ)";
}

}  // namespace
