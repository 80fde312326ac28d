// The status line in a real GL context on the small models: its text for a table of poses
// against the collision record and the exact reference, and the picture it draws over: with
// the line off pixel for pixel the frame without it, with it on only the window's top band
// changes, and no layer or answer. The line's pixels are the font's glyphs in its colours
// over a shadow, pixel for pixel the bitmaps freeglut draws in a compatibility context, drawn
// without a GL error, and the frames and tests after it are those that it was never drawn in.
#include <GL/glew.h>
// glew.h must come before any other GL header.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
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
#include "render/font_9x15.h"
#include "render/programs.h"
#include "render/readback.h"
#include "render/render_state.h"

// Whether the run asked for a compatibility context ("--compat"; main.cpp).
extern bool CompatRun;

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
        RefPenetration penetration;
        const RefAnswer exact = ComputeReferenceAnywhere(OwnReference(), 1, ElephModelMatrix,
                                                         p.tolerance, &penetration);

        ASSERT_EQ(Collided, p.gpuCollide) << text;
        EXPECT_EQ(record.stage == StageFull || record.stage == StageFullCap, p.peels) << text;
        ASSERT_EQ(exact.collide, p.exactCollide);
        std::string gpuDepth;
        if (p.gpuCollide && record.depthMeasured) {
            gpuDepth = record.depth > 0.0f ? Figure(", depth %.3f", record.depth)
                                           : Figure(", clearance %.3f", -record.depth);
        }
        const std::string gpu = std::string("frame 1 | GPU: ") +
                                (p.gpuCollide ? "contact" : "free") + gpuDepth + " (" +
                                CollisionStageName(record.stage) + ", ";
        const std::string peels = p.peels ? std::to_string(record.elephPeels) + "+" +
                                                std::to_string(record.hhPeels) + " peels)"
                                          : "no peels)";
        const std::string exactPart =
            std::string(" | exact: ") + (p.exactCollide ? "contact" : "free") +
            Figure(", clearance %.3f", exact.clearance) +
            (p.exactCollide ? Figure(", depth %.3f", penetration.depth) : std::string()) + " (";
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
    RefPenetration penetration;
    const RefAnswer exact = ComputeReferenceAnywhere(OwnReference(), 1, ElephModelMatrix,
                                                     RefContactTolerance, &penetration);
    ASSERT_TRUE(figures.exactValid) << StatusText(figures);
    EXPECT_EQ(figures.exactCollide, exact.collide);
    EXPECT_EQ(figures.clearance, exact.clearance);
    EXPECT_EQ(figures.exactDepth, penetration.depth);
    EXPECT_GT(figures.exactDepth, 0.0f);  // the pose sinks the soles into the floor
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

// The elephant's soles sunk into the nave floor: a contact the two-layer test decides.
void PlaceContactPose() {
    const float t[3] = {-148.0f, FloorY + SoleDrop - 0.3f, 125.0f};
    ElephFrame = 1;
    RefPoseMatrix(t, 90.0f, ElephModelMatrix);
}

