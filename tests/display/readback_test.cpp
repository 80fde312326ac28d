// Reading back through a framebuffer: float layers come back exactly as stored (negative,
// above one, fractional), 8-bit ones byte for byte, a layer of an array texture as that layer,
// rows from the bottom, at widths whose rows are no multiple of 4 bytes in a tightly packed
// format, and the bindings the reader found are left as they were.
#include "render/readback.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int Width = 37;  // odd: RGB rows of 111 bytes, so packing must be right
constexpr int Height = 5;

struct Texture {
    GLuint name = 0;
    explicit Texture(GLenum target) {
        glGenTextures(1, &name);
        glBindTexture(target, name);
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    ~Texture() { glDeleteTextures(1, &name); }
};

std::vector<float> FloatPattern(float offset) {
    std::vector<float> texels(4 * Width * Height);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = offset + 0.37f * i - 40.0f;
    return texels;
}

std::vector<unsigned char> BytePattern(int offset) {
    std::vector<unsigned char> texels(4 * Width * Height);
    for (size_t i = 0; i < texels.size(); ++i) {
        texels[i] = static_cast<unsigned char>(offset + 53 * i);
    }
    return texels;
}

TEST(Readback, FloatTextureComesBackAsStored) {
    const Texture texture(GL_TEXTURE_2D);
    const std::vector<float> stored = FloatPattern(0.0f);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, Width, Height, 0, GL_RGBA, GL_FLOAT, stored.data());
    GLuint other = 0;
    glGenFramebuffers(1, &other);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, other);
    EXPECT_TRUE(ReadTextureFloat(texture.name, Width, Height) == stored);
    GLint bound = -1;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(other));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &other);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(Readback, ByteTextureComesBackByteForByte) {
    const Texture texture(GL_TEXTURE_2D);
    const std::vector<unsigned char> stored = BytePattern(0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Width, Height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 stored.data());
    EXPECT_TRUE(ReadTextureRgba8(texture.name, Width, Height) == stored);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(Readback, ArrayTextureLayersComeBackEachAsItself) {
    const Texture floats(GL_TEXTURE_2D_ARRAY);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA32F, Width, Height, 3, 0, GL_RGBA, GL_FLOAT,
                 nullptr);
    for (int layer = 0; layer < 3; ++layer) {
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, Width, Height, 1, GL_RGBA, GL_FLOAT,
                        FloatPattern(100.0f * layer).data());
    }
    const Texture bytes(GL_TEXTURE_2D_ARRAY);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, Width, Height, 3, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    for (int layer = 0; layer < 3; ++layer) {
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, Width, Height, 1, GL_RGBA,
                        GL_UNSIGNED_BYTE, BytePattern(7 * layer).data());
    }
    for (int layer = 0; layer < 3; ++layer) {
        SCOPED_TRACE(layer);
        EXPECT_TRUE(ReadTextureFloat(floats.name, Width, Height, layer) ==
                    FloatPattern(100.0f * layer));
        EXPECT_TRUE(ReadTextureRgba8(bytes.name, Width, Height, layer) == BytePattern(7 * layer));
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The window's pixels come back top row first, 3 bytes each: a cleared band at the bottom of
// the window is the last rows of the picture.
TEST(Readback, WindowRowsComeBackFromTheTop) {
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, Width, 2);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    const std::vector<unsigned char> rgb = ReadWindowPixels(GL_BACK, Width, Height);
    ASSERT_EQ(rgb.size(), static_cast<size_t>(3 * Width * Height));
    for (int y = 0; y < Height; ++y) {
        const bool red = y >= Height - 2;
        for (int x = 0; x < Width; ++x) {
            const unsigned char* p = &rgb[3 * (y * Width + x)];
            ASSERT_EQ(p[0], red ? 255 : 0) << x << ", " << y;
            ASSERT_EQ(p[1], 0) << x << ", " << y;
            ASSERT_EQ(p[2], red ? 0 : 255) << x << ", " << y;
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
