// No GL error anywhere in a session: start-up, 1,000 moves of every kind the Keys table lists
// (the elephant's steps and walk, the camera's moves, both drags, R, H, P), each tested as the
// frame after it would test it, and a drawn frame after every tenth move, with the status line
// as the program draws it. ("--moves N" runs N moves, for a slow driver.) Errors are counted
// through KHR_debug, with the driver's message naming the call, and through glGetError after every
// move and frame, which names the move.
#include <GL/glew.h>
// glew.h must come before any other GL header.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/input.h"
#include "app/startup.h"
#include "app/status_line.h"
#include "cd/cd_state.h"
#include "cd/dispatch.h"
#include "gl_fixture.h"
#include "model/model_state.h"
#include "render/gl_debug.h"
#include "render/render_state.h"

namespace {

int Moves = 1000;                  // "--moves N" sets another number
constexpr int MovesPerFrame = 10;  // 100 frames of 1,000 moves

bool DebugOutputCounts = false;   // KHR_debug counts from before start-up
std::vector<std::string> Raised;  // glGetError's findings: the move and the error
int RaisedCount = 0;

// KHR_debug's count split by where the session was: Mesa's messages do not always name the
// call (a function a core context lacks is "unsupported function called").
enum Part { PartStartUp, PartMoveAndTest, PartFrameWithLine, PartFrameWithoutLine, PartCount };
const char* const PartNames[PartCount] = {"start-up", "moves and their collision tests",
                                          "frames with the status line",
                                          "frames without the status line"};
int PartErrors[PartCount] = {};
int Counted = 0;

void Attribute(Part part) {
    PartErrors[part] += CountedGLErrors() - Counted;
    Counted = CountedGLErrors();
}

void Check(const std::string& where) {
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        if (RaisedCount++ < 20) {
            char code[16];
            std::snprintf(code, sizeof(code), "0x%04x", error);
            Raised.push_back(where + ": " + code);
        }
    }
}

// Start-up as the program's main runs it, counted from before its first GL call.
void StartUpCounted() {
    DebugOutputCounts = CountGLErrors();
    InitScene();
    OverlayHook = DrawStatusOverlay;
    Check("start-up");
    Attribute(PartStartUp);
}

bool ElephantInHall() {
    for (int a = 0; a < 3; ++a) {
        const float p = ElephModelMatrix[12 + a];
        if (p < HHBoundsMin[a] - 2 || p > HHBoundsMax[a] + 2) return false;
    }
    return true;
}

// Move `n` of the session: the kinds take turns. The camera's moves and drags go through the
// functions Shift selects, since glutGetModifiers answers only inside a real input callback.
std::string Move(int n) {
    static const char elephantKeys[] = "adexws ";
    const int kinds = 7 + 6;
    const int kind = n % kinds;
    const int round = n / kinds;
    if (kind < 7) {
        HandleKey(static_cast<unsigned char>(elephantKeys[kind]), 0, 0);
        return std::string("key '") + elephantKeys[kind] + "'";
    }
    switch (kind) {
        case 7: {
            const float h = StepSize;
            const float moves[6][3] = {{h, 0, 0},  {-h, 0, 0}, {0, h, 0},
                                       {0, -h, 0}, {0, 0, h},  {0, 0, -h}};
            MoveView(moves[round % 6]);
            return "camera move " + std::to_string(round % 6);
        }
        case 8:
        case 9:
            DragTurnsView = kind == 9;
            LastMouseX = 500;
            HandleMouseDrag(500 + (round % 2 == 0 ? 7 : -9), 300);
            return DragTurnsView ? "camera drag" : "elephant drag";
        case 10:
            HandleKey('r', 0, 0);
            return "key 'r'";
        case 11:
            HandleKey('h', 0, 0);
            return "key 'h'";
        default:
            HandleKey('p', 0, 0);
            return "key 'p'";
    }
}

TEST(GLErrors, NoneInStartUpMovesAndFrames) {
    std::printf("%s, %s context; KHR_debug %s\n", glGetString(GL_RENDERER),
                CoreProfile ? "core" : "compatibility", DebugOutputCounts ? "counts" : "absent");
    // HandleKey asks glutGetModifiers, which warns on every call from outside a real input
    // callback; the answer (no modifier) is what the moves want. Findings go to stdout.
    ASSERT_NE(std::freopen("/dev/null", "w", stderr), nullptr);
    const int testsBefore = TestCount;
    int frames = 0;
    for (int n = 0; n < Moves; ++n) {
        const std::string move = Move(n);
        if (!ElephantInHall()) HandleKey('r', 0, 0);
        KeepElephLayersWhileIdle(ElephFrame);
        RunPendingTest();
        Check("move " + std::to_string(n) + " (" + move + ")");
        Attribute(PartMoveAndTest);
        if ((n + 1) % MovesPerFrame == 0) {
            const bool line = StatusLineOn;
            DrawProgramFrame();
            glutSwapBuffers();
            ++frames;
            Check("frame " + std::to_string(frames) + (line ? " with" : " without") +
                  " the status line");
            Attribute(line ? PartFrameWithLine : PartFrameWithoutLine);
        }
    }
    std::printf(
        "%d moves, %d collision tests, %d frames: %d errors by KHR_debug, %d by "
        "glGetError\n",
        Moves, TestCount - testsBefore, frames, CountedGLErrors(), RaisedCount);
    for (int part = 0; part < PartCount; ++part) {
        std::printf("  %s: %d errors\n", PartNames[part], PartErrors[part]);
    }
    for (const std::string& message : CountedGLErrorMessages()) {
        std::printf("  KHR_debug: %s\n", message.c_str());
    }
    for (const std::string& raised : Raised) std::printf("  glGetError: %s\n", raised.c_str());
    EXPECT_TRUE(DebugOutputCounts) << "every driver here offers KHR_debug";
    EXPECT_GE(TestCount - testsBefore, Moves / 2) << "the moves must run collision tests";
    EXPECT_EQ(frames, Moves / MovesPerFrame);
    EXPECT_EQ(CountedGLErrors(), 0);
    EXPECT_EQ(RaisedCount, 0);
}

}  // namespace

int main(int argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--moves") == 0 && i + 1 < argc) {
            Moves = std::atoi(argv[++i]);
        } else {
            argv[kept++] = argv[i];
        }
    }
    return RunGLTests(kept, argv, StartUpCounted);
}
