// layercd: image-space collision detection of an elephant against a house, on the GPU.
#include <GL/glew.h>
#include <GL/freeglut.h>

#include "app/globals.h"
#include "app/input.h"
#include "app/startup.h"
#include "render/display.h"

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(WindowWidth, WindowHeight);
    glutInitWindowPosition(0, 0);
    glutCreateWindow(argv[0]);
    InitScene();
    glutKeyboardFunc(HandleKey);
    glutMouseFunc(HandleMouseButton);
    glutMotionFunc(HandleMouseDrag);
    glutDisplayFunc(DisplayFrame);
    glutReshapeFunc(ReshapeWindow);
    glutMainLoop();
    return 0;
}
