// screenshot: renders one frame of the default scene exactly as the program shows it and saves
// it as PNG. Run it where shaders/ and models/ lie: screenshot OUT.png [--frame N] [--occ 0|1]
#include <GL/glew.h>
// After GLEW, which must precede every other GL header.
#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app_state.h"
#include "cd/cd_state.h"
#include "model/model_state.h"
#include "render/render_state.h"
#include "app/startup.h"
#include "app/window.h"
#include "frame_readback.h"
#include "png_write.h"
#include "render/display.h"

static int Usage() {
    std::fprintf(stderr, "usage: screenshot OUT.png [--frame N] [--occ 0|1]\n");
    return 2;
}

// Exposure events must not draw by themselves: the frame is drawn once, below.
static void IgnoreDisplay() {}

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
    int occ = 0;
    for (int i = 2; i < argc; i += 2) {
        if (i + 1 >= argc) return Usage();
        if (std::strcmp(argv[i], "--frame") == 0) {
            if (!ParseInt(argv[i + 1], 1, 48, &frame)) return Usage();
        } else if (std::strcmp(argv[i], "--occ") == 0) {
            if (!ParseInt(argv[i + 1], 0, 1, &occ)) return Usage();
        } else {
            return Usage();
        }
    }

    OpenNamedWindow("screenshot");
    glutDisplayFunc(IgnoreDisplay);
    InitScene();
    glutMainLoopEvent();  // let the window be mapped before drawing into it

    ElephFrame = frame;
    Collided = occ == 1;
    // The second frame is what every later redisplay shows: it starts with the colour
    // clamping that the first one leaves on.
    DisplayFrame();
    DisplayFrame();
    // The swap copies the back buffer to the window and leaves it in place on the drivers this
    // runs on (Mesa); the back buffer is not clipped by the screen the way the front one is.
    const std::vector<unsigned char> rgb = ReadWindowPixels(GL_BACK, WindowWidth, WindowHeight);
    if (!WritePng(outPath, WindowWidth, WindowHeight, rgb)) return 1;
    std::printf("%s: %dx%d, frame %d, Occ %d\n", outPath.c_str(), WindowWidth, WindowHeight, frame,
                occ);
    return 0;
}
