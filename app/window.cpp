#include "app/window.h"

#include <GL/glew.h>
// glew.h must come before any other GL header.
#include <GL/freeglut.h>

#include <string>

#include "app/app_state.h"
#include "cd/cd_state.h"
#include "model/model_state.h"
#include "render/render_state.h"

void OpenWindow(int* argc, char** argv, const char* title) {
    InitWindowToolkit(argc, argv);
    CreateProgramWindow(title);
}

void InitWindowToolkit(int* argc, char** argv) {
    glutInit(argc, argv);
}

void CreateProgramWindow(const char* title) {
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(WindowWidth, WindowHeight);
    glutInitWindowPosition(0, 0);
    glutCreateWindow(title);
}

void OpenNamedWindow(const char* title) {
    static std::string name;
    name = title;
    int argc = 1;
    char* argv[] = {&name[0], nullptr};
    OpenWindow(&argc, argv, title);
}
