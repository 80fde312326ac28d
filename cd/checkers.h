// Layer checkers: one counted draw of a checking program turns a comparison of layers into a
// yes/no answer on the CPU. Nothing is written: colour and depth writes are off.
#pragma once

#include <GL/glew.h>

// Samples that passed in one draw of obj (a model's points, or QuadObject for the screen
// quad), counted with OcclusionQuery; waits for the GPU.
GLuint CountSamples(int obj);

// True when the two layer slots show contact (or an inside mark) at some pixel.
bool RunChecker(int lyr1, int lyr2);
// True when the house layer lyr1 and the elephant layer lyr2 show the models separated at
// every pixel: the elephant wholly in front (checkAllBefore) or wholly behind the house.
bool RunRejector(bool checkAllBefore, int lyr1, int lyr2);
// True when no house point falls within the elephant's depth span (slots 3 and 5).
bool RunFrontBack();