TEST(StatusLinePicture, LineOffLeavesThePictureAndLineOnOnlyTheTopBand) {
    PlaceContactPose();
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

// Lines whose texts hold every printable character once (the stage is shown as it is given),
// plain and in both kinds of warning.
struct LineCase {
    const char* name;
    StatusFigures figures;
    bool warns;
};

std::string Printable(int first, int last) {
    std::string text;
    for (int ch = first; ch <= last; ++ch) text += static_cast<char>(ch);
    return text;
}

std::vector<LineCase> LineCases() {
    static const std::string low = Printable(32, 63);
    static const std::string middle = Printable(64, 95);
    static const std::string high = Printable(96, 126);
    StatusFigures plain;
    plain.frame = 7;
    plain.gpuTested = true;
    plain.stage = low.c_str();
    plain.gpuMs = 1.25;
    StatusFigures differs = plain;
    differs.stage = middle.c_str();
    differs.exactOn = true;
    differs.exactReady = true;
    differs.exactValid = true;
    differs.exactCollide = true;
    differs.clearance = -0.5f;
    StatusFigures error = plain;
    error.gpuError = true;
    StatusFigures pending = plain;
    pending.stage = high.c_str();
    pending.gpuCollide = true;
    pending.exactOn = true;
    StatusFigures ordinary = plain;
    ordinary.frame = 3;
    ordinary.stage = "front-rejector";
    ordinary.exactOn = true;
    ordinary.exactReady = true;
    ordinary.exactValid = true;
    ordinary.clearance = 0.4f;
    ordinary.exactMs = 0.84;
    return {{"an ordinary line", ordinary, false},
            {"plain, characters 32 to 63", plain, false},
            {"answers differ, characters 64 to 95", differs, true},
            {"GPU error", error, true},
            {"exact answer pending, characters 96 to 126", pending, false}};
}

// What the overlays below draw, and the first GL error the program's line raised.
const LineCase* DrawnCase = nullptr;
GLenum LineError = GL_NO_ERROR;

void ProgramLineOverlay() {
    while (glGetError() != GL_NO_ERROR) {
    }
    DrawStatusLine(DrawnCase->figures);
    LineError = glGetError();
}

// The line as it was drawn before a program drew it: freeglut's bitmaps of the same font in
// the fixed pipeline, which only a compatibility context has.
void BitmapLineOverlay() {
    const std::string text = StatusText(DrawnCase->figures);
    const unsigned char* chars = reinterpret_cast<const unsigned char*>(text.c_str());
    SelectProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const int x = 8;
    const int y = WindowHeight - 20;
    // The raster colour is taken when the raster position is set.
    glColor3f(0.0f, 0.0f, 0.0f);
    glWindowPos2i(x + 1, y - 1);
    glutBitmapString(GLUT_BITMAP_9_BY_15, chars);
    if (DrawnCase->warns) {
        glColor3f(1.0f, 0.55f, 0.0f);
    } else {
        glColor3f(1.0f, 1.0f, 1.0f);
    }
    glWindowPos2i(x, y);
    glutBitmapString(GLUT_BITMAP_9_BY_15, chars);
}

// One more frame with the overlay (none: nullptr), as the window shows it (rows from the top).
std::vector<unsigned char> FrameWith(void (*overlay)()) {
    OverlayHook = overlay;
    DisplayFrame();
    OverlayHook = nullptr;
    return ReadWindowPixels(GL_BACK, WindowWidth, WindowHeight);
}

int DifferingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int differing = 0;
    for (size_t k = 0; k + 2 < a.size() && k + 2 < b.size(); k += 3) {
        if (a[k] != b[k] || a[k + 1] != b[k + 1] || a[k + 2] != b[k + 2]) ++differing;
    }
    return differing;
}

// Sets the pixels of the font's ink of text in picture, cells from column x and baseline row
// baseline (window rows from the bottom) on, to rgb.
void PaintText(std::vector<unsigned char>& picture, const std::string& text, int x, int baseline,
               const unsigned char rgb[3]) {
    for (size_t i = 0; i < text.size(); ++i) {
        for (int r = 0; r < FontCellHeight; ++r) {
            for (int c = 0; c < FontCellWidth; ++c) {
                if (!FontInk(static_cast<unsigned char>(text[i]), c, r)) continue;
                const int wx = x + static_cast<int>(i) * FontCellWidth + c;
                const int wy = baseline - FontDescent + FontCellHeight - 1 - r;
                if (wx < 0 || wx >= WindowWidth || wy < 0 || wy >= WindowHeight) continue;
                const size_t k =
                    3 * (static_cast<size_t>(WindowHeight - 1 - wy) * WindowWidth + wx);
                for (int j = 0; j < 3; ++j) picture[k + j] = rgb[j];
            }
        }
    }
}

// The window the line must leave over `under`: at x = 8 and baseline 20 rows below the top
// the glyphs in white or, warning, in orange (1, 0.55, 0 as 8-bit values), over their black
// shadow one pixel right and down.
std::vector<unsigned char> ExpectedLine(std::vector<unsigned char> under, const LineCase& line) {
    const std::string text = StatusText(line.figures);
    const unsigned char black[3] = {0, 0, 0};
    const unsigned char white[3] = {255, 255, 255};
    const unsigned char orange[3] = {255, static_cast<unsigned char>(std::lround(0.55 * 255)), 0};
    PaintText(under, text, 8 + 1, WindowHeight - 20 - 1, black);
    PaintText(under, text, 8, WindowHeight - 20, line.warns ? orange : white);
    return under;
}

