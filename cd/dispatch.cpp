#include "cd/dispatch.h"

#include <chrono>

#include "cd/capture.h"
#include "cd/cd_state.h"
#include "cd/checkers.h"
#include "cd/kept_layers.h"
#include "cd/peeling.h"
#include "model/model_state.h"
#include "render/binding.h"
#include "render/camera.h"
#include "render/collision_camera.h"
#include "render/pass.h"
#include "render/programs.h"
#include "render/render_state.h"

CollisionTestRecord LastCollisionTest;

const char* CollisionStageName(CollisionStage stage) {
    switch (stage) {
        case StageFrontChecker:
            return "front-checker";
        case StageFrontRejector:
            return "front-rejector";
        case StageBackChecker:
            return "back-checker";
        case StageBackRejector:
            return "back-rejector";
        case StageFrontBack:
            return "frontback";
        case StageFull:
            return "full";
        case StageFullCap:
            return "full-cap";
        case StageNothingNear:
            return "nothing-near";
    }
    return "unknown";
}

static TwoLayerResult Decided(TwoLayerResult result, CollisionStage stage) {
    LastCollisionTest.stage = stage;
    return result;
}

// The elephant's layer of the current frame: restored when kept, else captured and kept.
static void CaptureElephant(bool front) {
    if (RestoreElephLayer(ElephFrame, front)) {
        ++LastCollisionTest.restoredLayers;
        return;
    }
    if (front) {
        CaptureFront(ElephObject);
    } else {
        CaptureBack(ElephObject);
    }
    KeepElephLayer(ElephFrame, front);
}

TwoLayerResult TwoLayerTest() {
    CaptureFront(HHObject);
    CaptureElephant(true);
    if (RunChecker(2, 3)) return Decided(TwoLayerContact, StageFrontChecker);
    if (RunRejector(true, 2, 3)) return Decided(TwoLayerSeparated, StageFrontRejector);
    CaptureBack(HHObject);
    CaptureElephant(false);
    if (RunChecker(4, 5)) return Decided(TwoLayerContact, StageBackChecker);
    if (RunRejector(false, 4, 5)) return Decided(TwoLayerSeparated, StageBackRejector);
    if (RunFrontBack()) return Decided(TwoLayerSeparated, StageFrontBack);
    return Decided(TwoLayerUndecided, StageFull);
}

// What the display expects to find; viewport, draw buffers and depth function it sets itself.
static void RestoreDisplayState() {
    glClearColor(0.0f, 1.0f, 1.0f, 1.0f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    SelectProgram(0);
    SetColorClamping(GL_TRUE);
    glEnable(GL_ALPHA_TEST);
    glFinish();
}

bool PrepareCollisionCamera() {
    if (CollisionCameraFitted) {
        // The camera follows the elephant: every test has a view of its own.
        ViewDirty = false;
        PlaceCollisionCamera();
        return true;
    }
    if (!ViewDirty) return false;
    ViewDirty = false;
    SetCollisionViewUniforms();
    return true;
}

bool RunCollisionTest() {
    const auto start = std::chrono::steady_clock::now();
    LastCollisionTest = CollisionTestRecord();
    bool answer = false;
    SetColorClamping(GL_FALSE);
    glDisable(GL_ALPHA_TEST);
    LastCollisionTest.viewUploaded = PrepareCollisionCamera();
    LastCollisionTest.housePoints = CollisionHousePoints();
    // Points beyond the box cannot come within the tolerance: with none inside, no pass runs.
    const TwoLayerResult result = LastCollisionTest.housePoints == 0
                                      ? Decided(TwoLayerSeparated, StageNothingNear)
                                      : TwoLayerTest();
    if (result == TwoLayerContact) {
        answer = true;
    } else if (result == TwoLayerSeparated) {
        answer = false;
    } else {
        answer = FullTest();
        LastCollisionTest.stage = LastFullTest.capped ? StageFullCap : StageFull;
        LastCollisionTest.elephPeels = LastFullTest.elephPeels;
        LastCollisionTest.hhPeels = LastFullTest.hhPeels;
    }
    RestoreDisplayState();

    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    TotalTestTime += ms;
    ++TestCount;
    LastCollisionTest.answer = answer;
    LastCollisionTest.wallMs = ms;
    return answer;
}
