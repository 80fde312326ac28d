// Pixels read back from the GL the one way that OpenGL ES 3.0 guarantees as well as desktop GL:
// glReadPixels of GL_RGBA from the bound read framebuffer, as GL_UNSIGNED_BYTE from 8-bit
// colour buffers and as GL_FLOAT from float ones (EXT_color_buffer_float). Textures are read
// by attaching them to a framebuffer of the reader's own. Every function restores the read
// framebuffer binding it found.
#pragma once

#include <GL/glew.h>

#include <vector>

// width x height pixels of colour buffer `buffer` (GL_BACK or GL_FRONT) of the window's
// framebuffer, 3 bytes each (RGB: the alpha read back is dropped), rows from top to bottom as
// image files store them.
std::vector<unsigned char> ReadWindowPixels(GLenum buffer, int width, int height);

// The RGBA texels of level 0 of a float colour texture of width x height (of array layer
// `layer` for a 2-D array texture), 4 floats each, rows from the bottom. Values come back as
// stored, never clamped.
std::vector<float> ReadTextureFloat(GLuint texture, int width, int height, int layer = -1);

// The same for an 8-bit normalised texture (GL_RGBA8): 4 bytes per texel.
std::vector<unsigned char> ReadTextureRgba8(GLuint texture, int width, int height, int layer = -1);
