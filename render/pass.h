// A pass as one row of data: the program it draws with, the target and draw buffers it draws
// into, what it clears first, and the fixed-function state of its draw. ApplyPass sets all of
// it, so no pass depends on what an earlier pass left behind, and the texture barrier that a
// pass reading an earlier pass's layer needs has one place.
#pragma once

#include <GL/glew.h>

enum PassTarget {
    TargetScene,  // SceneFbo: the seven float layers and the depth buffer
    TargetCount,  // CountFbo: the unsigned-integer mark layer
    TargetWindow  // the window's back buffer
};

enum PassDepth {
    DepthOff,
    DepthNearest,  // GL_LEQUAL: the nearest fragment wins
    DepthFarthest  // GL_GEQUAL: the farthest fragment wins
};

enum PassBlend {
    BlendOff,
    BlendAdd,     // GL_ONE, GL_ONE: sums of the splats
    BlendLogicOr  // integer marks merged by bitwise OR
};

// Clear value of depth for passes that clear no depth.
constexpr float NoDepthClear = -1.0f;

struct PassState {
    const GLuint* program;  // handle of the program; ApplyPass makes it current
    PassTarget target;      //
    GLenum drawBuffers[3];  // colour attachments drawn into (unused entries 0); window: none
    bool clearColor;        // zero every draw buffer first
    float clearDepth;       // clear depth to this first, or NoDepthClear
    PassDepth depth;        //
    bool depthWrite;        //
    const char* colorMask;  // channels written: some of "rgba" in order, "" for none
    PassBlend blend;        //
    bool clampColor;        // colour clamping of vertex, fragment and read colours
    bool readsOwnTarget;    // samples a layer of its own target: a texture barrier first
};

// Makes the pass's program current, binds its target with the viewport of that target,
// clears and sets every state of the row.
void ApplyPass(const PassState& pass);

// The pass with a different single draw buffer: for passes whose slot depends on the call.
PassState WithDrawBuffer(PassState pass, GLenum attachment);

void SetColorClamping(GLboolean on);
