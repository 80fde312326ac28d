#include "cd/capture.h"

#include "cd/cd_state.h"
#include "model/model_state.h"
#include "render/render_state.h"
#include "cd/timer.h"
#include "render/binding.h"
#include "render/programs.h"
#include "render/targets.h"

void BindModel(int obj) {
    if (obj == HHObject) {
        BindHHAttributes();
        SetIdentityModelMatrix();
    } else {
        BindElephWithModel();
    }
}

int ModelPointCount(int obj) {
    return obj == HHObject ? HHPointCount : ElephVertexCount;
}

void DrawModelPoints(int obj) {
    glDrawArrays(GL_POINTS, 0, ModelPointCount(obj));
}

double TimedModelDraw(int obj) {
    StartTimer();
    DrawModelPoints(obj);
    if (SyncTiming) glFinish();
    return ElapsedMs();
}

double TimedScreenQuad() {
    StartTimer();
    DrawScreenQuad();
    if (SyncTiming) glFinish();
    return ElapsedMs();
}

// One row of the capture table: which surface of which model goes to which slot.
struct CaptureSetup {
    double clearDepth;  // 1.0 with GL_LEQUAL keeps the nearest fragment, 0.0 with GL_GEQUAL the
                        // farthest
    GLenum depthFunc;
    int front;         // "front": 1 for the front capture, 0 for the back capture
    GLenum layerSlot;  // draw buffer of the normalisation pass
    const char* word;  // start of the log line
};

static void CaptureLayer(int obj, const CaptureSetup& setup) {
    SelectProgram(VisFrontProgram);
    SetUniformInt("obj", obj);
    SelectProgram(BlenderFrontProgram);
    SetUniformInt("obj", obj);
    glBindFramebuffer(GL_FRAMEBUFFER, SceneFbo);
    glViewport(0, 0, WindowWidth, WindowHeight);

    // Pass 1: the wanted surface wins the depth test; red and green name it for pass 2.
    SelectProgram(VisFrontProgram);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearDepth(setup.clearDepth);
    glClear(GL_DEPTH_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_FALSE, GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(setup.depthFunc);
    glDisable(GL_BLEND);
    BindModel(obj);
    const double t1 = TimedModelDraw(obj);

    // Pass 2: additive sums of the splats that belong to that surface.
    SelectProgram(BlenderFrontProgram);
    glDrawBuffer(GL_COLOR_ATTACHMENT1);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SetUniformInt("Obj", obj);
    SetUniformInt("front", setup.front);
    SetUniformInt("FrontLyr", 0);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    BindModel(obj);
    const double t2 = TimedModelDraw(obj);

    // Pass 3: the sums become the finished layer.
    SelectProgram(NormalizerFrontProgram);
    SetUniformInt("Lyr", 1);
    glDrawBuffer(setup.layerSlot);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    const double t3 = TimedScreenQuad();

    if (setup.clearDepth == 0.0) glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    if (LogEnabled && SyncTiming) {
        TimeLog << setup.word << obj << ": " << t1 << " " << t2 << " " << t3 << " "
                << "sum=" << t1 + t2 + t3 << "\n";
    }
}

void CaptureFront(int obj) {
    if (obj == HHObject) {
        CaptureLayer(obj, {1.0, GL_LEQUAL, 1, GL_COLOR_ATTACHMENT2, "front "});
    } else {
        CaptureLayer(obj, {0.0, GL_GEQUAL, 1, GL_COLOR_ATTACHMENT3, "front "});
    }
}

void CaptureBack(int obj) {
    if (obj == HHObject) {
        CaptureLayer(obj, {0.0, GL_GEQUAL, 0, GL_COLOR_ATTACHMENT4, "back "});
    } else {
        CaptureLayer(obj, {1.0, GL_LEQUAL, 0, GL_COLOR_ATTACHMENT5, "back "});
    }
}
