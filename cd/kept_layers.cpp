#include "cd/kept_layers.h"

#include "cd/capture.h"
#include "model/model_state.h"
#include "render/binding.h"
#include "render/camera.h"
#include "render/collision_camera.h"
#include "render/pass.h"
#include "render/programs.h"
#include "render/render_state.h"

// clang-format off
//                                program             target           buffers                 clear  clear depth   depth     depth  mask    blend  own read
//                                                                                             colour               test      write
static const PassState Keep    = {&KeepLyrProgram,    TargetKept,      {GL_COLOR_ATTACHMENT0}, false, NoDepthClear, DepthOff, false, "rg",   BlendOff, OwnReadNone};
static const PassState Restore = {&RestoreLyrProgram, TargetCollision, {GL_COLOR_ATTACHMENT3}, false, NoDepthClear, DepthOff, false, "rgba", BlendOff, OwnReadNone};
// clang-format on

// Written only here: which frames KeptTexture holds, and for which texture and elephant data.
static bool Kept[48] = {};
static GLuint KeptFor = 0;
static int KeptVertexCount = 0;

static int KeptIndex(int frame, bool front) {
    return 2 * (frame - 1) + (front ? 0 : 1);
}

static bool Usable(int frame) {
    if (!CollisionCameraFitted || KeptTexture == 0 || frame < 1 || frame > 48) return false;
    if (KeptFor != KeptTexture || KeptVertexCount != ElephVertexCount) {
        ForgetKeptElephLayers();
        KeptFor = KeptTexture;
        KeptVertexCount = ElephVertexCount;
    }
    return true;
}

int KeptFrontLayer(int frame) {
    if (!Usable(frame) || !Kept[frame - 1]) return -1;
    return KeptIndex(frame, true);
}

static void SetRangeUniforms() {
    SetUniformFloat("KeepNear", KeepNear);
    SetUniformFloat("KeepSpan", KeepSpan);
}

// The capture in slot 3 (front) or 5 (back) into its kept layer.
static void KeepLayer(int frame, bool front) {
    ApplyPass(Keep);
    glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, KeptTexture, 0,
                              KeptIndex(frame, front));
    SetRangeUniforms();
    SetUniformInt("Lyr", front ? 3 : 5);
    DrawObject(QuadObject);
}

void KeepElephFrame(int frame) {
    if (!Usable(frame)) return;
    CaptureElephFront();
    KeepLayer(frame, true);
    CaptureElephBack();
    KeepLayer(frame, false);
    Kept[frame - 1] = true;
}

// The layers are the elephant's own (the camera rides with it): any pose of the frame gives
// them, up to the rounding of the view. The pose with no turn and no move rounds least.
void KeptLayersPose(float model[16]) {
    const float scale = glm::length(glm::vec3(StartElephPose()[0]));
    for (int i = 0; i < 16; ++i) model[i] = 0.0f;
    model[0] = model[5] = model[10] = scale;
    model[15] = 1.0f;
}

bool KeepNextElephFrame(int from) {
    if (!CollisionCameraFitted || KeptTexture == 0) return false;
    for (int step = 0; step < 48; ++step) {
        const int frame = (from - 1 + step) % 48 + 1;
        if (KeptFrontLayer(frame) >= 0) continue;
        float canonical[16];
        KeptLayersPose(canonical);
        PlaceCollisionCamera(frame, canonical);
        KeepElephFrame(frame);
        return true;
    }
    return false;
}

void KeepAllElephLayers() {
    while (KeepNextElephFrame(1)) {
    }
}

bool RestoreElephLayer(int frame, bool front) {
    if (KeptFrontLayer(frame) < 0) return false;
    ApplyPass(WithDrawBuffer(Restore, front ? GL_COLOR_ATTACHMENT3 : GL_COLOR_ATTACHMENT5));
    SetRangeUniforms();
    SetUniformInt("Kept", KeptUnit);
    SetUniformInt("KeptLayer", KeptIndex(frame, front));
    DrawObject(QuadObject);
    return true;
}

void ForgetKeptElephLayers() {
    for (bool& frame : Kept) frame = false;
}

long long KeptElephLayerBytes() {
    if (!CollisionCameraFitted || KeptTexture == 0) return 0;
    return 4LL * CollisionLayerWidth * CollisionLayerHeight * 2 * 48;
}
