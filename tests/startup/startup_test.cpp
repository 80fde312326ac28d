// Start-up in a real context: the program set, its fixed uniforms, the render targets and
// what a reshape may and may not change.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "app/app_state.h"
#include "cd/cd_state.h"
#include "model/model_state.h"
#include "render/programs.h"
#include "render/render_state.h"
#include "render/targets.h"
#include "render/text.h"

namespace {

// The shader pairs on disk, as path stems under shaders/ ("CD/checkers/Checker").
std::set<std::string> ShaderPairsOnDisk() {
    std::set<std::string> stems;
    const std::filesystem::path root = std::filesystem::path(ShaderDataDir) / "shaders";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string path = entry.path().string();
        const std::string suffix = "Sh.vert";
        if (path.size() < suffix.size() ||
            path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string relative = std::filesystem::relative(entry.path(), root).string();
        stems.insert(relative.substr(0, relative.size() - suffix.size()));
    }
    return stems;
}

// A loaded program's stem without the directories in front of shaders/.
std::string StemUnderShaders(const std::string& stem) {
    const size_t at = stem.rfind("shaders/");
    return at == std::string::npos ? stem : stem.substr(at + 8);
}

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

// Every shader pair in shaders/ is one linked program of its own: a pair added without a
// LoadProgram, loaded twice, or failing to link shows here.
TEST_F(StartupTest, EveryShaderPairIsOneDistinctLinkedProgram) {
    std::set<std::string> loaded;
    std::set<GLuint> handles;
    for (const LoadedProgram& p : LoadedPrograms) {
        SCOPED_TRACE(p.stem);
        EXPECT_TRUE(glIsProgram(*p.handle));
        GLint linked = GL_FALSE;
        glGetProgramiv(*p.handle, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
        EXPECT_TRUE(loaded.insert(StemUnderShaders(p.stem)).second) << "loaded twice";
        handles.insert(*p.handle);
    }
    EXPECT_EQ(handles.size(), LoadedPrograms.size());
    EXPECT_EQ(loaded, ShaderPairsOnDisk());
    EXPECT_TRUE(FailedPrograms.empty());
}

// A program that reads the depth tolerance and was not given it would hold 0 and call every
// pair of layers apart by more than nothing "touching" only where they coincide.
TEST_F(StartupTest, EveryProgramThatReadsTheToleranceHoldsTheSetting) {
    int readers = 0;
    for (const LoadedProgram& p : LoadedPrograms) {
        SCOPED_TRACE(p.stem);
        const GLint location = glGetUniformLocation(*p.handle, "ratio");
        if (location == -1) continue;
        ++readers;
        float ratio = -1.0f;
        glGetUniformfv(*p.handle, location, &ratio);
        EXPECT_EQ(ratio, CheckerRatio);
    }
    EXPECT_GT(readers, 0);
}

// Every program that reads its target's size holds the collision layers' size or the
// display layers'; the display's are those of the given size, and both kinds exist.
void ExpectSizeUniforms(int width, int height) {
    int collision = 0, display = 0;
    for (const LoadedProgram& p : LoadedPrograms) {
        SCOPED_TRACE(p.stem);
        for (const char* axis : {"V", "F"}) {
            const std::string w = std::string("Width") + axis, h = std::string("Height") + axis;
            if (glGetUniformLocation(*p.handle, w.c_str()) == -1) continue;
            const GLint gw = UniformInt(*p.handle, w.c_str());
            const GLint gh = UniformInt(*p.handle, h.c_str());
            const bool isCollision = gw == CollisionLayerWidth && gh == CollisionLayerHeight;
            const bool isDisplay = gw == width && gh == height;
            EXPECT_TRUE(isCollision || isDisplay) << gw << " x " << gh;
            collision += isCollision && !isDisplay;
            display += isDisplay;
        }
    }
    EXPECT_GT(display, 0);
    if (CollisionCameraFitted && (CollisionLayerWidth != width || CollisionLayerHeight != height))
        EXPECT_GT(collision, 0);
}

TEST_F(StartupTest, SizeUniformsHoldStartSize) {
    ExpectSizeUniforms(LayerWidth, LayerHeight);
}

TEST_F(StartupTest, SelectProgramMakesItCurrent) {
    for (GLuint program : {MrgProgram, CheckerProgram, 0u}) {
        SelectProgram(program);
        EXPECT_EQ(ActiveProgram, program);
        EXPECT_EQ(CurrentProgram(), static_cast<GLint>(program));
    }
}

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
    ExpectSizeUniforms(LayerWidth, LayerHeight);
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
