// The layers inset as the program shows it: which test's layers, the L key's switch, and the
// overlay that draws the inset and then the status line over the merged picture.
#pragma once

#include "cd/dispatch.h"

// Whether the window shows the inset; L toggles it (off at start, so the picture is the
// plain one). Written by the key handler and the screenshot tool only.
extern bool LayersInsetOn;

// After each collision test: the layers it left for the inset (frame: the pose's).
void NoteInsetTest(const CollisionTestRecord& record, int frame);
// After the reset: no test of the new pose yet, so the inset shows the elephant alone.
void NoteInsetReset();

// The inset of the last test when LayersInsetOn.
void DrawLayersOverlay();
// The display's overlay hook of the program: the inset, then the status line over it.
void DrawProgramOverlay();
