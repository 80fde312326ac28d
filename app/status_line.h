// The status line over the picture: the frame, the GPU's answer with the stage that decided,
// its peels and time, and the exact answer with its clearance and time. Drawn after the
// merge, into the window only, so that no layer and no answer changes.
#pragma once

#include <cstdint>
#include <string>

#include "cd/dispatch.h"

// The figures one line shows.
struct StatusFigures {
    int frame = 1;
    bool gpuTested = false;  // a collision test ran for this pose
    bool gpuError = false;   // the test failed: no answer
    bool gpuCollide = false;
    const char* stage = "";  // CollisionStageName of the deciding stage
    int elephPeels = 0;
    int hhPeels = 0;
    double gpuMs = 0.0;       // wall time of the test
    double gpuTimeMs = -1.0;  // GPU time of its passes (-1: not measured)
    // In contact: the test's depth (negative: minus the clearance), when it measured one.
    bool gpuDepthMeasured = false;
    float gpuDepth = 0.0f;
    bool exactOn = false;     // the exact part is asked at all
    bool exactReady = false;  // the answer for this pose arrived
    bool exactValid = false;
    bool exactCollide = false;
    bool exactFar = false;  // no house point near: clearance is the bound it exceeds
    float clearance = 0.0f;
    float exactDepth = 0.0f;  // of the house points inside the elephant, 0 when none
    double exactMs = 0.0;
    bool solidOn = false;    // the solid elephant (key C)
    const char* solid = "";  // how its last move was resolved: SolidOutcomeWord, "" when taken
};

// Clearances this far from contact are ones the GPU must not get wrong (world units).
constexpr float StatusDisagreementClearance = 0.1f;
// The marker that leads the line when the answers differ.
constexpr const char* StatusDisagreementMarker = "DIFFERS:";

// The two answers differ where |clearance| >= StatusDisagreementClearance.
bool StatusDisagrees(const StatusFigures& figures);
// The line, e.g. "frame 3 | GPU: contact (full, peels 3+2) 4.10 ms | exact: contact,
// clearance -0.312, depth 0.312 (0.84 ms)"; "exact: ..." while the answer is on its way. The
// depth is shown in contact only (0 where the contact is within the tolerance, not inside).
// In solid mode "solid" (or "solid: slid", "solid: stopped", "solid: pushed out") follows the
// frame.
std::string StatusText(const StatusFigures& figures);

// Whether the window shows the line; H toggles it.
extern bool StatusLineOn;

// Draws StatusText at the window's top left into framebuffer 0, and leaves program 0 current.
void DrawStatusLine(const StatusFigures& figures);

// The figures of the current pose, as the line shows them now.
StatusFigures CurrentStatus();
// After each collision test of a new pose: takes its record and asks for the exact answer.
void NoteCollisionTest(const CollisionTestRecord& record);
// The GPU time of a test's timed parts together (-1 when none was measured).
double GpuTotalMs(const CollisionGpuTimes& gpu);
// After the reset: a new pose that no test has answered yet.
void NotePoseReset();
// The current pose's number; the exact answer shown is only ever this pose's.
uint64_t CurrentPoseId();
// Takes an arrived exact answer; true when it is the current pose's and the line changed.
bool TakeCurrentExactAnswer();

// The program's start: the worker (when ExactAnswerOn), the start pose's request and the poll
// that redraws when an answer arrives. The line is drawn by the overlay the program sets
// (DrawProgramOverlay, with the layers inset).
void StartStatusLine();
// The display's overlay hook: the line when StatusLineOn.
void DrawStatusOverlay();
