#include "render/pass.h"

#include <cstdio>
#include <cstring>

#include "render/programs.h"
#include "render/render_state.h"

void DetectContextProfile() {
    GLint mask = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    // GL 3.0 and 3.1 have no profile mask: both are full contexts.
    CoreProfile = (mask & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    GlesContext = version != nullptr && std::strncmp(version, "OpenGL ES", 9) == 0;
    // A mark pass writes one draw buffer per mark layer; ES promises only four.
    GLint drawBuffers = 0;
    GLint attachments = 0;
    glGetIntegerv(GL_MAX_DRAW_BUFFERS, &drawBuffers);
    glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &attachments);
    MarkTargets = drawBuffers >= 8 && attachments >= 8 ? 8 : 4;
}

static bool BarrierIsNv = false;  // only the NV form is offered

static bool HasExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const GLubyte* extension = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
        if (extension != nullptr &&
            std::strcmp(reinterpret_cast<const char*>(extension), name) == 0)
            return true;
    }
    return false;
}

// GLEW's flags cannot tell: with glewExperimental it raises an extension's flag whenever the
// entry points resolve, and Mesa resolves every function it knows, offered or not (softpipe's
// barrier then does not order the reads).
void DetectTextureBarrier() {
    int major = 0;
    int minor = 0;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const bool core = version != nullptr && std::sscanf(version, "%d.%d", &major, &minor) == 2 &&
                      (major > 4 || (major == 4 && minor >= 5));
    const bool arb = core || HasExtension("GL_ARB_texture_barrier");
    BarrierIsNv = !arb && HasExtension("GL_NV_texture_barrier");
    TextureBarrierOffered = arb || BarrierIsNv;
}

// Makes the writes of earlier draws visible to the texture reads of the next one.
static void TextureBarrier() {
    if (BarrierIsNv) {
        glTextureBarrierNV();
    } else {
        glTextureBarrier();
    }
}

static int DrawBufferCount(const PassState& pass) {
    int count = 0;
    while (count < 3 && pass.drawBuffers[count] != 0) ++count;
    return count;
}

static bool ReadsCopies(const PassState& pass) {
    return pass.ownRead == OwnReadShared ||
           (pass.ownRead == OwnReadSameTexel && !TextureBarrierOffered);
}

int LayerUnit(const PassState& pass, int layer) {
    if (!ReadsCopies(pass)) return layer;
    for (int i = 0; i < DrawBufferCount(pass) && i < 2; ++i) {
        if (pass.drawBuffers[i] == static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + layer)) {
            return CopyUnit + i;
        }
    }
    return layer;
}

static bool IsCollisionTarget(PassTarget target) {
    return target == TargetCollision || target == TargetMarks || target == TargetKept ||
           target == TargetDecision || target == TargetPenetration;
}

// The set of layers a pass draws into and reads from: the collision passes' or the display's.
struct LayerSet {
    GLuint fbo;
    const GLuint* textures;
    GLuint decision;  // slot 7: the checks' target (collision set only)
    int width;
    int height;
};

static LayerSet PassLayerSet(const PassState& pass) {
    if (IsCollisionTarget(pass.target)) {
        return {CollisionFbo, CollisionTextures, DecisionTexture, CollisionLayerWidth,
                CollisionLayerHeight};
    }
    return {SceneFbo, SceneTextures, 0, LayerWidth, LayerHeight};
}

// Units 0 to 6 sample the set's float layers and unit 7 the mark layers, so the programs name
// a layer by its slot whichever set they draw with.
static void BindLayerUnits(const LayerSet& set) {
    for (int k = 0; k < 7; ++k) {
        glActiveTexture(GL_TEXTURE0 + k);
        glBindTexture(GL_TEXTURE_2D, set.textures[k]);
    }
    glActiveTexture(GL_TEXTURE7);
    glBindTexture(GL_TEXTURE_2D_ARRAY, MarkTexture);
    glActiveTexture(GL_TEXTURE0);
}

static GLuint SlotTexture(const LayerSet& set, GLenum slot) {
    const int k = static_cast<int>(slot - GL_COLOR_ATTACHMENT0);
    return k < 7 ? set.textures[k] : set.decision;
}

// Entry i of the pass's list is attached as attachment i and nothing else is attached, so a
// layer that the pass only reads is not part of the framebuffer it draws into: reading it is
// an ordinary read of an earlier draw's result on every GL.
static void AttachDrawBuffers(const PassState& pass, const LayerSet& set) {
    const int count = DrawBufferCount(pass);
    for (int i = 0; i < 8; ++i) {
        const GLuint texture = i < count ? SlotTexture(set, pass.drawBuffers[i]) : 0;
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, texture, 0);
    }
}

static void AttachMarkGroup(int group) {
    for (int i = 0; i < MarkTargets; ++i) {
        glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, MarkTexture, 0,
                                  group * MarkTargets + i);
    }
}

