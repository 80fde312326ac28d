// The start camera and pose, checked against the values written out by hand, and their
// upload into the 13 model-drawing programs.
#include "render/camera.h"

#include <gtest/gtest.h>

#include <cmath>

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

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A hall of x [-10, 6], y [-2, 4], z [-30, 10]: depth 40.
        const float lo[3] = {-10.0f, -2.0f, -30.0f};
        const float hi[3] = {6.0f, 4.0f, 10.0f};
        for (int i = 0; i < 3; ++i) {
            HHBoundsMin[i] = lo[i];
            HHBoundsMax[i] = hi[i];
            HHCenter[i] = (lo[i] + hi[i]) / 2;
        }
    }
};

TEST_F(CameraTest, StartMatricesHoldTheirValues) {
    for (bool dirty : {true, false}) {
        ViewDirty = dirty;
        InitCamera();
        EXPECT_EQ(ViewDirty, dirty) << "InitCamera leaves ViewDirty alone";
    }
    EXPECT_EQ(ActiveProgram, 0u);
    const float expectedProjection[16] = {
        1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -101.0f / 99, -1, 0, 0, -200.0f / 99, 0};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(ProjectionMatrix[i], expectedProjection[i], 1e-6);
    // Eye offset (0.02 * 40 - cx, -cy, -cz - 0.25 * 40) with centre (-2, 1, -10).
    const float expectedView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2.8f, -1, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(ViewMatrix[i], expectedView[i], 1e-6);
    const float expectedPose[16] = {0, 0, -2, 0, 0, 2, 0, 0, 2, 0, 0, 0, -148, -18.05f, 129, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(ElephModelMatrix[i], expectedPose[i], 2e-5) << i;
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

TEST_F(CameraTest, EveryModelDrawingProgramReceivesItsMatrices) {
    InitCamera();
    GLuint collision[11] = {VisMeshProgram,    MeshFullProgram, HouseVisProgram, HouseBlendProgram,
                            VisFrontProgram,   BlenderFrontProgram, VisFullProgram,
                            Vis2FullProgram,   LyrFullProgram,  BackFullProgram,
                            BlenderFullProgram};
    GLuint display[5] = {HHVisProgram, HHBlndProgram, ElephVisProgram, ElephBlndProgram,
                         ElephMeshProgram};
    float m[16];
    for (GLuint p : display) {
        ReadUniformMatrix(p, "projection_matrix", m);
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], ProjectionMatrix[i]) << p;
        ReadUniformMatrix(p, "view_matrix", m);
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], ViewMatrix[i]) << p;
    }
    // With the view camera the collision programs get the projection now and the view only on
    // request; the fitted camera's view and projection go together, on request.
    float* collisionView = CollisionCameraFitted ? CollisionViewMatrix : ViewMatrix;
    if (!CollisionCameraFitted) {
        for (GLuint p : collision) {
            ReadUniformMatrix(p, "projection_matrix", m);
            for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], ProjectionMatrix[i]) << p;
        }
    }
    collisionView[12] += 7.0f;
    ViewMatrix[12] += CollisionCameraFitted ? 7.0f : 0.0f;
    SetCollisionViewUniforms();
    EXPECT_EQ(ActiveProgram, BlenderFullProgram);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), BlenderFullProgram);
    for (GLuint p : collision) {
        ReadUniformMatrix(p, "view_matrix", m);
        EXPECT_FLOAT_EQ(m[12], collisionView[12]) << p;
        ReadUniformMatrix(p, "projection_matrix", m);
        const float* projection =
            CollisionCameraFitted ? CollisionProjectionMatrix : ProjectionMatrix;
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], projection[i]) << p;
    }
    ReadUniformMatrix(HHVisProgram, "view_matrix", m);
    EXPECT_FLOAT_EQ(m[12], ViewMatrix[12] - 7.0f) << "display keeps its view";
    SetDisplayViewUniforms();
    EXPECT_EQ(ActiveProgram, ElephMeshProgram);
    ReadUniformMatrix(HHVisProgram, "view_matrix", m);
    EXPECT_FLOAT_EQ(m[12], ViewMatrix[12]);
}

}  // namespace
