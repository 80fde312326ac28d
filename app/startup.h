// Start-up of the program: the order in which every GL object and model is created, and the
// reshape callback.
#pragma once

// Runs once after the window and its GL context exist. Exits with status 1 when the context
// lacks OpenGL 3.0.
void InitScene();

// Stores the new size and sets the viewport; render targets and size uniforms keep theirs.
void ReshapeWindow(int width, int height);

// "major.minor" of the current context as numbers; false when GL_VERSION cannot be read.
bool ReadGLVersion(int* major, int* minor);
