#include "cd/capture.h"

#include "cd/cd_state.h"
#include "cd/checkers.h"
#include "cd/timer.h"
#include "model/models.h"
#include "render/binding.h"
#include "render/pass.h"
#include "render/programs.h"
#include "render/render_state.h"


// Pass 1 keeps the wanted surface by the depth test (nearest: cleared to 1 with GL_LEQUAL;
// farthest: cleared to 0 with GL_GEQUAL); red and green name it for pass 2. Pass 2 sums the
// splats that belong to that surface; pass 3 turns the sums into the finished layer in its
// slot (the row's draw buffer is replaced by the slot).
// clang-format off
//                                      program                  target           buffers   clear clear depth   depth          depth  mask    blend  own read
//                                                                                          colour              test           write
static const PassState VisNearest    = {&VisFrontProgram,        TargetCollision, {ColorAttachment(0)}, true, 1.0f,         DepthNearest,  true,  "rg",   BlendOff, OwnReadNone};
static const PassState VisFarthest   = {&VisFrontProgram,        TargetCollision, {ColorAttachment(0)}, true, 0.0f,         DepthFarthest, true,  "rg",   BlendOff, OwnReadNone};
static const PassState Accumulate    = {&BlenderFrontProgram,    TargetCollision, {ColorAttachment(1)}, true, NoDepthClear, DepthOff,      false, "rgb",  BlendAdd, OwnReadNone};
static const PassState Normalize     = {&NormalizerFrontProgram, TargetCollision, {ColorAttachment(2)}, true, NoDepthClear, DepthOff,      true,  "rgba", BlendOff, OwnReadNone};
static const PassState FacesNearest  = {&VisMeshProgram,         TargetCollision, {ColorAttachment(5)}, true, 1.0f,         DepthNearest,  true,  "rgba", BlendOff, OwnReadNone};
static const PassState FacesFarthest = {&VisMeshProgram,         TargetCollision, {ColorAttachment(3)}, true, 0.0f,         DepthFarthest, true,  "rgba", BlendOff, OwnReadNone};
// The house's two surfaces at once: its extremes by blending into slot 0 (cleared by hand to
// what blending with the least and largest value needs), then their sums into slots 2 and 4,
// with the front-back test into the checks' target (attachment 7). The checker finishes the
// sums into layers as it reads them (FinishedLayer): one pass fewer.
static const PassState HouseVis      = {&HouseVisProgram,        TargetCollision, {ColorAttachment(0)},                 false, NoDepthClear, DepthOff, false, "rgba", BlendMinMax, OwnReadNone};
static const PassState HouseBlend    = {&HouseBlendProgram,      TargetCollision, {ColorAttachment(2), ColorAttachment(4), ColorAttachment(7)}, true,  NoDepthClear, DepthOff, false, "rgba", BlendAdd, OwnReadNone};
// clang-format on

// Slot 0 before the extremes are blended in: no depth yet on either side.
constexpr float HouseNoDepth = 1e30f;

// The elephant's layer from its faces: exact depth and outline in one pass, where splats would
// stray from the surface by up to their radius. The fitted camera keeps these layers, so the
// cost of drawing every face is paid once per frame.
static int CaptureFaces(const PassState& pass, const char* word) {
    ApplyPass(pass);
    StartTimer();
    BindCollisionModel(ElephObject);
    glDrawElements(GL_TRIANGLES, 3 * ElephFaceCount, GL_UNSIGNED_INT, nullptr);
    if (SyncTiming) glFinish();
    const double t = ElapsedMs();
    if (LogEnabled && SyncTiming) {
        // The line keeps its three pass times; the faces need no second or third pass.
        TimeLog << word << ElephObject << ": " << t << " 0 0 sum=" << t << "\n";
    }
    return 1;
}

// One row of the capture table: which surface of which model goes to which slot.
struct CaptureSetup {
    const PassState& visibility;
    int front;         // "front": 1 for the front capture, 0 for the back capture
    GLenum layerSlot;  // draw buffer of the normalisation pass
    const char* word;  // start of the log line
};

static int CaptureLayer(int obj, const CaptureSetup& setup) {
    ApplyPass(setup.visibility);
    SetUniformInt("obj", obj);
    const double t1 = TimedDraw(obj);

    ApplyPass(Accumulate);
    SetUniformInt("obj", obj);
    SetUniformInt("Obj", obj);
    SetUniformInt("front", setup.front);
    SetUniformInt("FrontLyr", 0);
    const double t2 = TimedDraw(obj);

    ApplyPass(WithDrawBuffer(Normalize, setup.layerSlot));
    SetUniformInt("Lyr", 1);
    const double t3 = TimedDraw(QuadObject);

    if (LogEnabled && SyncTiming) {
        TimeLog << setup.word << obj << ": " << t1 << " " << t2 << " " << t3 << " "
                << "sum=" << t1 + t2 + t3 << "\n";
    }
    return 3;
}

int CaptureElephFront() {
    if (CollisionCameraFitted) return CaptureFaces(FacesFarthest, "front ");
    return CaptureLayer(ElephObject, {VisFarthest, 1, ColorAttachment(3), "front "});
}

int CaptureElephBack() {
    if (CollisionCameraFitted) return CaptureFaces(FacesNearest, "back ");
    return CaptureLayer(ElephObject, {VisNearest, 0, ColorAttachment(5), "back "});
}

int CaptureHouse(int keptFront) {
    ApplyPass(HouseVis);
    const float noDepth[4] = {HouseNoDepth, 0.0f, 0.0f, -HouseNoDepth};
    glClearBufferfv(GL_COLOR, 0, noDepth);
    const double t1 = TimedDraw(HHObject);

    ApplyPass(HouseBlend);
    SetUniformInt("Extremes", 0);
    SetElephantLayerUniforms(keptFront);
    const double t2 = TimedDraw(HHObject);

    // One line, with the three pass times it always had: the third, the normalisation, is
    // the checker's now.
    if (LogEnabled && SyncTiming) {
        TimeLog << "front " << HHObject << ": " << t1 << " " << t2 << " 0 "
                << "sum=" << t1 + t2 << "\n";
    }
    return 2;
}
