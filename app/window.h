// The program's window: RGBA, double-buffered, with depth, WindowWidth x WindowHeight at the
// top left of the screen, its GL context current. Tools, benchmarks and tests open the same.
#pragma once

// The context the window asks for: OpenGL 3.3 core (the program's one code path), or with
// this set before the window opens a compatibility context, for tests that check the program
// runs there too.
extern bool WindowCompatibilityContext;

// glutInit with the given arguments, then the window titled title.
void OpenWindow(int* argc, char** argv, const char* title);

// The two halves of OpenWindow, for a caller that reads its own options from what glutInit
// leaves of the arguments.
void InitWindowToolkit(int* argc, char** argv);
void CreateProgramWindow(const char* title);

// The same for callers without a command line of their own: title is also the argument.
void OpenNamedWindow(const char* title);

// For tools and tests: asks the window system for a new size and runs GLUT's events until the
// reshape callback (ReshapeWindow, registered here) has taken it. Registers a display
// callback that draws nothing: the caller draws. False when the size did not arrive.
bool ResizeWindow(int width, int height);
