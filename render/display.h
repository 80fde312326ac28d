// The displayed frame: both models splatted into layers of SceneFbo, then merged onto the
// window with the last collision answer. The GLUT display callback.
#pragma once

void DisplayFrame();
