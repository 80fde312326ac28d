// A pass as one row of data: the program it draws with, the target and draw buffers it draws
// into, what it clears first, and the fixed-function state of its draw. ApplyPass sets all of
// it, so no pass depends on what an earlier pass left behind. It also keeps every read of a
// layer well defined, in one place: only the draw buffers of a pass are attached while it
// draws, so the layers it reads are not part of its framebuffer; a pass that reads a layer it
// also draws into gets a texture barrier or a copy of that layer (PassOwnRead).
#pragma once

#include <GL/glew.h>

// The name of layer slot k as a pass's draw buffer or a framebuffer attachment.
constexpr GLenum ColorAttachment(int k) {
    return GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(k);
}

enum PassTarget {
    TargetScene,        // SceneFbo: the display's seven float layers and depth buffer
    TargetCollision,    // CollisionFbo: the collision passes' float layers (slots 0 to 6) and
                        // depth buffer, and DecisionTexture as slot 7
    TargetMarks,        // MarkFbo: MarkTargets layers of MarkTexture, from markGroup on
    TargetKept,         // KeptFbo: a kept elephant layer, which the caller attaches
    TargetDecision,     // DecisionFbo: the checking passes' findings
    TargetPenetration,  // PenetrationFbo: the penetration pass's sums
    TargetHouse,        // HouseFbo: the house's kept layers
    TargetWindow        // the window's back buffer
};

enum PassDepth {
    DepthOff,
    DepthNearest,  // GL_LEQUAL: the nearest fragment wins
    DepthFarthest  // GL_GEQUAL: the farthest fragment wins
};

enum PassBlend {
    BlendOff,
    BlendAdd,     // GL_ONE, GL_ONE: sums of the splats
    BlendMinMax,  // red, green, blue keep the least value drawn, alpha the largest
    BlendMax,     // every channel keeps the largest value drawn: marks of 0 or 1 merge as an OR
    BlendSumMax   // red, green, blue add up, alpha keeps the largest value drawn
};

// How a pass reads the layers it draws into. The GL defines such a read only for the texel the
// fragment itself writes, and only when a texture barrier separates it from earlier writes.
enum PassOwnRead {
    OwnReadNone,       // reads none of its draw buffers
    OwnReadSameTexel,  // each fragment reads only the texel it writes: a barrier first, or a
                       // copy where the context has no barrier
    OwnReadShared      // reads texels that other fragments of the draw write: always a copy
};

// Clear value of depth for passes that clear no depth.
constexpr float NoDepthClear = -1.0f;

struct PassState {
    const GLuint* program;  // handle of the program; ApplyPass makes it current
    PassTarget target;      //
    // The slots drawn into, named GL_COLOR_ATTACHMENT0 + slot (unused entries 0; window and
    // marks: none). Output i of the program goes to entry i: ApplyPass attaches the slot of
    // entry i as attachment i, the only order OpenGL ES accepts.
    GLenum drawBuffers[3];
    bool clearColor;        // zero every draw buffer first
    float clearDepth;       // clear depth to this first, or NoDepthClear
    PassDepth depth;        //
    bool depthWrite;        //
    const char* colorMask;  // channels written: some of "rgba" in order, "" for none
    PassBlend blend;        //
    PassOwnRead ownRead;    //
    int markGroup = 0;      // TargetMarks: layers markGroup * MarkTargets on are drawn into
};

// Makes the pass's program current, limits a collision pass to CollisionScissor while
// CollisionScissorOn (clears included), binds its target with the viewport of that target
// (LayerWidth x LayerHeight, the collision layer size for the collision targets, the window's
// size for the window), puts the float layers of the target's set on units 0 to 6 and the
// mark layers on unit 7, attaches only its draw buffers, copies the layers it must not read in
// place, clears and sets every state of the row.
void ApplyPass(const PassState& pass);

// The texture unit on which the pass reads layer k: k itself, or the unit of the copy that
// ApplyPass made of it.
int LayerUnit(const PassState& pass, int layer);

// Reads from the context whether it offers a texture barrier (TextureBarrierOffered).
void DetectTextureBarrier();

// The pass with a different single draw buffer: for passes whose slot depends on the call.
PassState WithDrawBuffer(PassState pass, GLenum attachment);
// A mark pass drawing into the given group of mark layers.
PassState WithMarkGroup(PassState pass, int group);

// Reads from the context whether it is a core profile (CoreProfile), OpenGL ES (GlesContext)
// and how many mark layers a pass can draw into (MarkTargets).
void DetectContextProfile();
