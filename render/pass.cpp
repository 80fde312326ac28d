#include "render/pass.h"

#include <cstring>

#include "render/programs.h"
#include "render/render_state.h"

void SetColorClamping(GLboolean on) {
    glClampColor(GL_CLAMP_READ_COLOR, on);
    glClampColor(GL_CLAMP_VERTEX_COLOR, on);
    glClampColor(GL_CLAMP_FRAGMENT_COLOR, on);
}

// Makes writes of earlier draws visible to texture reads of the next one where the driver
// offers it (older drivers often have only the NV form of the same barrier).
static void TextureBarrierIfOffered() {
    if (GLEW_VERSION_4_5 || GLEW_ARB_texture_barrier) {
        glTextureBarrier();
    } else if (GLEW_NV_texture_barrier) {
        glTextureBarrierNV();
    }
}

static void BindPassTarget(const PassState& pass) {
    switch (pass.target) {
        case TargetScene:
            glBindFramebuffer(GL_FRAMEBUFFER, SceneFbo);
            break;
        case TargetCount:
            glBindFramebuffer(GL_FRAMEBUFFER, CountFbo);
            break;
        case TargetWindow:
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            break;
    }
    glViewport(0, 0, WindowWidth, WindowHeight);
    if (pass.target == TargetWindow) return;
    int count = 0;
    while (count < 3 && pass.drawBuffers[count] != 0) ++count;
    glDrawBuffers(count, pass.drawBuffers);
}

// Clears write through the masks, so every channel is opened for them first.
static void ClearPassBuffers(const PassState& pass) {
    GLbitfield bits = 0;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    if (pass.clearColor) {
        if (pass.target == TargetCount) {
            glClearColorIuiEXT(0, 0, 0, 0);
        } else {
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        }
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (pass.clearDepth != NoDepthClear) {
        glClearDepth(pass.clearDepth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (bits != 0) glClear(bits);
    // Code outside the tables (and the display's own clears) expects the default depth clear.
    if (pass.clearDepth != NoDepthClear && pass.clearDepth != 1.0f) glClearDepth(1.0);
}

static GLboolean Writes(const char* mask, char channel) {
    return std::strchr(mask, channel) != nullptr ? GL_TRUE : GL_FALSE;
}

void ApplyPass(const PassState& pass) {
    SelectProgram(*pass.program);
    BindPassTarget(pass);
    ClearPassBuffers(pass);
    if (pass.depth == DepthOff) {
        glDisable(GL_DEPTH_TEST);
    } else {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(pass.depth == DepthNearest ? GL_LEQUAL : GL_GEQUAL);
    }
    glDepthMask(pass.depthWrite ? GL_TRUE : GL_FALSE);
    glColorMask(Writes(pass.colorMask, 'r'), Writes(pass.colorMask, 'g'),
                Writes(pass.colorMask, 'b'), Writes(pass.colorMask, 'a'));
    if (pass.blend == BlendAdd) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
    } else {
        glDisable(GL_BLEND);
    }
    if (pass.blend == BlendLogicOr) {
        glEnable(GL_COLOR_LOGIC_OP);
        glLogicOp(GL_OR);
    } else {
        glDisable(GL_COLOR_LOGIC_OP);
    }
    SetColorClamping(pass.clampColor ? GL_TRUE : GL_FALSE);
    if (pass.readsOwnTarget) TextureBarrierIfOffered();
}

PassState WithDrawBuffer(PassState pass, GLenum attachment) {
    pass.drawBuffers[0] = attachment;
    pass.drawBuffers[1] = 0;
    pass.drawBuffers[2] = 0;
    return pass;
}
