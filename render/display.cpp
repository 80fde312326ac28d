#include "render/display.h"

#include <GL/glew.h>
// After GLEW, which must precede every other GL header.
#include <GL/freeglut.h>

#include "render/binding.h"
#include "render/pass.h"
#include "render/programs.h"
#include "render/render_state.h"
#include "render/targets.h"

#define ATT(k) (GL_COLOR_ATTACHMENT0 + (k))

// The passes of one frame, in the order they run. Each model splats into three layers:
// visibility (front depth, red/green only), accumulation (weighted sums) and normalisation
// (sums divided in place, after a barrier).
// clang-format off
//                                 program            target        draw buffers        clear  clear depth   depth         depth  mask    blend     clamp  barrier
//                                                                                      colour               test          write
static const PassState HHClear   = {&HHVisProgram,    TargetScene,  {ATT(0), ATT(1), ATT(2)}, true, 1.0f,  DepthOff,     true,  "rgba", BlendOff, true,  false};
static const PassState HHVis     = {&HHVisProgram,    TargetScene,  {ATT(0)},         false, NoDepthClear, DepthNearest, true,  "rg",   BlendOff, true,  false};
static const PassState HHBlend   = {&HHBlndProgram,   TargetScene,  {ATT(1), ATT(2)}, true,  1.0f,         DepthOff,     true,  "rgba", BlendAdd, false, false};
static const PassState HHNorm    = {&HHNrmProgram,    TargetScene,  {ATT(1), ATT(2)}, false, NoDepthClear, DepthOff,     true,  "rgba", BlendOff, false, true};
static const PassState ElephClear= {&ElephVisProgram, TargetScene,  {ATT(3), ATT(4), ATT(5)}, true, 1.0f,  DepthOff,     true,  "rgba", BlendOff, true,  false};
static const PassState ElephVis  = {&ElephVisProgram, TargetScene,  {ATT(3)},         false, NoDepthClear, DepthNearest, true,  "rg",   BlendOff, true,  false};
static const PassState ElephBlend= {&ElephBlndProgram,TargetScene,  {ATT(4), ATT(5)}, true,  1.0f,         DepthOff,     true,  "rgba", BlendAdd, false, false};
static const PassState ElephNorm = {&ElephNrmProgram, TargetScene,  {ATT(4), ATT(5)}, false, NoDepthClear, DepthOff,     true,  "rgba", BlendOff, false, true};
static const PassState Merge     = {&MrgProgram,      TargetWindow, {},               false, NoDepthClear, DepthOff,     true,  "rgba", BlendOff, false, false};
// clang-format on

void DisplayFrame() {
    glutKeyboardFunc(nullptr);

    ApplyPass(HHClear);
    ApplyPass(HHVis);
    DrawObject(HHObject);
    ApplyPass(HHBlend);
    SetUniformInt("Lyr", 0);
    DrawObject(HHObject);
    ApplyPass(HHNorm);
    SetUniformInt("DptTex", 1);
    SetUniformInt("ClrTex", 2);
    DrawScreenQuad();

    ApplyPass(ElephClear);
    ApplyPass(ElephVis);
    DrawObject(ElephObject);
    ApplyPass(ElephBlend);
    SetUniformInt("Lyr", 3);
    DrawObject(ElephObject);
    ApplyPass(ElephNorm);
    SetUniformInt("Occ", Collided ? 1 : 0);
    SetUniformInt("DptTex", 4);
    SetUniformInt("NormalTex", 5);
    DrawScreenQuad();
    glFinish();

    ApplyPass(Merge);
    SetUniformInt("Occ", Collided ? 1 : 0);
    SetUniformInt("Dpt1Tex", 1);
    SetUniformInt("Clr1Tex", 2);
    SetUniformInt("Dpt2Tex", 4);
    SetUniformInt("Clr2Tex", 5);
    DrawScreenQuad();
    glFinish();
    glutSwapBuffers();
    SetColorClamping(GL_TRUE);
    SelectProgram(0);
    if (FrameDoneHook != nullptr) FrameDoneHook();
}
