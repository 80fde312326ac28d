#include "render/display.h"

#include <GL/glew.h>
// After GLEW, which must precede every other GL header.
#include <GL/freeglut.h>

#include "model/model_state.h"
#include "render/render_state.h"
#include "render/binding.h"
#include "render/programs.h"
#include "render/targets.h"

static const GLenum HHDrawBuffers[2] = {GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2};
static const GLenum ElephDrawBuffers[2] = {GL_COLOR_ATTACHMENT4, GL_COLOR_ATTACHMENT5};

static void ApplyClear() {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Only red and green: the front layer keeps depth there, blue and alpha stay cleared.
static void ApplyFront() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_FALSE, GL_FALSE);
}

static void ApplyAccumulate() {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// The normalisation passes read the texel they write; the barrier makes earlier writes of
// the accumulation pass visible to those reads where the driver offers it (older drivers
// often have only the NV form of the same barrier).
static void TextureBarrierIfOffered() {
    if (GLEW_VERSION_4_5 || GLEW_ARB_texture_barrier) {
        glTextureBarrier();
    } else if (GLEW_NV_texture_barrier) {
        glTextureBarrierNV();
    }
}

static void DrawQuadPass(bool readsOwnTarget) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (readsOwnTarget) TextureBarrierIfOffered();
    DrawScreenQuad();
}

static void SetColorClamping(GLboolean on) {
    glClampColor(GL_CLAMP_READ_COLOR, on);
    glClampColor(GL_CLAMP_VERTEX_COLOR, on);
    glClampColor(GL_CLAMP_FRAGMENT_COLOR, on);
}

static void ClearLayers(int first) {
    glDisable(GL_DEPTH_TEST);
    for (int k = first; k < first + 3; ++k) {
        glDrawBuffer(GL_COLOR_ATTACHMENT0 + k);
        ApplyClear();
    }
}

static void DrawHHPoints() {
    glBindVertexArray(HHVao);
    BindHHAttributes();
    SetIdentityModelMatrix();
    glDrawArrays(GL_POINTS, 0, HHPointCount);
}

static void DrawElephPoints() {
    BindElephWithModel();
    glDrawArrays(GL_POINTS, 0, ElephVertexCount);
}

void DisplayFrame() {
    glutKeyboardFunc(nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, SceneFbo);
    glViewport(0, 0, WindowWidth, WindowHeight);

    ClearLayers(0);
    SelectProgram(HHVisProgram);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    ApplyFront();
    DrawHHPoints();
    SetColorClamping(GL_FALSE);
    SelectProgram(HHBlndProgram);
    SetUniformInt("Lyr", 0);
    glDrawBuffers(2, HHDrawBuffers);
    ApplyClear();
    ApplyAccumulate();
    DrawHHPoints();
    SelectProgram(HHNrmProgram);
    glDrawBuffers(2, HHDrawBuffers);
    SetUniformInt("DptTex", 1);
    SetUniformInt("ClrTex", 2);
    DrawQuadPass(true);

    ClearLayers(3);
    SelectProgram(ElephVisProgram);
    glDrawBuffer(GL_COLOR_ATTACHMENT3);
    ApplyFront();
    DrawElephPoints();
    SetColorClamping(GL_FALSE);
    SelectProgram(ElephBlndProgram);
    SetUniformInt("Lyr", 3);
    glDrawBuffers(2, ElephDrawBuffers);
    ApplyClear();
    ApplyAccumulate();
    DrawElephPoints();
    SelectProgram(ElephNrmProgram);
    SetUniformInt("Occ", Collided ? 1 : 0);
    glDrawBuffers(2, ElephDrawBuffers);
    SetUniformInt("DptTex", 4);
    SetUniformInt("NormalTex", 5);
    DrawQuadPass(true);
    glFinish();

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    SelectProgram(MrgProgram);
    SetUniformInt("Occ", Collided ? 1 : 0);
    SetUniformInt("Dpt1Tex", 1);
    SetUniformInt("Clr1Tex", 2);
    SetUniformInt("Dpt2Tex", 4);
    SetUniformInt("Clr2Tex", 5);
    DrawQuadPass(false);
    glFinish();
    glutSwapBuffers();
    SetColorClamping(GL_TRUE);
    SelectProgram(0);
    if (FrameDoneHook != nullptr) FrameDoneHook();
}
