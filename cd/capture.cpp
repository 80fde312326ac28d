#include "cd/capture.h"

#include "cd/cd_state.h"
#include "cd/timer.h"
#include "model/models.h"
#include "render/binding.h"
#include "render/pass.h"
#include "render/programs.h"
#include "render/render_state.h"

#define ATT(k) (GL_COLOR_ATTACHMENT0 + (k))

// Pass 1 keeps the wanted surface by the depth test (nearest: cleared to 1 with GL_LEQUAL;
// farthest: cleared to 0 with GL_GEQUAL); red and green name it for pass 2. Pass 2 sums the
// splats that belong to that surface; pass 3 turns the sums into the finished layer in its
// slot (the row's draw buffer is replaced by the slot).
// clang-format off
//                                      program                  target           buffers   clear clear depth   depth          depth  mask    blend     clamp  own read
//                                                                                          colour              test           write
static const PassState VisNearest    = {&VisFrontProgram,        TargetCollision, {ATT(0)}, true, 1.0f,         DepthNearest,  true,  "rg",   BlendOff, false, OwnReadNone};
static const PassState VisFarthest   = {&VisFrontProgram,        TargetCollision, {ATT(0)}, true, 0.0f,         DepthFarthest, true,  "rg",   BlendOff, false, OwnReadNone};
static const PassState Accumulate    = {&BlenderFrontProgram,    TargetCollision, {ATT(1)}, true, NoDepthClear, DepthOff,      false, "rgb",  BlendAdd, false, OwnReadNone};
static const PassState Normalize     = {&NormalizerFrontProgram, TargetCollision, {ATT(2)}, true, NoDepthClear, DepthOff,      true,  "rgba", BlendOff, false, OwnReadNone};
static const PassState FacesNearest  = {&VisMeshProgram,         TargetCollision, {ATT(5)}, true, 1.0f,         DepthNearest,  true,  "rgba", BlendOff, false, OwnReadNone};
static const PassState FacesFarthest = {&VisMeshProgram,         TargetCollision, {ATT(3)}, true, 0.0f,         DepthFarthest, true,  "rgba", BlendOff, false, OwnReadNone};
// clang-format on

// The elephant's layer from its faces: exact depth and outline in one pass, where splats would
// stray from the surface by up to their radius. The fitted camera keeps these layers, so the
// cost of drawing every face is paid once per frame.
static void CaptureFaces(const PassState& pass, const char* word) {
    ApplyPass(pass);
    StartTimer();
    BindModel(ElephObject);
    glDrawElements(GL_TRIANGLES, 3 * ElephFaceCount, GL_UNSIGNED_INT, nullptr);
    if (SyncTiming) glFinish();
    const double t = ElapsedMs();
    if (LogEnabled && SyncTiming) {
        // The line keeps its three pass times; the faces need no second or third pass.
        TimeLog << word << ElephObject << ": " << t << " 0 0 sum=" << t << "\n";
    }
}

// One row of the capture table: which surface of which model goes to which slot.
struct CaptureSetup {
    const PassState& visibility;
    int front;         // "front": 1 for the front capture, 0 for the back capture
    GLenum layerSlot;  // draw buffer of the normalisation pass
    const char* word;  // start of the log line
};

static void CaptureLayer(int obj, const CaptureSetup& setup) {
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
}

void CaptureFront(int obj) {
    if (obj == ElephObject && CollisionCameraFitted) {
        CaptureFaces(FacesFarthest, "front ");
    } else if (obj == HHObject) {
        CaptureLayer(obj, {VisNearest, 1, ATT(2), "front "});
    } else {
        CaptureLayer(obj, {VisFarthest, 1, ATT(3), "front "});
    }
}

void CaptureBack(int obj) {
    if (obj == ElephObject && CollisionCameraFitted) {
        CaptureFaces(FacesNearest, "back ");
    } else if (obj == HHObject) {
        CaptureLayer(obj, {VisFarthest, 0, ATT(4), "back "});
    } else {
        CaptureLayer(obj, {VisNearest, 0, ATT(5), "back "});
    }
}
