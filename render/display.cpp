#include "render/display.h"

#include <GL/glew.h>

#include "model/model_state.h"
#include "render/binding.h"
#include "render/house_lod.h"
#include "render/pass.h"
#include "render/programs.h"
#include "render/render_state.h"
#include "render/targets.h"

// The passes of one frame, in the order they run. Each model splats into three layers at the
// layer size: visibility (front depth, red/green only), accumulation (weighted sums) and
// normalisation (sums divided; the elephant's in place, the house's into its kept layers of
// HouseFbo, which the collision passes never touch); the merge scales the result to the
// window.
// clang-format off
//                                 program            target        draw buffers        clear  clear depth   depth         depth  mask    blend  own read
//                                                                                      colour               test          write
static const PassState HHClear   = {&HHVisProgram,    TargetScene,  {ColorAttachment(0), ColorAttachment(1), ColorAttachment(2)}, true, 1.0f,  DepthOff,     true,  "rgba", BlendOff,  OwnReadNone};
static const PassState HHVis     = {&HHVisProgram,    TargetScene,  {ColorAttachment(0)},         false, NoDepthClear, DepthNearest, true,  "rg",   BlendOff,  OwnReadNone};
static const PassState HHBlend   = {&HHBlndProgram,   TargetScene,  {ColorAttachment(1), ColorAttachment(2)}, true,  1.0f,         DepthOff,     true,  "rgba", BlendAdd, OwnReadNone};
static const PassState HHNorm    = {&HHNrmProgram,    TargetHouse,  {ColorAttachment(0), ColorAttachment(1)}, false, NoDepthClear, DepthOff,     true,  "rgba", BlendOff, OwnReadNone};
static const PassState ElephClear= {&ElephVisProgram, TargetScene,  {ColorAttachment(3), ColorAttachment(4), ColorAttachment(5)}, true, 1.0f,  DepthOff,     true,  "rgba", BlendOff,  OwnReadNone};
static const PassState ElephVis  = {&ElephVisProgram, TargetScene,  {ColorAttachment(3)},         false, NoDepthClear, DepthNearest, true,  "rg",   BlendOff,  OwnReadNone};
static const PassState ElephBlend= {&ElephBlndProgram,TargetScene,  {ColorAttachment(4), ColorAttachment(5)}, true,  1.0f,         DepthOff,     true,  "rgba", BlendAdd, OwnReadNone};
static const PassState ElephNorm = {&ElephNrmProgram, TargetScene,  {ColorAttachment(4), ColorAttachment(5)}, false, NoDepthClear, DepthOff,     true,  "rgba", BlendOff, OwnReadSameTexel};
static const PassState Merge     = {&MrgProgram,      TargetWindow, {},               false, NoDepthClear, DepthOff,     true,  "rgba", BlendOff, OwnReadNone};
// clang-format on

static void HouseFrontStep() {
    ApplyPass(HHClear);
    ApplyPass(HHVis);
    DrawObject(HHObject);
}

static void HouseBlendStep() {
    ApplyPass(HHBlend);
    SetUniformInt("Lyr", 0);
    DrawObject(HHObject);
}

static void HouseNormaliseStep() {
    ApplyPass(HHNorm);
    SetUniformInt("DptTex", 1);
    SetUniformInt("ClrTex", 2);
    DrawScreenQuad();
}

static void ElephFrontStep() {
    ApplyPass(ElephClear);
    ApplyPass(ElephVis);
    DrawObject(ElephObject);
}

static void ElephBlendStep() {
    ApplyPass(ElephBlend);
    SetUniformInt("Lyr", 3);
    DrawObject(ElephObject);
}

static void ElephNormaliseStep() {
    ApplyPass(ElephNorm);
    SetUniformInt("Occ", Collided ? 1 : 0);
    SetUniformInt("DptTex", LayerUnit(ElephNorm, 4));
    SetUniformInt("NormalTex", LayerUnit(ElephNorm, 5));
    DrawScreenQuad();
}

// The layers are read by the window pixel's place in the window, so the picture fills the
// window at any size.
static void MergeStep() {
    ApplyPass(Merge);
    SetUniformInt("Occ", Collided ? 1 : 0);
    SetUniformInt("Dpt1Tex", HouseUnit);
    SetUniformInt("Clr1Tex", HouseUnit + 1);
    SetUniformInt("Dpt2Tex", 4);
    SetUniformInt("Clr2Tex", 5);
    SetUniformInt("WindowWidth", WindowWidth);
    SetUniformInt("WindowHeight", WindowHeight);
    DrawScreenQuad();
}

const DisplayStep DisplaySteps[DisplayStepCount] = {
    {"house front", HouseFrontStep, true},
    {"house blend", HouseBlendStep, true},
    {"house normalise", HouseNormaliseStep, true},
    {"elephant front", ElephFrontStep, false},
    {"elephant blend", ElephBlendStep, false},
    {"elephant normalise", ElephNormaliseStep, false},
    {"merge", MergeStep, false},
};

// HHUploadCount when the kept house layers were drawn.
static unsigned KeptHouseUploads = 0;

void DisplayFrame() {
    if (!HouseCacheOn || KeptHouseUploads != HHUploadCount || HouseLodAnchorMoved()) {
        HouseLayersKept = false;
    }
    const bool drawHouse = !HouseLayersKept;
    for (const DisplayStep& step : DisplaySteps) {
        if (drawHouse || !step.drawsHouse) step.run();
    }
    if (drawHouse) {
        HouseLayersKept = true;
        KeptHouseUploads = HHUploadCount;
    }
    if (OverlayHook != nullptr) OverlayHook();
    if (PresentFrame != nullptr) PresentFrame();
    SelectProgram(0);
    if (FrameDoneHook != nullptr) FrameDoneHook();
}
