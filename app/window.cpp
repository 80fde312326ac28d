#include "app/window.h"

#include <GL/glew.h>
// glew.h must come before any other GL header.
#include <GL/freeglut.h>
#include <unistd.h>

#include <string>

#include "app/app_state.h"
#include "app/startup.h"
#include "cd/cd_state.h"
#include "model/model_state.h"
#include "render/render_state.h"

bool WindowCompatibilityContext = false;

void OpenWindow(int* argc, char** argv, const char* title) {
    InitWindowToolkit(argc, argv);
    CreateProgramWindow(title);
}

void InitWindowToolkit(int* argc, char** argv) {
    glutInit(argc, argv);
}

void CreateProgramWindow(const char* title) {
    // The one code path the program has is the subset OpenGL 3.3 core shares with ES 3.0, so
    // it asks for exactly that: what a full context alone would offer then raises errors here
    // rather than on the platforms that have only core profiles.
    if (!WindowCompatibilityContext) {
        glutInitContextVersion(3, 3);
        glutInitContextProfile(GLUT_CORE_PROFILE);
        glutInitContextFlags(GLUT_FORWARD_COMPATIBLE);
    }
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(WindowWidth, WindowHeight);
    glutInitWindowPosition(0, 0);
    glutCreateWindow(title);
    PresentFrame = glutSwapBuffers;
}

void OpenNamedWindow(const char* title) {
    static std::string name;
    name = title;
    int argc = 1;
    char* argv[] = {&name[0], nullptr};
    OpenWindow(&argc, argv, title);
}

static void DrawNothing() {}

bool ResizeWindow(int width, int height) {
    glutDisplayFunc(DrawNothing);  // GLUT refuses to run events without one
    glutReshapeFunc(ReshapeWindow);
    glutReshapeWindow(width, height);
    for (int i = 0; i < 400 && (WindowWidth != width || WindowHeight != height); ++i) {
        glutMainLoopEvent();
        if (WindowWidth != width || WindowHeight != height) usleep(5000);
    }
    return WindowWidth == width && WindowHeight == height;
}
