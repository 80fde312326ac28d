// layercd: image-space collision detection of an elephant against a house, on the GPU.
#include <GL/glew.h>
// glew.h must come before any other GL header.
#include <GL/freeglut.h>
#ifdef __EMSCRIPTEN__
#include "web/page.h"
#else
#include <GL/glx.h>
#endif

#include <cstdio>
#include <cstring>
#include <string>

#include "app/app_state.h"
#include "app/data_dirs.h"
#include "app/input.h"
#include "app/layers_view.h"
#ifndef __EMSCRIPTEN__
#include "app/model_import.h"
#endif
#include "app/startup.h"
#include "app/status_line.h"
#include "app/window.h"
#include "cd/cd_state.h"
#include "cd/dispatch.h"
#include "cd/eleph_volumes.h"
#include "model/model_state.h"
#include "render/display.h"
#include "render/render_state.h"

// With --report-frames, every drawn frame is followed by the line "frame N inputs K WxH" on
// standard output, once input is armed again: N counts frames, K the keys and drag movements
// the handlers have taken when the frame was drawn, WxH is the size it was drawn at. A program
// driving the window (the end-to-end test, the demo tour) waits for the first frame with K at least
// the count of its inputs: that frame was drawn after its input was taken, whatever other frames
// (exposures, the status line's exact answer) come between. Written by these functions only.
static unsigned long FramesDrawn = 0;
static unsigned long InputsTaken = 0;

static void TakeKey(unsigned char key, int x, int y) {
    ++InputsTaken;
    HandleKey(key, x, y);
}

static void TakeDrag(int x, int y) {
    ++InputsTaken;
    HandleMouseDrag(x, y);
}

static void CountFrame() {
    ++FramesDrawn;
    RearmInput();
}

// The frame's line is written once the handlers are armed again (RearmInput's timer calls this
// in place of ArmInput, and only while no input came after the frame): an input sent after the
// line is never one dropped for its frame, and the window shows every input the line counts.
static void CountInputsAndReport() {
    glutKeyboardFunc(TakeKey);
    glutMotionFunc(TakeDrag);
#ifdef __EMSCRIPTEN__
    // The browser shows the canvas once the task that drew it returns, before this timer runs.
    ReportPageFrame(FramesDrawn, InputsTaken, WindowWidth, WindowHeight);
#else
    // The swap's picture must be in the X server before the line says so: the driver reads
    // the window over a connection of its own.
    XSync(glXGetCurrentDisplay(), False);
    std::printf("frame %lu inputs %lu %dx%d\n", FramesDrawn, InputsTaken, WindowWidth,
                WindowHeight);
#endif
}

// Takes every "--report-frames" out of the arguments; true when there was one.
static bool TakeReportFramesOption(int* argc, char** argv) {
    bool taken = false;
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strcmp(argv[i], "--report-frames") == 0) {
            taken = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    *argc = kept;
    argv[kept] = nullptr;
    return taken;
}

// The elephant's collision layers of every animation frame are kept while nothing else is to be
// done, the frames the walk reaches next first, one per idle turn (two face draws), so that a
// move is never held up for long.
static void KeepLayersWhileIdle() {
    if (!KeepElephLayersWhileIdle(ElephFrame)) glutIdleFunc(nullptr);
}

int main(int argc, char** argv) {
    // Every message line reaches a pipe or a file when written, also when a signal stops the
    // program.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    InitWindowToolkit(&argc, argv);
#ifdef __EMSCRIPTEN__
    // The page always counts its frames: its scripts and tests wait on the counters.
    TakeReportFramesOption(&argc, argv);
    const bool reportFrames = true;
    std::string probePoses;
    if (!TakeProbeOption(&argc, argv, &probePoses)) {
        std::fprintf(stderr, "usage: layercd --probe POSES\n");
        return 2;
    }
    std::string dataDir;
    if (!TakeDataOption(&argc, argv, &dataDir) || !FindDataDirs(dataDir, BuildSourceRoot)) {
        std::fprintf(stderr, "usage: layercd [--data DIR] [--probe POSES]\n");
        return 2;
    }
#else
    const bool reportFrames = TakeReportFramesOption(&argc, argv);
    ImportRequest import;
    std::string problem;
    const bool importOk = TakeImportOptions(&argc, argv, &import, &problem);
    std::string dataDir;
    if (!importOk || !TakeDataOption(&argc, argv, &dataDir) ||
        !FindDataDirs(dataDir, BuildSourceRoot)) {
        if (!problem.empty()) std::fprintf(stderr, "layercd: %s\n", problem.c_str());
        std::fprintf(stderr,
                     "usage: layercd [GLUT options] [--data DIR] [--report-frames] [--mesh FILE] "
                     "[--cloud FILE] [import options, --help]\n");
        for (int i = 1; i < argc; ++i)
            if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
                std::fputs(kImportOptionsUsage, stderr);
        return 2;
    }
    // The user's files are read before any window opens: a file that cannot be used stops the
    // program with its name and the reason, and nothing is drawn from it.
    if (ImportRequested(import) && !ImportGivenModels(import)) return 1;
#endif
    // The window is titled with the command the program was started by.
    CreateProgramWindow(argv[0]);
    InitScene();
    // Every frame's distance volume is built on worker threads meanwhile, so that no move
    // waits for the one its depth needs.
    StartElephVolumes();
#ifdef __EMSCRIPTEN__
    // The probe answers its poses on the turns after this one, as cdprobe does: no frame is
    // drawn and nothing else runs between its tests.
    if (!probePoses.empty()) return StartPageProbe(probePoses) ? 0 : 1;
#endif
    glutKeyboardFunc(HandleKey);
    glutMouseFunc(HandleMouseButton);
    glutMotionFunc(HandleMouseDrag);
    glutDisplayFunc(DrawProgramFrame);
    glutReshapeFunc(ReshapeWindow);
    FrameDoneHook = RearmInput;
    if (reportFrames) {
        glutKeyboardFunc(TakeKey);
        glutMotionFunc(TakeDrag);
        InputArmer = CountInputsAndReport;
        FrameDoneHook = CountFrame;
    }
    StartStatusLine();
    OverlayHook = DrawProgramOverlay;
    glutIdleFunc(KeepLayersWhileIdle);
    glutMainLoop();
    return 0;
}
