// The house's kept layers: over a session of elephant moves, camera moves, a reshape and R,
// every frame is the same pixel for pixel as the frame drawn with every pass, and the kept
// layers are reused exactly after the events that leave the house's picture as it was.
#include <GL/glew.h>
// After GLEW, which must precede every other GL header.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/input.h"
#include "app/window.h"
#include "cd/cd_state.h"
#include "model/model_state.h"
#include "model/models.h"
#include "render/display.h"
#include "render/readback.h"
#include "render/render_state.h"

namespace {

struct SessionEvent {
    const char* name;
    std::function<void()> apply;
    bool keepsHouse;  // the house's picture is unchanged: its layers must be reused
};

// With the kept layers (cacheOn), whatever the build's own setting, or with every pass.
std::vector<unsigned char> DrawnWindow(bool cacheOn) {
    const bool buildSetting = HouseCacheOn;
    HouseCacheOn = cacheOn;
    DisplayFrame();
    glFinish();
    HouseCacheOn = buildSetting;
    return ReadWindowPixels(GL_BACK, WindowWidth, WindowHeight);
}

int DifferingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    if (a.size() != b.size()) return -1;
    int differing = 0;
    for (size_t i = 0; i + 2 < a.size(); i += 3) {
        differing += !std::equal(a.begin() + i, a.begin() + i + 3, b.begin() + i);
    }
    return differing;
}

void Move(float x, float y, float z) {
    const float u[3] = {x * StepSize, y * StepSize, z * StepSize};
    MoveView(u);
}

void Drag(bool turnsView, int from, int to) {
    LastMouseX = from;
    DragTurnsView = turnsView;
    if (turnsView) {
        TurnView(to);
    } else {
        TurnElephant(to);
    }
    LastMouseX = to;
}

// The first frame after a resize may still reach the drawable of the old size (the read-back
// then shows neither frame), whatever the display does: the event includes that frame.
void Reshape(int width, int height) {
    ASSERT_TRUE(ResizeWindow(width, height));
    DisplayFrame();
}

TEST(HouseCache, EveryFrameOfASessionEqualsTheFrameDrawnWithEveryPass) {
    const SessionEvent session[] = {
        {"elephant step left", [] { StepElephant(1); }, true},
        {"elephant step away", [] { StepElephant(5); }, true},
        {"walk", [] { WalkElephant(); }, true},
        {"elephant turn", [] { Drag(false, 500, 560); }, true},
        {"collision tint", [] { Collided = !Collided; }, true},
        {"camera forward", [] { Move(0, 0, 20); }, false},
        {"elephant step right", [] { StepElephant(2); }, true},
        {"camera turn", [] { Drag(true, 500, 470); }, false},
        {"redisplay", [] {}, true},
        {"reshape", [] { Reshape(800, 600); }, true},
        {"elephant step up", [] { StepElephant(4); }, true},
        {"R", [] { HandleKey('r', 0, 0); }, false},
        {"reshape back", [] { Reshape(1024, 1024); }, true},
        {"elephant step down", [] { StepElephant(3); }, true},
    };
    DrawnWindow(false);  // the session starts from layers of the start view
    for (const SessionEvent& event : session) {
        SCOPED_TRACE(event.name);
        event.apply();
        EXPECT_EQ(HouseLayersKept, event.keepsHouse);
        const std::vector<unsigned char> cached = DrawnWindow(true);
        // Drawn after the cached frame, so the next event starts from layers of this state,
        // as a session with the cache on would.
        const std::vector<unsigned char> full = DrawnWindow(false);
        EXPECT_EQ(DifferingPixels(cached, full), 0);
    }
    HandleKey('r', 0, 0);
    Collided = false;
}

// New house data makes the kept layers stale even though no matrix changed.
TEST(HouseCache, NewHouseDataIsDrawn) {
    DrawnWindow(true);
    ASSERT_TRUE(HouseLayersKept);
    const std::vector<unsigned char> before = DrawnWindow(true);
    // The same house file with every point lowered by two units: only the upload tells.
    PrepareHH();
    for (size_t i = 1; i < HHPositions.size(); i += 3) HHPositions[i] -= 2.0f;
    UploadHH();
    const std::vector<unsigned char> lowered = DrawnWindow(true);
    EXPECT_GT(DifferingPixels(before, lowered), 10000) << "the display kept the old house";
    EXPECT_EQ(DifferingPixels(lowered, DrawnWindow(false)), 0);
    PrepareHH();
    UploadHH();
    ReleaseHHHostArrays();
    EXPECT_EQ(DifferingPixels(before, DrawnWindow(true)), 0);
}

}  // namespace
