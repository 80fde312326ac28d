// cdwalk [--models DIR] [--solid [--exact-moves]] KEYS
// Replays KEYS (the keys of the README's Keys table as one string, as screenshot --keys takes
// them) from the start pose through the program's own key handling, one key per frame, and
// prints one line per key: the pose it leads to as a poses-file line (frame and model matrix,
// and the view matrix should it differ from the start view), then after '#' the GPU's answer
// for that pose (1 collide, 0 not, "-" when a pass did not draw: the status is then 1) and the
// stage that decided it, then the GPU's depth and normal (x y z) of a contact ("0 0 0 0" when
// it found none, "- - - -" when a pass did not draw). Besides the Keys table's keys, '<' and '>'
// are a left drag of TurnPixels to the left or right, which turns the elephant. A key that ran no
// test of its own (R, H, P, a key the table lacks) has its pose tested here, so every line is
// answered. The output is a poses file for cdtruth and cdprobe. --solid starts with the solid
// elephant on (key C toggles it too).
// --exact-moves resolves the solid moves with the exact reference instead of the GPU test (its
// answer, depth, and the clearance's gradient as the normal), to tell what the resolution does
// with exact figures from what the GPU's estimates make of it; the printed answers stay the
// GPU's.
// Runs where shaders/ and models/ lie; --models DIR takes the models from DIR. Needs an X
// display (Xvfb will do).
#include <GL/glew.h>
// glew.h must come before any other GL header.
#include <GL/freeglut.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/app_state.h"
#include "app/input.h"
#include "app/solid_move.h"
#include "app/startup.h"
#include "app/window.h"
#include "cd/cd_state.h"
#include "cd/dispatch.h"
#include "model/model_set.h"
#include "model/model_state.h"
#include "reference/poses.h"
#include "reference/reference.h"
#include "render/render_state.h"

namespace fs = std::filesystem;

// The pixels of one '<' or '>' drag: 0.2 degrees, the elephant swung by about 0.7 world units
// about the world's vertical axis at the default start pose, a little more than a key's step.
constexpr int TurnPixels = 2;

static int Usage() {
    std::fprintf(stderr, "usage: cdwalk [--models DIR] [--solid [--exact-moves]] KEYS\n");
    return 2;
}

// The exact stand-in for the GPU test of a solid move (--exact-moves): the program's own models.
static RefScene ExactScene;

static CollisionTestRecord ExactMoveTest(const CollisionPose& pose) {
    CollisionTestRecord record;
    const RefAnswer answer = ComputeReferenceAnywhere(ExactScene, pose.frame, pose.model);
    record.answer = answer.collide;
    record.stage = answer.collide ? StageFrontChecker : StageFrontRejector;
    if (!answer.collide) return record;
    record.depth = std::max(0.0f, -answer.clearance);
    // Moving the elephant up the clearance's gradient takes it out fastest.
    constexpr float h = 0.01f;
    float gradient[3], squared = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        CollisionPose moved = pose;
        moved.model[12 + axis] = pose.model[12 + axis] + h;
        const float up = ComputeReferenceAnywhere(ExactScene, moved.frame, moved.model).clearance;
        moved.model[12 + axis] = pose.model[12 + axis] - h;
        const float down = ComputeReferenceAnywhere(ExactScene, moved.frame, moved.model).clearance;
        gradient[axis] = (up - down) / (2.0f * h);
        squared += gradient[axis] * gradient[axis];
    }
    if (squared > 1e-6f) {
        for (int axis = 0; axis < 3; ++axis)
            record.normal[axis] = gradient[axis] / std::sqrt(squared);
    }
    return record;
}

