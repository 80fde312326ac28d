// Reading the displayed frame back from the window's framebuffer as an RGB image.
#pragma once

#include <GL/glew.h>

#include <vector>

// width x height pixels of colour buffer `buffer` (GL_BACK or GL_FRONT) of framebuffer 0,
// 3 bytes each, rows from top to bottom as image files store them.
std::vector<unsigned char> ReadWindowPixels(GLenum buffer, int width, int height);
