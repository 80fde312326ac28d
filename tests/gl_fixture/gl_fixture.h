// A real GL context for tests: one hidden-from-nobody freeglut window of the program's size,
// created once per test process, with the context current on the calling thread.
#pragma once

#include <GL/glew.h>

#include <string>

// Makes the window's context an OpenGL 3.3 core, forward-compatible one (call before
// OpenTestWindow; RunGLTests then fails unless it got one).
void RequestCoreContext();

// Creates the window (title "layercd-test") once; later calls do nothing.
void OpenTestWindow();

// The RGBA float texels of level 0 of a 2-D texture (out holds 4 floats per texel).
void ReadTextureFloats(GLuint texture, float* out);

// A GoogleTest main: opens the window, runs setUp (when given) once, then every test. Fails at
// once when GALLIUM_DRIVER names a driver that the context does not run on.
int RunGLTests(int argc, char** argv, void (*setUp)() = nullptr);
