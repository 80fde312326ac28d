// The start camera and pose by what they show (the elephant whole in view, standing in the
// hall, the hall ahead), and every program that draws a model holding the camera it draws
// with.
#include "render/camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <vector>

#include "app/app_state.h"
#include "cd/cd_state.h"
#include "model/model_state.h"
#include "render/programs.h"
#include "render/render_state.h"

namespace {

// [column][row] of a column-major float[16].
float At(const float* m, int column, int row) {
    return m[column * 4 + row];
}

void ReadUniformMatrix(GLuint program, const char* name, float out[16]) {
    for (int i = 0; i < 16; ++i) out[i] = NAN;
    glGetUniformfv(program, glGetUniformLocation(program, name), out);
}

// A hall of its own for the camera's arithmetic; the loaded house's bounds come back after.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::copy(HHBoundsMin, HHBoundsMin + 3, keptMin);
        std::copy(HHBoundsMax, HHBoundsMax + 3, keptMax);
        std::copy(HHCenter, HHCenter + 3, keptCenter);
        // A hall of x [-10, 6], y [-2, 4], z [-30, 10]: depth 40.
        const float lo[3] = {-10.0f, -2.0f, -30.0f};
        const float hi[3] = {6.0f, 4.0f, 10.0f};
        for (int i = 0; i < 3; ++i) {
            HHBoundsMin[i] = lo[i];
            HHBoundsMax[i] = hi[i];
            HHCenter[i] = (lo[i] + hi[i]) / 2;
        }
    }
    void TearDown() override {
        std::copy(keptMin, keptMin + 3, HHBoundsMin);
        std::copy(keptMax, keptMax + 3, HHBoundsMax);
        std::copy(keptCenter, keptCenter + 3, HHCenter);
        InitCamera();
        SetCollisionViewUniforms();
        SetDisplayViewUniforms();
    }
    float keptMin[3], keptMax[3], keptCenter[3];
};

// World point p through a view and projection: clip coordinates.
glm::vec4 Clip(const float* projection, const float* view, const glm::vec3& p) {
    return glm::make_mat4(projection) * glm::make_mat4(view) * glm::vec4(p, 1.0f);
}

bool InView(const glm::vec4& clip) {
    return clip.w > 0.0f && std::fabs(clip.x) <= clip.w && std::fabs(clip.y) <= clip.w &&
           std::fabs(clip.z) <= clip.w;
}

// With the small models' house as loaded.
TEST(StartView, ShowsTheWholeElephantStandingInTheHall) {
    for (bool dirty : {true, false}) {
        ViewDirty = dirty;
        InitCamera();
        EXPECT_EQ(ViewDirty, dirty) << "InitCamera leaves ViewDirty alone";
    }
    const glm::mat4 pose = glm::make_mat4(ElephModelMatrix);
    for (int corner = 0; corner < 8; ++corner) {
        SCOPED_TRACE(corner);
        glm::vec3 c;
        for (int a = 0; a < 3; ++a) {
            c[a] = (corner >> a) & 1 ? ElephFrameBoundsMax[0][a] : ElephFrameBoundsMin[0][a];
        }
        const glm::vec3 world(pose * glm::vec4(c, 1.0f));
        EXPECT_TRUE(InView(Clip(ProjectionMatrix, ViewMatrix, world)));
        // Inside the hall's walls, on or above its floor.
        EXPECT_GE(world.x, HHBoundsMin[0]);
        EXPECT_LE(world.x, HHBoundsMax[0]);
        EXPECT_GE(world.z, HHBoundsMin[2]);
        EXPECT_LE(world.z, HHBoundsMax[2]);
        EXPECT_GE(world.y, HHBoundsMin[1] - 1e-3f);
    }
    // The hall's middle lies ahead, and the elephant upright: its up axis points up the screen.
    EXPECT_TRUE(InView(
        Clip(ProjectionMatrix, ViewMatrix, glm::vec3(HHCenter[0], HHCenter[1], HHCenter[2]))));
    const glm::vec3 feet(pose * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    const glm::vec3 head(pose * glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
    const glm::vec4 a = Clip(ProjectionMatrix, ViewMatrix, feet);
    const glm::vec4 b = Clip(ProjectionMatrix, ViewMatrix, head);
    EXPECT_GT(b.y / b.w, a.y / a.w);
}

TEST_F(CameraTest, AspectComesFromTheWindowInFloatingPoint) {
    const int width = WindowWidth;
    WindowWidth = 512;
    WindowHeight = 1024;
    InitCamera();
    EXPECT_NEAR(At(ProjectionMatrix, 0, 0), 2.0f, 1e-6);
    WindowWidth = 1024;
    WindowHeight = 512;
    InitCamera();
    EXPECT_NEAR(At(ProjectionMatrix, 0, 0), 0.5f, 1e-6);
    WindowWidth = width;
    WindowHeight = 1024;
    InitCamera();
    EXPECT_NEAR(At(ProjectionMatrix, 0, 0), 1.0f, 1e-6);
}

// Every program with a camera holds the display's or the collision camera's, and each kind
// follows its own upload: a program missing from an upload keeps zeros or a stale view.
TEST_F(CameraTest, EveryModelDrawingProgramHoldsTheCameraItDrawsWith) {
    InitCamera();
    SetCollisionViewUniforms();
    const float* collisionProjection =
        CollisionCameraFitted ? CollisionProjectionMatrix : ProjectionMatrix;
    float* collisionView = CollisionCameraFitted ? CollisionViewMatrix : ViewMatrix;
    auto holds = [](GLuint p, const char* name, const float* expected) {
        float m[16];
        ReadUniformMatrix(p, name, m);
        for (int i = 0; i < 16; ++i)
            if (m[i] != expected[i]) return false;
        return true;
    };
    std::vector<GLuint> display, collision;
    for (const LoadedProgram& p : LoadedPrograms) {
        if (glGetUniformLocation(*p.handle, "view_matrix") == -1) continue;
        SCOPED_TRACE(p.stem);
        const bool isDisplay = holds(*p.handle, "view_matrix", ViewMatrix) &&
                               holds(*p.handle, "projection_matrix", ProjectionMatrix);
        const bool isCollision = holds(*p.handle, "view_matrix", collisionView) &&
                                 holds(*p.handle, "projection_matrix", collisionProjection);
        EXPECT_TRUE(isDisplay || isCollision) << "holds neither camera";
        if (isDisplay && !isCollision) display.push_back(*p.handle);
        if (isCollision && !isDisplay) collision.push_back(*p.handle);
    }
    EXPECT_FALSE(display.empty());
    if (CollisionCameraFitted) EXPECT_FALSE(collision.empty());

    // A new display view reaches the display's programs and leaves the collision's alone.
    ViewMatrix[12] += 7.0f;
    SetDisplayViewUniforms();
    for (GLuint p : display) EXPECT_TRUE(holds(p, "view_matrix", ViewMatrix)) << p;
    ViewMatrix[12] -= 7.0f;
    for (GLuint p : collision) EXPECT_TRUE(holds(p, "view_matrix", collisionView)) << p;
    // And a new collision view the collision's.
    collisionView[12] += 5.0f;
    SetCollisionViewUniforms();
    for (GLuint p : collision) EXPECT_TRUE(holds(p, "view_matrix", collisionView)) << p;
    collisionView[12] -= 5.0f;
    SetCollisionViewUniforms();
    SetDisplayViewUniforms();
}

}  // namespace
