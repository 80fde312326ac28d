#include "render/gl_debug.h"

#include <GL/glew.h>

#include <cstdio>

#ifndef NDEBUG
static void GLAPIENTRY PrintGLError(GLenum source, GLenum type, GLuint id, GLenum severity,
                                    GLsizei length, const GLchar* message, const void* user) {
    (void)source;
    (void)id;
    (void)severity;
    (void)length;
    (void)user;
    if (type == GL_DEBUG_TYPE_ERROR) std::fprintf(stderr, "GL error: %s\n", message);
}
#endif

void EnableDebugOutput() {
#ifndef NDEBUG
    if (!GLEW_KHR_debug || glDebugMessageCallback == nullptr) return;
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(PrintGLError, nullptr);
#endif
}