// Attachments 0 to count - 1, in order.
static void DrawIntoFirst(int count) {
    GLenum buffers[8];
    for (int i = 0; i < count; ++i) buffers[i] = GL_COLOR_ATTACHMENT0 + i;
    glDrawBuffers(count, buffers);
}

static void BindPassTarget(const PassState& pass, const LayerSet& set) {
    int count = DrawBufferCount(pass);
    switch (pass.target) {
        case TargetScene:
        case TargetCollision:
            glBindFramebuffer(GL_FRAMEBUFFER, set.fbo);
            AttachDrawBuffers(pass, set);
            break;
        case TargetMarks:
            glBindFramebuffer(GL_FRAMEBUFFER, MarkFbo);
            AttachMarkGroup(pass.markGroup);
            count = MarkTargets;
            break;
        case TargetKept:
            glBindFramebuffer(GL_FRAMEBUFFER, KeptFbo);
            break;
        case TargetDecision:
            glBindFramebuffer(GL_FRAMEBUFFER, DecisionFbo);
            break;
        case TargetPenetration:
            glBindFramebuffer(GL_FRAMEBUFFER, PenetrationFbo);
            glReadBuffer(GL_COLOR_ATTACHMENT0);
            glViewport(0, 0, 1, 1);
            DrawIntoFirst(1);
            return;
        case TargetHouse:
            glBindFramebuffer(GL_FRAMEBUFFER, HouseFbo);
            break;
        case TargetWindow:
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, WindowWidth, WindowHeight);
            return;
    }
    // A read buffer must be attached too, where the GL counts it for completeness.
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glViewport(0, 0, set.width, set.height);
    DrawIntoFirst(count);
}

// The draw buffers (float layers of the set) as they are now, copied to CopyFbo before the
// pass changes them; the pass then reads the copies (LayerUnit), which are attached to no
// framebuffer it draws into. The copies are of the layer size, which no set exceeds.
static void CopyDrawBuffers(const PassState& pass, const LayerSet& set) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);  // no driver may mask the copy
    glBindFramebuffer(GL_READ_FRAMEBUFFER, set.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, CopyFbo);
    for (int i = 0; i < DrawBufferCount(pass) && i < 2; ++i) {
        // Entry i is attachment i of the pass's framebuffer; a blit writes every draw buffer,
        // so only copy i's is listed, at its own place.
        const GLenum only[2] = {i == 0 ? GLenum(GL_COLOR_ATTACHMENT0) : GLenum(GL_NONE),
                                i == 1 ? GLenum(GL_COLOR_ATTACHMENT1) : GLenum(GL_NONE)};
        glReadBuffer(GL_COLOR_ATTACHMENT0 + i);
        glDrawBuffers(2, only);
        glBlitFramebuffer(0, 0, set.width, set.height, 0, 0, set.width, set.height,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, set.fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
}

// Clears write through the masks, so every channel is opened for them first.
static void ClearPassBuffers(const PassState& pass) {
    GLbitfield bits = 0;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    if (pass.clearColor) {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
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

// The collision passes of a test touch only CollisionScissor; every other pass the whole target.
static void SetPassScissor(const PassState& pass) {
    if (IsCollisionTarget(pass.target) && pass.target != TargetKept &&
        pass.target != TargetPenetration && CollisionScissorOn) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(CollisionScissor[0], CollisionScissor[1], CollisionScissor[2],
                  CollisionScissor[3]);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void ApplyPass(const PassState& pass) {
    SelectProgram(*pass.program);
    SetPassScissor(pass);
    const LayerSet set = PassLayerSet(pass);
    BindLayerUnits(set);
    BindPassTarget(pass, set);
    if (ReadsCopies(pass)) CopyDrawBuffers(pass, set);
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
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(GL_ONE, GL_ONE);
    } else if (pass.blend == BlendMinMax) {
        glEnable(GL_BLEND);
        glBlendEquationSeparate(GL_MIN, GL_MAX);
    } else if (pass.blend == BlendMax) {
        glEnable(GL_BLEND);
        glBlendEquation(GL_MAX);
    } else if (pass.blend == BlendSumMax) {
        glEnable(GL_BLEND);
        glBlendEquationSeparate(GL_FUNC_ADD, GL_MAX);
        glBlendFunc(GL_ONE, GL_ONE);
    } else {
        glDisable(GL_BLEND);
    }
    if (pass.ownRead == OwnReadSameTexel && !ReadsCopies(pass)) TextureBarrier();
}

PassState WithMarkGroup(PassState pass, int group) {
    pass.markGroup = group;
    return pass;
}

PassState WithDrawBuffer(PassState pass, GLenum attachment) {
    pass.drawBuffers[0] = attachment;
    pass.drawBuffers[1] = 0;
    pass.drawBuffers[2] = 0;
    return pass;
}
