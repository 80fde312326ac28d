#include "cd/checkers.h"

#include "cd/cd_state.h"
#include "render/binding.h"
#include "render/pass.h"
#include "render/programs.h"
#include "render/render_state.h"

#define ATT(k) (GL_COLOR_ATTACHMENT0 + (k))

// Every checker only counts: colour and depth writes are off, the draw buffer is incidental.
// clang-format off
//                                  program            target           buffers   clear  clear depth   depth     depth  maskblend     clamp  own read
//                                                                                colour               test      write
static const PassState Checker   = {&CheckerProgram,   TargetCollision, {ATT(1)}, false, NoDepthClear, DepthOff, false, "", BlendOff, false, OwnReadNone};
static const PassState Rejector  = {&RejectorProgram,  TargetCollision, {ATT(1)}, false, NoDepthClear, DepthOff, false, "", BlendOff, false, OwnReadNone};
static const PassState FrontBack = {&FrontBackProgram, TargetCollision, {ATT(0)}, false, 1.0f,         DepthOff, false, "", BlendOff, false, OwnReadNone};
// clang-format on

GLuint CountSamples(int obj) {
    glBeginQueryARB(GL_SAMPLES_PASSED, OcclusionQuery);
    DrawCollisionObject(obj);
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint samples = 0;
    glGetQueryObjectuivARB(OcclusionQuery, GL_QUERY_RESULT, &samples);
    return samples;
}

bool RunChecker(int lyr1, int lyr2) {
    ApplyPass(Checker);
    SetUniformInt("Lyr1", lyr1);
    SetUniformInt("Lyr2", lyr2);
    const GLuint samples = CountSamples(QuadObject);
    glFinish();
    return samples != 0;
}

bool RunRejector(bool checkAllBefore, int lyr1, int lyr2) {
    ApplyPass(Rejector);
    SetUniformInt("Lyr1", lyr1);
    SetUniformInt("Lyr2", lyr2);
    SetUniformInt("CheckAllBefore", checkAllBefore ? 1 : 0);
    return CountSamples(QuadObject) == 0;
}

bool RunFrontBack() {
    ApplyPass(FrontBack);
    SetUniformInt("Lyr1", 3);
    SetUniformInt("Lyr2", 5);
    return CountSamples(HHObject) == 0;
}
