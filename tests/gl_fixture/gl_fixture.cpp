#include "gl_fixture.h"

#include <GL/glew.h>
// glew.h must come before any other GL header.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "app/window.h"

void RequestCompatibilityContext() {
    WindowCompatibilityContext = true;
}

void OpenTestWindow() {
    static bool open = false;
    if (open) return;
    // The program's own window, at the program's start size.
    OpenNamedWindow("layercd-test");
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    // Tests that do not run InitScene still need the entry points beyond GL 1.1.
    glewExperimental = GL_TRUE;
    glewInit();
    // GLEW's experimental loader probes with calls a core context refuses.
    while (glGetError() != GL_NO_ERROR) {
    }
    open = true;
}

std::string RendererDriver() {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer == nullptr) return "";
    const std::string text = renderer;
    return text.substr(0, text.find(' '));
}

int RunGLTests(int argc, char** argv, void (*setUp)()) {
    ::testing::InitGoogleTest(&argc, argv);
    OpenTestWindow();
    // A run on the driver that GALLIUM_DRIVER names must not pass on another one. zink names
    // the driver beneath it in brackets ("zink (llvmpipe ...)"), so only the first word counts.
    const char* driver = std::getenv("GALLIUM_DRIVER");
    const std::string running = RendererDriver();
    if (driver != nullptr && *driver != '\0' && running != driver) {
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        std::fprintf(stderr, "GALLIUM_DRIVER=%s, but the context runs on %s\n", driver,
                     renderer != nullptr ? renderer : "no renderer");
        return 1;
    }
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    if (!WindowCompatibilityContext && (profile & GL_CONTEXT_CORE_PROFILE_BIT) == 0) {
        std::fprintf(stderr, "a core profile was asked for, but the context is not one\n");
        return 1;
    }
    if (setUp != nullptr) setUp();
    return RUN_ALL_TESTS();
}
