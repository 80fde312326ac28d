#include "cd/dispatch.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "cd/capture.h"
#include "cd/cd_state.h"
#include "cd/checkers.h"
#include "cd/gpu_timer.h"
#include "cd/kept_layers.h"
#include "cd/peeling.h"
#include "render/binding.h"
#include "render/camera.h"
#include "render/collision_camera.h"
#include "render/near_house.h"
#include "render/pass.h"
#include "render/programs.h"
#include "render/render_state.h"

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
        case StageError:
            return "error";
    }
    return "unknown";
}

CollisionPose CurrentElephPose() {
    CollisionPose pose;
    pose.frame = ElephFrame;
    std::memcpy(pose.model, ElephModelMatrix, sizeof(pose.model));
    return pose;
}

bool PrepareCollisionCamera(const CollisionPose& pose) {
    PlaceCollisionCamera(pose.frame, pose.model);
    if (CollisionCameraFitted) {
        // The camera follows the elephant: every test has a view of its own.
        ViewDirty = false;
        return true;
    }
    if (!ViewDirty) return false;
    ViewDirty = false;
    SetCollisionViewUniforms();
    return true;
}

static TwoLayerResult Failed(CollisionTestRecord* record, const std::string& why) {
    record->error = true;
    record->errorText += (record->errorText.empty() ? "" : "; ") + why;
    return TwoLayerFailed;
}

static TwoLayerResult Decided(CollisionTestRecord* record, TwoLayerResult result,
                              CollisionStage stage) {
    record->stage = stage;
    return result;
}

// The elephant's two capture layers of the pose's frame: the kept ones (the array layer of the
// front one), else drawn now into slots 3 and 5 (-1).
static int ElephantLayers(int frame, CollisionTestRecord* record) {
    const int kept = KeptFrontLayer(frame);
    if (kept >= 0) {
        record->keptLayers = 2;
        return kept;
    }
    record->passes += CaptureElephFront();
    record->passes += CaptureElephBack();
    return -1;
}

// Every pass of the two-layer test is issued before the first result is read: the front
// pair's checks, the back pair's and the front-back test all come back in one read-back, and
// are then taken in their order.
// The penetration the last two-layer test read back; RunCollisionTest takes it into the record
// of a contact.
static Penetration TestPenetration;

static TwoLayerResult TwoLayerTest(const CollisionPose& pose, CollisionTestRecord* record) {
    BeginGpuPart(GpuCapture);
    const int kept = ElephantLayers(pose.frame, record);
    CollisionScissorOn = true;
    std::memcpy(CollisionScissor, NearHouseOfTest.rect, sizeof(CollisionScissor));
    record->rectPixels = static_cast<long long>(NearHouseOfTest.rect[2]) * NearHouseOfTest.rect[3];
    record->passes += CaptureHouse(kept);
    EndGpuPart();

    BeginGpuPart(GpuChecks);
    record->passes += IssueTwoLayerChecks(kept);
    record->passes += IssuePenetration(kept);
    EndGpuPart();

    TwoLayerChecks checks;
    std::string why;
    ++record->waits;
    if (!ReadTwoLayerChecks(&checks, &why)) return Failed(record, why);
    ReadPenetration(&TestPenetration);
    // A point whose centre pixel lies inside the layer covers that pixel in both house layers,
    // and every covered pixel had a ball for the front-back pass: where either is missing, a
    // pass did not draw, and its silence must not read as "apart".
    if (NearHouseOfTest.pointsSurelyInView > 0 &&
        (!checks.houseFrontCovers || !checks.houseBackCovers)) {
        return Failed(record, "the house's capture drew none of the near points it must show");
    }
    if (checks.houseFrontCovers && !checks.frontBackDrew) {
        return Failed(record, "the front-back test saw none of the near points");
    }
    if (checks.frontChecker) return Decided(record, TwoLayerContact, StageFrontChecker);
    if (checks.frontRejector) return Decided(record, TwoLayerSeparated, StageFrontRejector);
    if (checks.backChecker) return Decided(record, TwoLayerContact, StageBackChecker);
    if (checks.backRejector) return Decided(record, TwoLayerSeparated, StageBackRejector);
    if (checks.frontBack) return Decided(record, TwoLayerSeparated, StageFrontBack);
    return Decided(record, TwoLayerUndecided, StageFull);
}

