#include "cd/checkers.h"

#include "cd/cd_state.h"
#include "model/model_state.h"
#include "render/render_state.h"
#include "cd/capture.h"
#include "render/binding.h"
#include "render/programs.h"
#include "render/targets.h"

GLuint CountSamples(void (*draw)()) {
    glBeginQueryARB(GL_SAMPLES_PASSED, OcclusionQuery);
    draw();
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint samples = 0;
    glGetQueryObjectuivARB(OcclusionQuery, GL_QUERY_RESULT, &samples);
    return samples;
}

bool RunChecker(int lyr1, int lyr2) {
    glBindFramebuffer(GL_FRAMEBUFFER, SceneFbo);
    glViewport(0, 0, WindowWidth, WindowHeight);
    SelectProgram(CheckerProgram);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    SetUniformInt("Lyr1", lyr1);
    SetUniformInt("Lyr2", lyr2);
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    const GLuint samples = CountSamples(DrawScreenQuad);
    glFinish();
    return samples != 0;
}

bool RunRejector(bool checkAllBefore, int lyr1, int lyr2) {
    glBindFramebuffer(GL_FRAMEBUFFER, SceneFbo);
    glViewport(0, 0, WindowWidth, WindowHeight);
    SelectProgram(RejectorProgram);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    SetUniformInt("Lyr1", lyr1);
    SetUniformInt("Lyr2", lyr2);
    SetUniformInt("CheckAllBefore", checkAllBefore ? 1 : 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT1);
    return CountSamples(DrawScreenQuad) == 0;
}

static void DrawHousePoints() {
    DrawModelPoints(HHObject);
}

bool RunFrontBack() {
    glBindFramebuffer(GL_FRAMEBUFFER, SceneFbo);
    glViewport(0, 0, WindowWidth, WindowHeight);
    SelectProgram(FrontBackProgram);
    SetUniformInt("Lyr1", 3);
    SetUniformInt("Lyr2", 5);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    BindHHAttributes();
    SetIdentityModelMatrix();
    return CountSamples(DrawHousePoints) == 0;
}
