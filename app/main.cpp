// layercd: image-space collision detection of an elephant against a house, on the GPU.
#include <GL/glew.h>
// glew.h must come before any other GL header.
#include <GL/freeglut.h>

#include <cstdio>
#include <string>

#include "app/app_state.h"
#include "app/data_dirs.h"
#include "app/input.h"
#include "app/startup.h"
#include "app/status_line.h"
#include "app/window.h"
#include "cd/cd_state.h"
#include "model/model_state.h"
#include "render/display.h"
#include "render/render_state.h"

int main(int argc, char** argv) {
    // Every message line reaches a pipe or a file when written, also when a signal stops the
    // program.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    InitWindowToolkit(&argc, argv);
    std::string dataDir;
    if (!TakeDataOption(&argc, argv, &dataDir) || !FindDataDirs(dataDir, BuildSourceRoot)) {
        std::fprintf(stderr, "usage: layercd [GLUT options] [--data DIR]\n");
        return 2;
    }
    // The window is titled with the command the program was started by.
    CreateProgramWindow(argv[0]);
    InitScene();
    glutKeyboardFunc(HandleKey);
    glutMouseFunc(HandleMouseButton);
    glutMotionFunc(HandleMouseDrag);
    glutDisplayFunc(DrawProgramFrame);
    glutReshapeFunc(ReshapeWindow);
    FrameDoneHook = RearmInput;
    StartStatusLine();
    glutMainLoop();
    return 0;
}