static void BeginCollisionPasses() {
    // Errors left by whatever ran before belong to it, not to this test.
    while (glGetError() != GL_NO_ERROR) {
    }
}

// What the display expects to find; viewport, draw buffers and depth function it sets itself.
static void RestoreDisplayState() {
    CollisionScissorOn = false;
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 1.0f, 1.0f, 1.0f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    SelectProgram(0);
}

// Any GL error during the test means some pass may not have drawn what it should have.
static void TakeGLErrors(CollisionTestRecord* record) {
    GLenum first = GL_NO_ERROR;
    int count = 0;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        if (count++ == 0) first = e;
        if (count > 64) break;  // a lost context repeats its error forever
    }
    if (count == 0) return;
    char text[96];
    std::snprintf(text, sizeof text, "%d GL error(s), the first 0x%04x", count,
                  static_cast<unsigned>(first));
    Failed(record, text);
}

CollisionTestRecord RunCollisionTest(const CollisionPose& pose) {
    const auto start = std::chrono::steady_clock::now();
    CollisionTestRecord record;
    ReadBackMs = 0.0;
    BeginCollisionPasses();
    // A frame the fitted camera has not kept yet (the program keeps them while idle) is kept
    // first, in the pose all frames are kept in.
    if (CollisionCameraFitted && KeptFrontLayer(pose.frame) < 0 && KeepNextElephFrame(pose.frame)) {
        record.passes += 4;
    }
    record.viewUploaded = PrepareCollisionCamera(pose);
    record.housePoints = NearHouseOfTest.points;
    // Points beyond the frame's box grown by the margin cannot come within the tolerance (nor,
    // with the view camera, can points out of view count): with none left, no pass runs.
    TestPenetration = Penetration();
    const TwoLayerResult result = record.housePoints == 0 || NearHouseOfTest.pointsThatCanTouch == 0
                                      ? Decided(&record, TwoLayerSeparated, StageNothingNear)
                                      : TwoLayerTest(pose, &record);
    if (result == TwoLayerContact) {
        record.answer = true;
    } else if (result == TwoLayerUndecided) {
        BeginGpuPart(GpuFull);
        record.answer = FullTest();
        EndGpuPart();
        record.stage = LastFullTest.capped ? StageFullCap : StageFull;
        record.elephPeels = LastFullTest.elephPeels;
        record.hhPeels = LastFullTest.hhPeels;
        record.passes += LastFullTest.passes;
        record.waits += LastFullTest.waits;
        if (LastFullTest.error) Failed(&record, LastFullTest.errorText);
    }
    double gpu[GpuPartCount];
    ReadGpuParts(gpu);
    record.gpu.capture = gpu[GpuCapture];
    record.gpu.checks = gpu[GpuChecks];
    record.gpu.full = gpu[GpuFull];
    TakeGLErrors(&record);
    RestoreDisplayState();

    if (record.answer && !record.error) {
        record.depth = TestPenetration.depth;
        for (int i = 0; i < 3; ++i) record.normal[i] = TestPenetration.normal[i];
    }
    if (record.error) {
        record.answer = false;
        record.stage = StageError;
        std::fprintf(stderr, "collision test of frame %d failed, no answer: %s\n", pose.frame,
                     record.errorText.c_str());
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    TotalTestTime += ms;
    ++TestCount;
    record.wallMs = ms;
    record.waitMs = ReadBackMs;
    return record;
}

void InitCollisionDetection() {
    DetectGpuTimers();
}

bool KeepElephLayersWhileIdle(int from) {
    BeginCollisionPasses();
    const bool kept = KeepNextElephFrame(from);
    RestoreDisplayState();
    return kept;
}

void KeepEveryElephFrame() {
    BeginCollisionPasses();
    KeepAllElephLayers();
    RestoreDisplayState();
}
