// The displayed frame: both models splatted into layers of SceneFbo, then merged onto the
// window with the last collision answer. The GLUT display callback.
#pragma once

void DisplayFrame();

// The frame's passes in the order DisplayFrame runs them ("house front" ... "merge"), for
// measuring them one at a time; the swap and the frame's end are DisplayFrame's own.
struct DisplayStep {
    const char* name;
    void (*run)();
};
constexpr int DisplayStepCount = 7;
extern const DisplayStep DisplaySteps[DisplayStepCount];
