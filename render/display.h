// The displayed frame: both models splatted into layers of SceneFbo, then merged onto the
// window with the last collision answer. The GLUT display callback.
#pragma once

// Draws the house's three passes only when its kept layers are stale or HouseCacheOn is off.
void DisplayFrame();

// The frame's passes in the order DisplayFrame runs them ("house front" ... "merge"), for
// measuring them one at a time; the swap and the frame's end are DisplayFrame's own.
struct DisplayStep {
    const char* name;
    void (*run)();
    bool drawsHouse;  // skipped while the house's layers are kept (HouseLayersKept)
};
constexpr int DisplayStepCount = 7;
extern const DisplayStep DisplaySteps[DisplayStepCount];
