// The freeglut calls the program makes, over Emscripten's GLUT. The context comes from the
// link settings (WebGL 2 only), so the version, profile and flags ask for nothing more there;
// the page's events arrive from the browser's own loop, so there is no event to pump by hand.
#pragma once

#include <GL/glut.h>

#define GLUT_CORE_PROFILE 0x0001
#define GLUT_FORWARD_COMPATIBLE 0x0002

inline void glutInitContextVersion(int, int) {}
inline void glutInitContextProfile(int) {}
inline void glutInitContextFlags(int) {}
inline void glutMainLoopEvent() {}
