// The one entry point of collision detection: the cheap two-layer test first, the full
// multi-layer test only when that cannot decide, inside a GL state bracket.
#pragma once

// The step that decided a test, in the order the steps run.
enum CollisionStage {
    StageFrontChecker,   // the front pair shows contact
    StageFrontRejector,  // the elephant lies wholly in front of the house
    StageBackChecker,    // the back pair shows contact
    StageBackRejector,   // the house lies wholly in front of the elephant
    StageFrontBack,      // no house point within the elephant's depth span
    StageFull,           // the full test decided
    StageFullCap,        // the full test reached its peel cap and answered true
    StageNothingNear,    // no house point lies near the elephant: no pass ran
};

// Short names for tools: "front-checker", "front-rejector", "back-checker", "back-rejector",
// "frontback", "full", "full-cap", "nothing-near".
const char* CollisionStageName(CollisionStage stage);

// What the last RunCollisionTest did, for tools, tests and benchmarks.
struct CollisionTestRecord {
    bool answer = false;
    CollisionStage stage = StageFrontChecker;
    int elephPeels = 0;  // peels of the full test (0 when the two-layer test decided)
    int hhPeels = 0;
    bool viewUploaded = false;  // ViewDirty was set and the view went to the programs
    int housePoints = 0;        // house points each house pass drew
    int restoredLayers = 0;     // elephant layers restored from the kept ones, not drawn
    double wallMs = 0.0;
};
extern CollisionTestRecord LastCollisionTest;

// True when the elephant and the house collide in the current pose. Adds its wall time to
// TotalTestTime and counts itself in TestCount. Leaves the GL in the display's state.
bool RunCollisionTest();

// The camera of the next collision passes: the fitted camera placed for the current pose, or
// the display's view when it changed (ViewDirty). True when a view went to the programs.
bool PrepareCollisionCamera();

// What the two-layer test settled; the values are the 0, 1, 2 that logs and tools know.
enum TwoLayerResult {
    TwoLayerContact = 0,    // a checker saw contact
    TwoLayerSeparated = 1,  // a rejector or the front-back test proved separation
    TwoLayerUndecided = 2   // only the full test can tell
};
TwoLayerResult TwoLayerTest();
