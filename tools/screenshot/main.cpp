// screenshot: renders one frame of the default scene exactly as the program shows it and saves
// it as PNG. Run it where shaders/ and models/ lie:
//   screenshot OUT.png [--frame N] [--occ 0|1] [--keys KEYS] [--status] [--layers]
// --keys presses each key of KEYS as the program's keyboard handler takes it (moves run the
// collision test); --occ then overrides the answer shown. --status draws the status line over
// the picture, with the exact answer of the pose once it has arrived. --layers draws the
// layers inset of the last test (key L) under it.
#include <GL/glew.h>
// After GLEW, which must precede every other GL header.
#include <GL/freeglut.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "app/app_state.h"
#include "app/exact_worker.h"
#include "app/input.h"
#include "app/layers_view.h"
#include "app/startup.h"
#include "app/status_line.h"
#include "app/window.h"
#include "cd/cd_state.h"
#include "image/png_write.h"
#include "model/model_state.h"
#include "render/display.h"
#include "render/readback.h"
#include "render/render_state.h"

static int Usage() {
    std::fprintf(stderr,
                 "usage: screenshot OUT.png [--frame N] [--occ 0|1] [--keys KEYS] [--status] "
                 "[--layers]\n");
    return 2;
}

// Exposure events must not draw by themselves: the frame is drawn once, below.
static void IgnoreDisplay() {}

// What the overlay draws: set by the options, before the first frame.
static bool StatusWanted = false;

static void DrawOverlay() {
    DrawLayersOverlay();
    if (StatusWanted) DrawStatusOverlay();
}

static bool ParseInt(const char* text, int low, int high, int* out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high) return false;
    *out = static_cast<int>(value);
    return true;
}

int main(int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '-') return Usage();
    const std::string outPath = argv[1];
    int frame = 1;
    int occ = -1;  // the answer of the keys' tests, or none
    std::string keys;
    bool status = false;
    for (int i = 2; i < argc; i += 2) {
        if (std::strcmp(argv[i], "--status") == 0) {
            status = true;
            --i;
            continue;
        }
        if (std::strcmp(argv[i], "--layers") == 0) {
            LayersInsetOn = true;
            --i;
            continue;
        }
        if (i + 1 >= argc) return Usage();
        if (std::strcmp(argv[i], "--frame") == 0) {
            if (!ParseInt(argv[i + 1], 1, 48, &frame)) return Usage();
        } else if (std::strcmp(argv[i], "--occ") == 0) {
            if (!ParseInt(argv[i + 1], 0, 1, &occ)) return Usage();
        } else if (std::strcmp(argv[i], "--keys") == 0) {
            keys = argv[i + 1];
        } else {
            return Usage();
        }
    }

    OpenNamedWindow("screenshot");
    glutDisplayFunc(IgnoreDisplay);
    InitScene();
    glutMainLoopEvent();  // let the window be mapped before drawing into it

    ElephFrame = frame;
    Collided = false;
    if (status) {
        if (ExactAnswerOn) StartExactWorker();
        NotePoseReset();
    }
    // Each key is a move of its own, tested as the frame after it would.
    for (const char key : keys) ReplayKey(static_cast<unsigned char>(key));
    if (occ >= 0) Collided = occ == 1;
    if (status) {
        // The picture shows the exact answer of its pose, so it waits for it (a tree is
        // built on first use of a frame), at most a minute.
        for (int i = 0; ExactAnswerOn && i < 12000 && !TakeCurrentExactAnswer(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    StatusWanted = status;
    if (status || LayersInsetOn) OverlayHook = DrawOverlay;
    // The second frame is what every later redisplay shows: it starts with the colour
    // clamping that the first one leaves on.
    DisplayFrame();
    DisplayFrame();
    // The swap copies the back buffer to the window and leaves it in place on the drivers this
    // runs on (Mesa); the back buffer is not clipped by the screen the way the front one is.
    const std::vector<unsigned char> rgb = ReadWindowPixels(GL_BACK, WindowWidth, WindowHeight);
    if (!WritePng(outPath, WindowWidth, WindowHeight, rgb)) return 1;
    std::printf("%s: %dx%d, frame %d, Occ %d\n", outPath.c_str(), WindowWidth, WindowHeight,
                ElephFrame, Collided ? 1 : 0);
    if (status) std::printf("%s\n", StatusText(CurrentStatus()).c_str());
    return 0;
}