// The program reads ModelDataDir + "models/": another model directory is reached through a
// scratch directory that links it under that name, removed when the tool ends.
struct ModelLink {
    std::string scratch;
    ~ModelLink() {
        std::error_code ignored;
        if (!scratch.empty()) fs::remove_all(scratch, ignored);
    }
    bool Make(const std::string& models) {
        std::error_code error;
        if (!fs::is_directory(models, error)) {
            std::fprintf(stderr, "cdwalk: %s: not a directory\n", models.c_str());
            return false;
        }
        char pattern[] = "/tmp/cdwalk-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return false;
        scratch = pattern;
        fs::create_directory_symlink(fs::absolute(models), scratch + "/models", error);
        if (error) {
            std::fprintf(stderr, "cdwalk: %s: %s\n", models.c_str(), error.message().c_str());
            return false;
        }
        ModelDataDir = scratch + "/";
        return true;
    }
};

int main(int argc, char** argv) {
    std::string models;
    const char* keys = nullptr;
    bool solid = false, exactMoves = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--models") == 0 && i + 1 < argc) {
            models = argv[++i];
        } else if (std::strcmp(argv[i], "--solid") == 0) {
            solid = true;
        } else if (std::strcmp(argv[i], "--exact-moves") == 0) {
            exactMoves = true;
        } else if (keys == nullptr && std::strncmp(argv[i], "--", 2) != 0) {
            keys = argv[i];  // a key string may start with any key, '-' included
        } else {
            return Usage();
        }
    }
    if (keys == nullptr || (exactMoves && !solid)) return Usage();

    ModelLink link;
    if (!models.empty() && !link.Make(models)) return 1;
    OpenNamedWindow("cdwalk");
    InitScene();
    if (HHPointCount == 0 || ElephVertexCount == 0) {
        std::fprintf(stderr, "cdwalk: the models did not load\n");
        return 1;
    }

    SetSolidMode(solid);
    if (exactMoves) {
        ExactScene = MakeRefScene(ProgramModelSet());
        SolidTester = ExactMoveTest;
    }

    float startView[16];
    std::memcpy(startView, ViewMatrix, sizeof(startView));
    std::printf(
        "# frame, model matrix (column-major) [, view matrix] # GPU answer, stage, "
        "depth, normal x y z\n");
    int failed = 0, mostTests = 0;
    const int testsBefore = TestCount;
    for (const char* key = keys; *key != '\0'; ++key) {
        const int testsThen = TestCount;
        CollisionTestRecord test;
        const bool turn = *key == '<' || *key == '>';
        const bool tested = turn ? ReplayTurn(*key == '<' ? -TurnPixels : TurnPixels, &test)
                                 : ReplayKey(static_cast<unsigned char>(*key), &test);
        // The line's answer is the GPU's, whatever resolved the move.
        if (!tested || exactMoves) {
            test = RunCollisionTest(CurrentElephPose());
        }
        mostTests = std::max(mostTests, TestCount - testsThen);
        const CollisionPose now = CurrentElephPose();
        RefPose pose;
        pose.frame = now.frame;
        std::memcpy(pose.model, now.model, sizeof(pose.model));
        pose.hasView = std::memcmp(ViewMatrix, startView, sizeof(startView)) != 0;
        std::memcpy(pose.view, ViewMatrix, sizeof(pose.view));
        // A test whose passes did not all draw has no answer: "-", and the status says so.
        failed += test.error ? 1 : 0;
        std::printf("%s # %s %s ", FormatRefPose(pose).c_str(),
                    test.error ? "-" : (test.answer ? "1" : "0"), CollisionStageName(test.stage));
        if (test.error) {
            std::printf("- - - -\n");
        } else if (!test.answer) {
            std::printf("0 0 0 0\n");
        } else {
            std::printf("%.6g %.6g %.6g %.6g\n", test.depth, test.normal[0], test.normal[1],
                        test.normal[2]);
        }
    }
    // What the walk cost: solid moves test several poses per key.
    std::fprintf(stderr, "cdwalk: %zu keys, %d collision tests, at most %d for one key\n",
                 std::strlen(keys), TestCount - testsBefore, mostTests);
    if (failed > 0) {
        std::fprintf(stderr, "cdwalk: %d of %zu tests failed and gave no answer\n", failed,
                     std::strlen(keys));
        return 1;
    }
    return 0;
}
