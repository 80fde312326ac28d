// The generated small models load into buffers of the sizes the loader promises, and the
// house lands where the camera and the elephant's start pose expect it.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_state.h"
#include "cd/cd_state.h"
#include "model/model_state.h"
#include "model/models.h"
#include "render/render_state.h"

namespace {

GLint BufferSize(GLuint buffer, GLenum target = GL_ARRAY_BUFFER) {
    glBindBuffer(target, buffer);
    GLint size = -1;
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    return size;
}

TEST(GeneratedModels, FillTheBuffersAndPlaceTheHouse) {
    // Missing models are a broken build, not a reason to pass.
    ASSERT_TRUE(std::filesystem::exists(HHModelPath) &&
                std::filesystem::exists(ElephFirstFramePath))
        << "small models not generated in the test directory";
    ElephVertexCount = 0;
    HHPointCount = 0;
    ::testing::internal::CaptureStdout();
    CreateElephBuffers();
    PrepareHH();
    UploadHH();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "no loader message";

    ASSERT_GT(ElephVertexCount, 1000);
    ASSERT_GT(ElephFaceCount, 1000);
    for (int f = 0; f < 48; ++f) {
        EXPECT_EQ(BufferSize(ElephFrameBuffers[f][0]), 12 * ElephVertexCount);
        EXPECT_EQ(BufferSize(ElephFrameBuffers[f][1]), 12 * ElephVertexCount);
    }
    EXPECT_EQ(BufferSize(ElephRadiusBuffer), 4 * ElephVertexCount);
    glBindVertexArray(ElephVao);
    EXPECT_EQ(BufferSize(ElephElementBuffer, GL_ELEMENT_ARRAY_BUFFER), 12 * ElephFaceCount);

    ASSERT_GT(HHPointCount, 10000);
    // Position, colour bytes and radius: 20 bytes a point, no stream that is the same for all.
    const GLint perPoint[3] = {12, 4, 4};
    for (int k = 0; k < 3; ++k) EXPECT_EQ(BufferSize(HHBuffers[k]), perPoint[k] * HHPointCount);

    // The hall of the start view: x [-170, -126], y [-19.95, -8], z [104, 152].
    const float lo[3] = {-170.0f, -19.95f, 104.0f};
    const float hi[3] = {-126.0f, -8.0f, 152.0f};
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(HHBoundsMin[a], lo[a], 0.5f) << "axis " << a;
        EXPECT_NEAR(HHBoundsMax[a], hi[a], 0.5f) << "axis " << a;
        EXPECT_FLOAT_EQ(HHCenter[a], (HHBoundsMin[a] + HHBoundsMax[a]) * 0.5f);
    }
    EXPECT_NEAR(StepSize, 0.11f, 0.005f);
}

}  // namespace
