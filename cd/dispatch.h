// The one entry point of collision detection: the cheap two-layer test first, the full
// multi-layer test only when that cannot decide, inside a GL state bracket. A test is a call:
// the pose goes in, its record comes out.
#pragma once

#include <string>

// The step that decided a test: the two-layer test's checks in the order they are taken, the
// full test, then the answers that no check gave.
enum CollisionStage {
    StageFrontChecker,   // the front pair shows contact
    StageFrontRejector,  // the elephant lies wholly in front of the house
    StageBackChecker,    // the back pair shows contact
    StageBackRejector,   // the house lies wholly in front of the elephant
    StageFrontBack,      // no house point within the elephant's depth span
    StageFull,           // the full test decided
    StageFullCap,        // the full test reached its peel cap and answered true
    StageNothingNear,    // no house point lies near the elephant: no pass ran
    StageError,          // a pass did not run or the GL raised an error: no answer
};

// Short names for tools: "front-checker", "front-rejector", "back-checker", "back-rejector",
// "frontback", "full", "full-cap", "nothing-near", "error".
const char* CollisionStageName(CollisionStage stage);

// The pose a test answers: the elephant's animation frame (1 to 48) and its model matrix
// (column-major).
struct CollisionPose {
    int frame = 1;
    float model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
// The pose the display shows now (ElephFrame, ElephModelMatrix).
CollisionPose CurrentElephPose();

// GPU time of a test's parts in ms, from timer queries (-1: not measured, where the context
// has no timer queries or a result was not ready when the test ended).
struct CollisionGpuTimes {
    double capture = -1.0;  // the house's capture layers (and the elephant's, when not kept)
    double checks = -1.0;   // the two-layer test's checking passes
    double full = -1.0;     // every pass of the full test
};

// What one RunCollisionTest did, for the program's status line, tools, tests and benchmarks.
struct CollisionTestRecord {
    bool answer = false;  // contact; always false when error is set
    CollisionStage stage = StageFrontChecker;
    bool error = false;  // no answer: why is in errorText (also printed on standard error)
    std::string errorText;
    int elephPeels = 0;  // peels of the full test (0 when the two-layer test decided)
    int hhPeels = 0;
    bool viewUploaded = false;  // the collision programs received a new view
    int housePoints = 0;        // house points each house pass drew
    int keptLayers = 0;         // elephant layers read from the kept ones instead of drawn
    int passes = 0;             // passes issued (each a program draw into a target)
    int waits = 0;              // times the CPU waited for the GPU (result read-backs)
    long long rectPixels = 0;   // layer pixels each pass after the house capture covered
    double wallMs = 0.0;
    double waitMs = 0.0;  // of wallMs, the time spent in the waits
    CollisionGpuTimes gpu;
    // What the test leaves in the collision layers for the layers inset to show: the kept
    // layer of the elephant's front capture (-1: none), the layer rectangle its house passes
    // and checks covered (0 wide when none ran), and whether the full test ran after the
    // two-layer test (the house sums are then the inset's saved copy, the check bits those of
    // its last peel).
    int keptFront = -1;
    int layerRect[4] = {0, 0, 0, 0};
    bool fullTestRan = false;
    // With a contact answer (and depthMeasured), from the tested frame's distance volume: how
    // far the deepest near house point lies inside the elephant (world units; negative when
    // none lies inside: minus the nearest one's clearance), and the unit direction (world
    // space) in which moving the elephant reduces the penetration fastest ((0, 0, 0) with no
    // point inside). All 0 for every other answer.
    bool depthMeasured = false;
    float depth = 0.0f;
    float normal[3] = {0.0f, 0.0f, 0.0f};
};

// What the tests need before the first: the timer queries (start-up, once the targets exist).
void InitCollisionDetection();
// Under the fitted camera, keeps the elephant's layers of one more frame (the first from
// `from` on that has none), inside the collision passes' GL state; false once every frame is
// kept. The program calls it while idle, so that no test pays for a frame's capture.
bool KeepElephLayersWhileIdle(int from);
// Keeps every frame's layers now (tools and benchmarks that time tests from the start).
void KeepEveryElephFrame();

// Tests the pose. Adds its wall time to TotalTestTime and counts itself in TestCount. Leaves
// the GL in the display's state.
CollisionTestRecord RunCollisionTest(const CollisionPose& pose);

// The camera of the next collision passes for the pose: the fitted camera placed for it, or
// the display's view when it changed (ViewDirty). True when a view went to the programs.
bool PrepareCollisionCamera(const CollisionPose& pose);

// What the two-layer test settled; the values are the 0, 1, 2 that logs and tools know.
enum TwoLayerResult {
    TwoLayerContact = 0,    // a checker saw contact
    TwoLayerSeparated = 1,  // a rejector or the front-back test proved separation
    TwoLayerUndecided = 2,  // only the full test can tell
    TwoLayerFailed = 3      // a pass did not run: no answer
};