TEST(StatusLineDrawing, GlyphsOfTheFontInTheLinesColoursWithoutGLErrors) {
    PlaceContactPose();
    for (const LineCase& line : LineCases()) {
        SCOPED_TRACE(line.name);
        ASSERT_EQ(StatusDisagrees(line.figures) || line.figures.gpuError, line.warns);
        DrawnCase = &line;
        const std::vector<unsigned char> under = FrameWith(nullptr);
        LineError = GL_INVALID_INDEX;
        const std::vector<unsigned char> drawn = FrameWith(ProgramLineOverlay);
        EXPECT_EQ(LineError, static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_GT(DifferingPixels(drawn, under), 500) << "the line drew next to nothing";
        EXPECT_EQ(DifferingPixels(drawn, ExpectedLine(under, line)), 0) << StatusText(line.figures);
    }
}

// The glyphs that X11's misc-fixed 9x15 redrew after freeglut made its GLUT_BITMAP_9_BY_15 of
// it (xfonts-base 1.0.5 against freeglut 3.4.0): in the cells of these the bitmaps show the
// older shapes, in every other cell they are the font's glyphs as the program draws them.
constexpr const char* RedrawnGlyphs = "$'*7BDEF`";

// Whether window pixel (wx, wy) lies in the cell, or the shadow's cell, of a character of text
// that RedrawnGlyphs holds.
bool InRedrawnCell(const std::string& text, int wx, int wy) {
    const int baseline = WindowHeight - 20;
    for (int shadow = 0; shadow <= 1; ++shadow) {
        const int bottom = baseline - shadow - FontDescent;
        const int column = wx - 8 - shadow;
        if (wy < bottom || wy >= bottom + FontCellHeight || column < 0) continue;
        const size_t i = static_cast<size_t>(column / FontCellWidth);
        if (i < text.size() && std::strchr(RedrawnGlyphs, text[i]) != nullptr) return true;
    }
    return false;
}

TEST(StatusLineDrawing, EqualsTheBitmapFontOfTheFixedPipeline) {
    if (!CompatRun) GTEST_SKIP() << "a core profile has no bitmaps to compare with";
    // The "--compat" run is the one place the comparison is made: it must not pass by
    // skipping when the fixture hands out another kind of context.
    ASSERT_FALSE(CoreProfile) << "the comparison with freeglut's bitmaps needs a compatibility "
                                 "context";
    PlaceContactPose();
    for (const LineCase& line : LineCases()) {
        SCOPED_TRACE(line.name);
        const std::string text = StatusText(line.figures);
        DrawnCase = &line;
        const std::vector<unsigned char> under = FrameWith(nullptr);
        const std::vector<unsigned char> bitmaps = FrameWith(BitmapLineOverlay);
        const std::vector<unsigned char> drawn = FrameWith(ProgramLineOverlay);
        int redrawn = 0;
        int elsewhere = 0;
        for (int k = 0; k < WindowWidth * WindowHeight; ++k) {
            if (std::equal(&drawn[3 * k], &drawn[3 * k + 3], &bitmaps[3 * k])) continue;
            const int wx = k % WindowWidth;
            const int wy = WindowHeight - 1 - k / WindowWidth;
            ++(InRedrawnCell(text, wx, wy) ? redrawn : elsewhere);
        }
        const int linePixels = DifferingPixels(bitmaps, under);
        const bool hasRedrawn = text.find_first_of(RedrawnGlyphs) != std::string::npos;
        std::printf(
            "%s: the bitmaps change %d pixels; the program's line differs from them in %d "
            "pixels of redrawn glyphs' cells and %d elsewhere\n",
            line.name, linePixels, redrawn, elsewhere);
        EXPECT_GT(linePixels, 500);
        EXPECT_EQ(elsewhere, 0) << text;
        // The list holds only glyphs that do differ: a line without them is equal throughout.
        EXPECT_EQ(redrawn > 0, hasRedrawn) << text;
    }
}

// The font texture on a unit of its own, and every state the line sets, are nothing a pass
// or a test reads: the house's kept layers, for one, stay on their units for the next frame.
TEST(StatusLineDrawing, LaterFramesAndTestsAreAsWithoutTheLine) {
    PlaceContactPose();
    const CollisionTestRecord first = RunCollisionTest(CurrentElephPose());
    Collided = first.answer;
    const std::vector<unsigned char> without = FrameWith(nullptr);
    const std::vector<LineCase> cases = LineCases();
    DrawnCase = &cases[1];
    const std::vector<unsigned char> with = FrameWith(ProgramLineOverlay);
    const std::vector<unsigned char> after = FrameWith(nullptr);
    const CollisionTestRecord again = RunCollisionTest(CurrentElephPose());
    EXPECT_GT(DifferingPixels(with, without), 500);
    EXPECT_EQ(DifferingPixels(after, without), 0);
    EXPECT_FALSE(again.error);
    EXPECT_EQ(again.answer, first.answer);
    EXPECT_EQ(again.stage, first.stage);
}

}  // namespace
