// ApplyPass keeps every read of a layer well defined: while a pass draws, only its draw buffers
// are attached (at the layer size, whatever the window), and a pass that reads its own draw
// buffers reads exact copies of them unless a texture barrier may order the read.
#include "render/pass.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/startup.h"
#include "gl_fixture.h"
#include "render/programs.h"
#include "render/readback.h"
#include "render/render_state.h"

namespace {


GLuint AttachedTexture(int k) {
    GLint name = -1;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, ColorAttachment(k),
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    return static_cast<GLuint>(name);
}

PassState Row(GLenum first, GLenum second, PassOwnRead ownRead) {
    return {&HHNrmProgram, TargetScene, {first, second}, false,  NoDepthClear,
            DepthOff,      true,        "rgba",          BlendOff, ownRead};
}

TEST(ApplyPass, AttachesOnlyTheDrawBuffersAtTheLayerSize) {
    ReshapeWindow(640, 480);
    ApplyPass(Row(ColorAttachment(1), ColorAttachment(4), OwnReadNone));
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Entry i of the list is attachment i (ES accepts no other order); nothing else stays
    // attached, so no layer the pass reads is part of its framebuffer.
    for (int i = 0; i < 8; ++i) {
        const GLuint expected = i == 0 ? SceneTextures[1] : (i == 1 ? SceneTextures[4] : 0u);
        EXPECT_EQ(AttachedTexture(i), expected) << "attachment " << i;
    }
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    ReshapeWindow(1024, 1024);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(viewport[2], LayerWidth);
    EXPECT_EQ(viewport[3], LayerHeight);
}

// Values no colour clamping or conversion may touch: negative, above one, fractional.
std::vector<float> Pattern(float offset) {
    std::vector<float> texels(static_cast<size_t>(4) * LayerWidth * LayerHeight);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = offset + 0.37f * (i % 4099) - 500.0f;
    return texels;
}

void Fill(int k, const std::vector<float>& texels) {
    glActiveTexture(GL_TEXTURE0 + k);  // unit k holds layer k
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, LayerWidth, LayerHeight, GL_RGBA, GL_FLOAT,
                    texels.data());
}

std::vector<float> Read(GLuint texture) {
    return ReadTextureFloat(texture, LayerWidth, LayerHeight);
}

struct OwnReadCase {
    const char* name;
    PassOwnRead ownRead;
    bool barrier;  // TextureBarrierOffered for the case
    bool copies;   // the pass must read copies
};

class OwnRead : public ::testing::TestWithParam<OwnReadCase> {};

TEST_P(OwnRead, ComesFromExactCopiesUnlessABarrierOrdersIt) {
    const OwnReadCase& c = GetParam();
    // New values in every case, so that a copy left by an earlier case cannot pass for one.
    static float run = 0.0f;
    run += 1.0f;
    const std::vector<float> four = Pattern(run);
    const std::vector<float> five = Pattern(1000.0f + run);
    Fill(4, four);
    Fill(5, five);
    const std::vector<float> before[2] = {Read(CopyTextures[0]), Read(CopyTextures[1])};
    const bool offered = TextureBarrierOffered;
    TextureBarrierOffered = c.barrier;
    const PassState row = Row(ColorAttachment(4), ColorAttachment(5), c.ownRead);
    ApplyPass(row);
    const int units[3] = {LayerUnit(row, 4), LayerUnit(row, 5), LayerUnit(row, 2)};
    TextureBarrierOffered = offered;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    SelectProgram(0);

    EXPECT_EQ(units[0], c.copies ? CopyUnit : 4);
    EXPECT_EQ(units[1], c.copies ? CopyUnit + 1 : 5);
    EXPECT_EQ(units[2], 2) << "a layer the pass does not draw into is read where it is";
    if (c.copies) {
        EXPECT_TRUE(Read(CopyTextures[0]) == four);
        EXPECT_TRUE(Read(CopyTextures[1]) == five);
    } else {
        EXPECT_TRUE(Read(CopyTextures[0]) == before[0]) << "no copy is made";
        EXPECT_TRUE(Read(CopyTextures[1]) == before[1]);
    }
}

const OwnReadCase OwnReadCases[] = {
    {"same_texel_with_barrier", OwnReadSameTexel, true, false},
    {"same_texel_without_barrier", OwnReadSameTexel, false, true},
    {"shared_with_barrier", OwnReadShared, true, true},
    {"none_without_barrier", OwnReadNone, false, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, OwnRead, ::testing::ValuesIn(OwnReadCases),
                         [](const ::testing::TestParamInfo<OwnReadCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
