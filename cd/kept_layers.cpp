#include "cd/kept_layers.h"

#include "model/model_state.h"
#include "render/binding.h"
#include "render/pass.h"
#include "render/programs.h"
#include "render/render_state.h"

#define ATT(k) (GL_COLOR_ATTACHMENT0 + (k))

// clang-format off
//                                program             target           buffers   clear  clear depth   depth     depth  mask    blend     clamp  own read
//                                                                               colour               test      write
static const PassState Keep    = {&KeepLyrProgram,    TargetKept,      {ATT(0)}, false, NoDepthClear, DepthOff, false, "rg",   BlendOff, false, OwnReadNone};
static const PassState Restore = {&RestoreLyrProgram, TargetCollision, {ATT(3)}, false, NoDepthClear, DepthOff, false, "rgba", BlendOff, false, OwnReadNone};
// clang-format on

// Written only here: which layers KeptTexture holds, and for which texture and elephant data.
static bool Kept[48][2] = {};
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

static void SetRangeUniforms() {
    glUniform1f(glGetUniformLocation(ActiveProgram, "KeepNear"), KeepNear);
    glUniform1f(glGetUniformLocation(ActiveProgram, "KeepSpan"), KeepSpan);
}

bool RestoreElephLayer(int frame, bool front) {
    if (!Usable(frame) || !Kept[frame - 1][front ? 0 : 1]) return false;
    ApplyPass(WithDrawBuffer(Restore, front ? ATT(3) : ATT(5)));
    SetRangeUniforms();
    SetUniformInt("Kept", KeptUnit);
    SetUniformInt("KeptLayer", KeptIndex(frame, front));
    DrawObject(QuadObject);
    return true;
}

void KeepElephLayer(int frame, bool front) {
    if (!Usable(frame)) return;
    ApplyPass(Keep);
    glFramebufferTextureLayer(GL_FRAMEBUFFER, ATT(0), KeptTexture, 0, KeptIndex(frame, front));
    SetRangeUniforms();
    SetUniformInt("Lyr", front ? 3 : 5);
    DrawObject(QuadObject);
    Kept[frame - 1][front ? 0 : 1] = true;
}

void ForgetKeptElephLayers() {
    for (auto& frame : Kept) frame[0] = frame[1] = false;
}

long long KeptElephLayerBytes() {
    if (!CollisionCameraFitted || KeptTexture == 0) return 0;
    return 4LL * CollisionLayerWidth * CollisionLayerHeight * 2 * 48;
}
