#include "render/gl_debug.h"

#include <GL/glew.h>

#include <cstdio>

// Written only by the callback below, which runs on the thread of the GL call that raised the
// message (the output is synchronous), and read by that thread.
static bool Counting = false;
static int ErrorCount = 0;
static std::vector<std::string> ErrorMessages;
constexpr size_t KeptMessages = 20;

static void GLAPIENTRY TakeGLMessage(GLenum source, GLenum type, GLuint id, GLenum severity,
                                     GLsizei length, const GLchar* message, const void* user) {
    (void)source;
    (void)id;
    (void)severity;
    (void)user;
    if (type != GL_DEBUG_TYPE_ERROR) return;
#ifndef NDEBUG
    std::fprintf(stderr, "GL error: %s\n", message);
#endif
    if (!Counting) return;
    ++ErrorCount;
    if (ErrorMessages.size() < KeptMessages) {
        ErrorMessages.emplace_back(
            message, length >= 0 ? static_cast<size_t>(length) : std::string(message).size());
    }
}

static bool StartDebugOutput() {
    if (!GLEW_KHR_debug || glDebugMessageCallback == nullptr) return false;
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(TakeGLMessage, nullptr);
    return true;
}

void EnableDebugOutput() {
#ifndef NDEBUG
    StartDebugOutput();
#endif
}

bool CountGLErrors() {
    Counting = true;
    ErrorCount = 0;
    ErrorMessages.clear();
    return StartDebugOutput();
}

int CountedGLErrors() {
    return ErrorCount;
}

const std::vector<std::string>& CountedGLErrorMessages() {
    return ErrorMessages;
}
