// A real GL context for tests: one hidden-from-nobody freeglut window of the program's size,
// created once per test process, with the context current on the calling thread. The context
// is an OpenGL 3.3 core, forward-compatible one, as the program's, unless a test opts out.
#pragma once

#include <GL/glew.h>

#include <string>

// Makes the window's context a full (compatibility) one instead, for a test that compares
// with a drawing only such a context makes. Call before OpenTestWindow.
void RequestCompatibilityContext();

// Creates the window (title "layercd-test") once; later calls do nothing.
void OpenTestWindow();

// The Mesa driver the context runs on: the first word of GL_RENDERER ("llvmpipe", "softpipe",
// "zink"), empty without a context.
std::string RendererDriver();

// A GoogleTest main: opens the window, runs setUp (when given) once, then every test. Fails at
// once when GALLIUM_DRIVER names a driver that the context does not run on, or when the
// context is not the core profile asked for.
int RunGLTests(int argc, char** argv, void (*setUp)() = nullptr);
