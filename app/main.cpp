// layercd: image-space collision detection of an elephant against a house, on the GPU.
#include <GL/glew.h>
// glew.h must come before any other GL header.
#include <GL/freeglut.h>

#include "app/app_state.h"
#include "cd/cd_state.h"
#include "model/model_state.h"
#include "render/render_state.h"
#include "app/input.h"
#include "app/startup.h"
#include "app/window.h"
#include "render/display.h"

int main(int argc, char** argv) {
    // The window is titled with the command the program was started by.
    OpenWindow(&argc, argv, argv[0]);
    InitScene();
    glutKeyboardFunc(HandleKey);
    glutMouseFunc(HandleMouseButton);
    glutMotionFunc(HandleMouseDrag);
    glutDisplayFunc(DisplayFrame);
    glutReshapeFunc(ReshapeWindow);
    FrameDoneHook = RearmInput;
    glutMainLoop();
    return 0;
}
