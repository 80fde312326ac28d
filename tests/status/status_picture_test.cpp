// The status line in a real GL context on the small models: its text for a table of poses
// against the collision record and the exact reference, and the picture it draws over: with
// the line off pixel for pixel the frame without it, with it on only the window's top band
// changes, and no layer or answer.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/exact_worker.h"
#include "app/status_line.h"
#include "cd/dispatch.h"
#include "gl_fixture.h"
#include "model/model_state.h"
#include "reference/poses.h"
#include "reference/reference.h"
#include "render/display.h"
#include "render/readback.h"
#include "render/render_state.h"

namespace {

// The small hall (y up): floor at y = -19.95, far wall at z = 104, a column at x = -157.5,
// z = 115. The elephant's soles lie 1.6 below its origin; yaw 90 turns its length along x.
constexpr float FloorY = -19.95f;
constexpr float SoleDrop = 1.6f;

struct StatusPose {
    const char* name;
    float x, y, z, yaw;
    float tolerance;  // of the exact answer
    bool gpuCollide;
    bool peels;  // the two-layer test cannot decide: the full test peels
    bool exactCollide;
    bool disagrees;
};

const StatusPose StatusPoses[] = {
    {"free before a wall", -130.0f, FloorY + SoleDrop + 0.5f, 104.0f + 0.95f + 0.4f, 90.0f,
     RefContactTolerance, false, false, false, false},
    {"contact by the two-layer test", -148.0f, FloorY + SoleDrop - 0.3f, 125.0f, 90.0f,
     RefContactTolerance, true, false, true, false},
    {"contact settled by peels", -157.5f, FloorY + SoleDrop + 0.5f, 115.0f, 0.0f,
     RefContactTolerance, true, true, true, false},
    // A tolerance wider than the gap makes the exact answer contact where the GPU sees none.
    {"disagreement forced by a wide tolerance", -130.0f, FloorY + SoleDrop + 0.5f,
     104.0f + 0.95f + 0.4f, 90.0f, 1.0f, false, false, true, true},
};

RefScene& OwnReference() {
    static RefScene scene;
    static const bool loaded = LoadRefModels("models/", scene);
    EXPECT_TRUE(loaded);
    return scene;
}

void WaitForExactAnswer() {
    while (!TakeCurrentExactAnswer()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

std::string Figure(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

TEST(StatusLinePoses, TextShowsBothAnswers) {
    if (!ExactAnswerOn) GTEST_SKIP() << "built without the exact answer (LAYERCD_EXACT=OFF)";
    StartExactWorker();
    for (const StatusPose& p : StatusPoses) {
        SCOPED_TRACE(p.name);
        const float t[3] = {p.x, p.y, p.z};
        ElephFrame = 1;
        RefPoseMatrix(t, p.yaw, ElephModelMatrix);
        ExactTolerance = p.tolerance;
        const CollisionTestRecord record = RunCollisionTest(CurrentElephPose());
        Collided = record.answer;
        NoteCollisionTest(record);
        WaitForExactAnswer();
        ExactTolerance = RefContactTolerance;
        const std::string text = StatusText(CurrentStatus());
        const RefAnswer exact =
            ComputeReferenceAnywhere(OwnReference(), 1, ElephModelMatrix, p.tolerance);

        ASSERT_EQ(Collided, p.gpuCollide) << text;
        EXPECT_EQ(record.stage == StageFull || record.stage == StageFullCap, p.peels) << text;
        ASSERT_EQ(exact.collide, p.exactCollide);
        const std::string gpu = std::string("frame 1 | GPU: ") +
                                (p.gpuCollide ? "contact" : "free") + " (" +
                                CollisionStageName(record.stage) + ", ";
        const std::string peels = p.peels ? std::to_string(record.elephPeels) + "+" +
                                                std::to_string(record.hhPeels) + " peels)"
                                          : "no peels)";
        const std::string exactPart = std::string(" | exact: ") +
                                      (p.exactCollide ? "contact" : "free") +
                                      Figure(", clearance %.3f (", exact.clearance);
        const double gpuMs = GpuTotalMs(record.gpu);
        const std::string times = Figure(" %.2f ms", record.wallMs) +
                                  (gpuMs >= 0.0 ? Figure(" (GPU %.2f)", gpuMs) : std::string());
        EXPECT_NE(text.find(gpu + peels + times + exactPart), std::string::npos) << text;
        EXPECT_EQ(text.rfind(StatusDisagreementMarker, 0) == 0, p.disagrees) << text;
        if (p.peels) EXPECT_GT(record.elephPeels + record.hhPeels, 0);
    }
}

// The worker measures the models start-up drew, not the files again: with the model files
// out of its reach it still answers, and as the reference of those files does.
TEST(StatusLinePoses, ExactAnswerComesFromTheProgramsModels) {
    if (!ExactAnswerOn) GTEST_SKIP() << "built without the exact answer (LAYERCD_EXACT=OFF)";
    StopExactWorker();
    const std::string dataDir = ModelDataDir;
    ModelDataDir = "/nonexistent/";
    StartExactWorker();
    const StatusPose& p = StatusPoses[1];
    const float t[3] = {p.x, p.y, p.z};
    ElephFrame = 1;
    RefPoseMatrix(t, p.yaw, ElephModelMatrix);
    NotePoseReset();
    WaitForExactAnswer();
    ModelDataDir = dataDir;
    StopExactWorker();
    const StatusFigures figures = CurrentStatus();
    const RefAnswer exact = ComputeReferenceAnywhere(OwnReference(), 1, ElephModelMatrix);
    ASSERT_TRUE(figures.exactValid) << StatusText(figures);
    EXPECT_EQ(figures.exactCollide, exact.collide);
    EXPECT_EQ(figures.clearance, exact.clearance);
}

// The window, the elephant's layers and the house's kept layers after one more frame.
struct Picture {
    std::vector<unsigned char> window;
    std::vector<float> layers;
};

Picture DrawPicture() {
    DisplayFrame();
    Picture picture;
    picture.window = ReadWindowPixels(GL_BACK, WindowWidth, WindowHeight);
    for (GLuint texture : {SceneTextures[4], SceneTextures[5], HouseTextures[0]}) {
        const std::vector<float> texels = ReadTextureFloat(texture, LayerWidth, LayerHeight);
        picture.layers.insert(picture.layers.end(), texels.begin(), texels.end());
    }
    return picture;
}

TEST(StatusLinePicture, LineOffLeavesThePictureAndLineOnOnlyTheTopBand) {
    const float t[3] = {-148.0f, FloorY + SoleDrop - 0.3f, 125.0f};
    ElephFrame = 1;
    RefPoseMatrix(t, 90.0f, ElephModelMatrix);
    const CollisionTestRecord record = RunCollisionTest(CurrentElephPose());
    Collided = record.answer;
    NoteCollisionTest(record);
    ASSERT_TRUE(Collided);

    OverlayHook = nullptr;
    DisplayFrame();  // the frame every later one equals: clamping as it leaves it
    const Picture before = DrawPicture();

    OverlayHook = DrawStatusOverlay;
    StatusLineOn = false;
    const Picture off = DrawPicture();
    EXPECT_TRUE(off.window == before.window);
    EXPECT_TRUE(off.layers == before.layers);

    StatusLineOn = true;
    const Picture on = DrawPicture();
    OverlayHook = nullptr;
    EXPECT_TRUE(on.layers == before.layers);
    EXPECT_TRUE(Collided);
    // Rows of the image from the top: the line's glyphs stand within its first 30 rows.
    int changed = 0;
    int changedBelowBand = 0;
    for (int row = 0; row < WindowHeight; ++row) {
        for (int i = 0; i < 3 * WindowWidth; ++i) {
            const size_t k = 3 * static_cast<size_t>(row) * WindowWidth + i;
            if (on.window[k] == before.window[k]) continue;
            ++changed;
            if (row >= 30) ++changedBelowBand;
        }
    }
    EXPECT_GT(changed, 1000);
    EXPECT_EQ(changedBelowBand, 0);
}

}  // namespace
