#include "render/readback.h"

#include <algorithm>


std::vector<unsigned char> ReadWindowPixels(GLenum buffer, int width, int height) {
    std::vector<unsigned char> rgba(static_cast<size_t>(4) * width * height);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    // GL rows start at the bottom of the window.
    std::vector<unsigned char> topDown(static_cast<size_t>(3) * width * height);
    for (int y = 0; y < height; ++y) {
        const unsigned char* from = rgba.data() + static_cast<size_t>(4) * width * (height - 1 - y);
        unsigned char* to = topDown.data() + static_cast<size_t>(3) * width * y;
        for (int x = 0; x < width; ++x) std::copy(from + 4 * x, from + 4 * x + 3, to + 3 * x);
    }
    return topDown;
}

// Reads width x height RGBA pixels of `type` from level 0 (or array layer `layer`) of texture
// into out, through a framebuffer made for the read.
static void ReadTexture(GLuint texture, int width, int height, int layer, GLenum type, void* out) {
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    if (layer < 0) {
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture,
                               0);
    } else {
        glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture, 0, layer);
    }
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Nothing turns on the read clamp (ES has none), so a float layer comes back as stored.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, type, out);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &fbo);
}

std::vector<float> ReadTextureFloat(GLuint texture, int width, int height, int layer) {
    std::vector<float> texels(static_cast<size_t>(4) * width * height);
    ReadTexture(texture, width, height, layer, GL_FLOAT, texels.data());
    return texels;
}

std::vector<unsigned char> ReadTextureRgba8(GLuint texture, int width, int height, int layer) {
    std::vector<unsigned char> texels(static_cast<size_t>(4) * width * height);
    ReadTexture(texture, width, height, layer, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}
