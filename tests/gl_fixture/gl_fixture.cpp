#include "gl_fixture.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

static bool CoreContextAsked = false;

void RequestCoreContext() {
    CoreContextAsked = true;
}

void OpenTestWindow() {
    static bool open = false;
    if (open) return;
    int argc = 1;
    char title[] = "layercd-test";
    char* argv[] = {title, nullptr};
    glutInit(&argc, argv);
    if (CoreContextAsked) {
        glutInitContextVersion(3, 3);
        glutInitContextProfile(GLUT_CORE_PROFILE);
        glutInitContextFlags(GLUT_FORWARD_COMPATIBLE);
    }
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(1024, 1024);
    glutInitWindowPosition(0, 0);
    glutCreateWindow(title);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    // Tests that do not run InitScene still need the entry points beyond GL 1.1.
    glewExperimental = GL_TRUE;
    glewInit();
    open = true;
}

void ReadTextureFloats(GLuint texture, float* out) {
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, out);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

int RunGLTests(int argc, char** argv, void (*setUp)()) {
    ::testing::InitGoogleTest(&argc, argv);
    OpenTestWindow();
    // A run on the driver that GALLIUM_DRIVER names must not pass on another one.
    const char* driver = std::getenv("GALLIUM_DRIVER");
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (driver != nullptr && *driver != '\0' &&
        (renderer == nullptr || std::strstr(renderer, driver) == nullptr)) {
        std::fprintf(stderr, "GALLIUM_DRIVER=%s, but the context runs on %s\n", driver,
                     renderer != nullptr ? renderer : "no renderer");
        return 1;
    }
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    if (CoreContextAsked && (profile & GL_CONTEXT_CORE_PROFILE_BIT) == 0) {
        std::fprintf(stderr, "a core profile was asked for, but the context is not one\n");
        return 1;
    }
    if (setUp != nullptr) setUp();
    return RUN_ALL_TESTS();
}
