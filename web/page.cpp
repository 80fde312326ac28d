#include "web/page.h"

#include <GL/glew.h>
// glew.h must come before any other GL header.
#include <GL/freeglut.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cd/cd_state.h"
#include "cd/dispatch.h"
#include "cd/probe_line.h"
#include "model/model_set.h"
#include "model/model_state.h"
#include "reference/poses.h"
#include "render/camera.h"
#include "render/display.h"
#include "render/render_state.h"

void ReportPageFrame(unsigned long frames, unsigned long inputs, int width, int height) {
    EM_ASM(
        {
            Module.layercdFrame = $0;
            Module.layercdInputs = $1;
            Module.layercdSize = $2 + "x" + $3;
            if (Module.onLayercdFrame) Module.onLayercdFrame($0, $1);
        },
        static_cast<double>(frames), static_cast<double>(inputs), width, height);
}

// Written by TakeProbeOption, read by the probe's turns.
static int ProbeFrames = 0;
static bool ProbeExact = false;

bool TakeProbeOption(int* argc, char** argv, std::string* posesPath) {
    posesPath->clear();
    int kept = 1;
    bool ok = true;
    for (int i = 1; i < *argc; ++i) {
        if (std::strcmp(argv[i], "--probe") == 0) {
            if (i + 1 >= *argc || !posesPath->empty()) ok = false;
            if (i + 1 < *argc) *posesPath = argv[++i];
        } else if (std::strcmp(argv[i], "--exact") == 0) {
            ProbeExact = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < *argc) {
            char* end = nullptr;
            const long frames = std::strtol(argv[++i], &end, 10);
            ok = ok && *end == '\0' && frames >= 0 && frames <= 10000;
            ProbeFrames = static_cast<int>(frames);
        } else {
            argv[kept++] = argv[i];
        }
    }
    *argc = kept;
    argv[kept] = nullptr;
    return ok;
}

// Written by StartPageProbe, then read by the turns that follow it.
static std::vector<RefPose> ProbePoses;
static float ProbeStartView[16];
static int ProbeFailed = 0;

// Frames after camera moves back and forth by a step (every pass drawn, as the house's layers
// change with the view), one per turn, each closed by a one-pixel read of the window, which
// waits for the frame's GPU work; then the median in ms and the probe's last line. The start
// pose stays as it was.
static std::vector<double> FrameMs;

static void TimeFrame(int index) {
    if (index >= ProbeFrames) {
        std::sort(FrameMs.begin(), FrameMs.end());
        std::printf("frames %d median %.2f ms\n", ProbeFrames, FrameMs[FrameMs.size() / 2]);
        std::printf("done %zu\n", ProbePoses.size());
        return;
    }
    ViewMatrix[12] += index % 2 == 0 ? StepSize : -StepSize;
    SetDisplayViewUniforms();
    ViewDirty = true;
    const double start = emscripten_get_now();
    DisplayFrame();
    unsigned char pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    FrameMs.push_back(emscripten_get_now() - start);
    glutTimerFunc(0, TimeFrame, index + 1);
}

// The exact answers of the page's own CGAL reference (built here without GMP), in cdtruth's
// lines, one pose per turn on the page's main thread: made from the models the program
// uploaded, as the status line's worker makes its scene.
static RefScene ExactScene;
static float ExactProjection[16];

static void ExactNext(int index) {
    const size_t i = static_cast<size_t>(index);
    if (i >= ProbePoses.size()) {
        std::printf("done %zu\n", ProbePoses.size());
        return;
    }
    const RefPose& pose = ProbePoses[i];
    RefPenetration penetration;
    const RefAnswer answer = ComputeReference(ExactScene, pose.frame, pose.model,
                                              pose.hasView ? pose.view : ProbeStartView,
                                              ExactProjection, RefContactTolerance, &penetration);
    if (!answer.valid) {
        std::printf("%zu no answer: the models have no frame %d\n", i, pose.frame);
    } else if (answer.clearance >= RefFarClearance) {
        std::printf("%zu %d 1e+30", i, answer.collide ? 1 : 0);
    } else {
        std::printf("%zu %d %.9g", i, answer.collide ? 1 : 0, answer.clearance);
    }
    if (answer.valid)
        std::printf(" %.9g %.9g %.9g %.9g\n", penetration.depth, penetration.normal[0],
                    penetration.normal[1], penetration.normal[2]);
    glutTimerFunc(0, ExactNext, index + 1);
}

// One pose per turn: the read-back of each test is synchronous (glReadPixels), and the page
// stays responsive between poses.
static void ProbeNext(int index) {
    const size_t i = static_cast<size_t>(index);
    if (i >= ProbePoses.size()) {
        if (ProbeFailed > 0) std::printf("%d tests gave no answer\n", ProbeFailed);
        if (ProbeFrames > 0) {
            glutTimerFunc(0, TimeFrame, 0);
        } else {
            std::printf("done %zu\n", ProbePoses.size());
        }
        return;
    }
    const RefPose& pose = ProbePoses[i];
    const CollisionTestRecord test =
        RunProbePose(pose.frame, pose.model, pose.hasView ? pose.view : ProbeStartView);
    ProbeFailed += test.error ? 1 : 0;
    std::fputs(CollisionProbeLine(i, test).c_str(), stdout);
    glutTimerFunc(0, ProbeNext, index + 1);
}

bool StartPageProbe(const std::string& posesPath) {
    if (!ReadRefPoses(posesPath, ProbePoses)) return false;
    // WebGL names itself as the renderer; the driver under it only through this extension.
    char* unmasked = reinterpret_cast<char*>(EM_ASM_INT({
        var info = GLctx.getExtension('WEBGL_debug_renderer_info');
        var name = info ? GLctx.getParameter(info.UNMASKED_RENDERER_WEBGL) : 'unknown';
        return stringToNewUTF8(String(name));
    }));
    std::printf("renderer: %s (%s)\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                unmasked);
    std::free(unmasked);
    std::fprintf(stderr, "probe: %s collision camera, layers %d x %d\n",
                 CollisionCameraFitted ? "fitted" : "view", CollisionLayerWidth,
                 CollisionLayerHeight);
    std::memcpy(ProbeStartView, ViewMatrix, sizeof(ProbeStartView));
    if (ProbeExact) {
        ExactScene = MakeRefScene(ProgramModelSet());
        RefStartProjection(ExactProjection);
        glutTimerFunc(0, ExactNext, 0);
    } else {
        glutTimerFunc(0, ProbeNext, 0);
    }
    return true;
}
