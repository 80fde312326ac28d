// Start-up in a real context: the program set, its fixed uniforms, the render targets and
// what a reshape may and may not change.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <set>

#include "app/app_state.h"
#include "cd/cd_state.h"
#include "model/model_state.h"
#include "render/programs.h"
#include "render/render_state.h"
#include "render/targets.h"
#include "render/text.h"

namespace {

struct NamedProgram {
    const char* name;
    GLuint* handle;
};

const NamedProgram AllPrograms[] = {
    {"Checker", &CheckerProgram},
    {"Distance", &DistanceProgram},
    {"VisFront", &VisFrontProgram},
    {"BlenderFront", &BlenderFrontProgram},
    {"NormalizerFront", &NormalizerFrontProgram},
    {"HouseVis", &HouseVisProgram},
    {"HouseBlend", &HouseBlendProgram},
    {"VisFull", &VisFullProgram},
    {"LyrFull", &LyrFullProgram},
    {"CtrFull", &CtrFullProgram},
    {"BackFull", &BackFullProgram},
    {"BlenderFull", &BlenderFullProgram},
    {"NormalizerFull", &NormalizerFullProgram},
    {"Vis2Full", &Vis2FullProgram},
    {"PeelChecker", &PeelCheckerProgram},
    {"HHVis", &HHVisProgram},
    {"HHBlnd", &HHBlndProgram},
    {"HHNrm", &HHNrmProgram},
    {"ElephVis", &ElephVisProgram},
    {"ElephBlnd", &ElephBlndProgram},
    {"ElephNrm", &ElephNrmProgram},
    {"ElephMesh", &ElephMeshProgram},
    {"Mrg", &MrgProgram},
    {"KeepLyr", &KeepLyrProgram},
    {"RestoreLyr", &RestoreLyrProgram},
    {"VisMesh", &VisMeshProgram},
    {"MeshFull", &MeshFullProgram},
    {"Text", &TextProgram},
};

GLuint* const SizedPrograms[13] = {
    &HouseVisProgram, &HouseBlendProgram, &VisFrontProgram, &BlenderFrontProgram,
    &VisFullProgram,  &Vis2FullProgram,   &LyrFullProgram,  &BackFullProgram,
    &BlenderFullProgram, &HHVisProgram,   &HHBlndProgram,   &ElephVisProgram,
    &ElephBlndProgram,
};

GLint CurrentProgram() {
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    return current;
}

GLint UniformInt(GLuint program, const char* name) {
    GLint value = -12345;
    glGetUniformiv(program, glGetUniformLocation(program, name), &value);
    return value;
}

// main has run InitScene before the first test.
class StartupTest : public ::testing::Test {};

TEST_F(StartupTest, ContextOffersOpenGL30) {
    int major = 0;
    int minor = 0;
    ASSERT_TRUE(ReadGLVersion(&major, &minor));
    EXPECT_GE(major, 3);
}

TEST_F(StartupTest, TwentyFiveDistinctLinkedPrograms) {
    std::set<GLuint> seen;
    for (const NamedProgram& p : AllPrograms) {
        SCOPED_TRACE(p.name);
        ASSERT_NE(*p.handle, 0u);
        EXPECT_TRUE(glIsProgram(*p.handle));
        GLint linked = GL_FALSE;
        glGetProgramiv(*p.handle, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
        seen.insert(*p.handle);
    }
    EXPECT_EQ(seen.size(), std::size(AllPrograms));
    EXPECT_EQ(ActiveProgram, 0u) << "start-up ends with no program current";
    EXPECT_EQ(CurrentProgram(), 0);
}

// A program whose shader compares depths with a literal instead of "ratio" has no active
// "ratio" (the linker drops unused uniforms); one that reads it but is not given it holds 0.
TEST_F(StartupTest, EveryProgramThatReadsTheToleranceHoldsTheSetting) {
    const std::set<GLuint> readers = {CheckerProgram, PeelCheckerProgram, DistanceProgram,
                                      HouseBlendProgram, VisFullProgram};
    for (const NamedProgram& p : AllPrograms) {
        SCOPED_TRACE(p.name);
        const GLint location = glGetUniformLocation(*p.handle, "ratio");
        EXPECT_EQ(location != -1, readers.count(*p.handle) == 1);
        if (location == -1) continue;
        float ratio = -1.0f;
        glGetUniformfv(*p.handle, location, &ratio);
        EXPECT_EQ(ratio, CheckerRatio);
    }
}

// The first nine draw collision layers, of their own size; the last four the display's.
void ExpectSizeUniforms(int width, int height) {
    for (int i = 0; i < 13; ++i) {
        const GLuint program = *SizedPrograms[i];
        SCOPED_TRACE(program);
        const int w = i < 9 ? CollisionLayerWidth : width;
        const int h = i < 9 ? CollisionLayerHeight : height;
        EXPECT_EQ(UniformInt(program, "WidthV"), w);
        EXPECT_EQ(UniformInt(program, "HeightV"), h);
        EXPECT_EQ(UniformInt(program, "WidthF"), w);
        EXPECT_EQ(UniformInt(program, "HeightF"), h);
    }
}

TEST_F(StartupTest, SizeUniformsHoldStartSize) {
    ExpectSizeUniforms(1024, 1024);
}

TEST_F(StartupTest, ActiveProgramFollowsEverySelection) {
    SetRatioUniform();
    EXPECT_EQ(ActiveProgram, CheckerProgram);
    EXPECT_EQ(CurrentProgram(), static_cast<GLint>(CheckerProgram));
    SetSizeUniforms();
    EXPECT_EQ(ActiveProgram, 0u);
    EXPECT_EQ(CurrentProgram(), 0);
    SelectProgram(MrgProgram);
    EXPECT_EQ(CurrentProgram(), static_cast<GLint>(MrgProgram));
    SelectProgram(0);
    EXPECT_EQ(CurrentProgram(), 0);
}

// World depths need full floats; every framebuffer a pass can bind must be drawable.
TEST_F(StartupTest, RenderTargetsAreFloatLayersAndAllComplete) {
    for (int k = 0; k < 7; ++k) {
        glBindTexture(GL_TEXTURE_2D, SceneTextures[k]);
        GLint format = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        EXPECT_EQ(format, GL_RGBA32F) << "slot " << k;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_TRUE(IncompleteRenderTargets().empty());
}

TEST_F(StartupTest, ReshapeChangesSizeAndViewportOnly) {
    float projection[16];
    for (int i = 0; i < 16; ++i) projection[i] = ProjectionMatrix[i];
    ReshapeWindow(800, 512);
    EXPECT_EQ(WindowWidth, 800);
    EXPECT_EQ(WindowHeight, 512);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 512);
    ExpectSizeUniforms(1024, 1024);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ProjectionMatrix[i], projection[i]);
    for (int k = 0; k < 7; ++k) {
        glActiveTexture(GL_TEXTURE0 + k);
        glBindTexture(GL_TEXTURE_2D, SceneTextures[k]);
        GLint width = 0;
        GLint height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(width, 1024);
        EXPECT_EQ(height, 1024);
    }
    ReshapeWindow(1024, 1024);
}

}  // namespace
