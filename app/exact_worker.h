// The exact answer beside the GPU's: a worker thread asks the fast exact reference for the
// latest pose, so that the key handlers never wait for it. One pending request at a time, the
// newest replacing an older one that has not started; an answer is published only while its
// pose is still the newest requested. The reference reads the program's own models
// (ProgramModelSet), never the files again, and from the start builder threads make the
// frames' trees, the frames after the newest request first, so that an answer seldom waits for
// one. Built only with LAYERCD_EXACT; otherwise every call does nothing and no answer ever
// comes.
#pragma once

#include <cstdint>
#include <functional>

#ifndef LAYERCD_EXACT
#define LAYERCD_EXACT 0
#endif

struct RefScene;

// Whether the program asks for exact answers: the LAYERCD_EXACT build setting, which a
// benchmark may turn off to compare.
extern bool ExactAnswerOn;
// Contact tolerance of the requests (world units), the reference's default; tests change it.
extern float ExactTolerance;

struct ExactAnswer {
    uint64_t poseId = 0;
    bool valid = false;  // false when the scene could not be loaded or lacks the frame
    bool collide = false;
    float clearance = 0.0f;  // smallest signed distance, negative inside
    bool far = false;        // no house point near: clearance holds the bound it exceeds
    // How deep the house points inside the elephant are and the way out (RefPenetration):
    // depth 0 and normal (0, 0, 0) when no point is inside.
    float depth = 0.0f;
    float normal[3] = {0.0f, 0.0f, 0.0f};
    double ms = 0.0;  // the worker's time for this answer, tree building and depth included
};

// Makes the scene on the worker thread. The program passes nothing and gets its own models
// as start-up uploaded them (ProgramModelSet: call StartExactWorker after start-up); tests may
// pass their own.
using ExactSceneLoader = std::function<bool(RefScene&)>;
// Called on the worker after an answer is computed, before it is published (tests only).
using ExactComputedHook = std::function<void(uint64_t poseId)>;

// Starts the worker (once; a second call while it runs does nothing) and makes the process's
// exit stop it.
void StartExactWorker(ExactSceneLoader loader = nullptr, ExactComputedHook computed = nullptr);
// Asks for the answer of a pose: frame 1 to 48 and its column-major model matrix.
void RequestExactAnswer(uint64_t poseId, int frame, const float modelMatrix[16]);
// The last published answer, once: false when none arrived since the last call.
bool TakeExactAnswer(ExactAnswer* answer);
// Stops the worker and its tree builder and joins them: a tree being built is given up at
// its next step, an answer being computed is finished (a millisecond or so); pending requests
// are dropped. Safe to call when it is not running.
void StopExactWorker();
// Answers the worker has computed since it started, published or dropped.
int ExactComputations();
