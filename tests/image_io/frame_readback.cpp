/*
 * Copies the window's pixels into memory and reverses their row order, leaving framebuffer 0 bound
 * for reading.
 */
#include "frame_readback.h"

std::vector<unsigned char> ReadWindowPixels(GLenum buffer, int width, int height) {
    std::vector<unsigned char> bottomUp(static_cast<size_t>(3) * width * height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(buffer);
    // Rows must be packed tightly: the default alignment of 4 would pad a 7 pixel row from 21 to
    // 24 bytes, past the buffer's end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL rows start at the bottom of the window.
    std::vector<unsigned char> topDown(bottomUp.size());
    const size_t row = static_cast<size_t>(3) * width;
    for (int y = 0; y < height; ++y) {
        const unsigned char* from = bottomUp.data() + row * (height - 1 - y);
        std::copy(from, from + row, topDown.data() + row * y);
    }
    return topDown;
}
