// Application state: what the input handlers remember between events. Write rules:
// - LastMouseX, DragTurnsView: HandleMouseButton and HandleMouseDrag only.
// - ForwardAxis: InitScene only (the elephant's own forward direction, for walking).
// - TestPending: set by the handlers that move the elephant, cleared by RunPendingTest (and the
//   reset, whose pose needs no test).
#pragma once

#ifndef LAYERCD_VIEW_TILT
#define LAYERCD_VIEW_TILT 0.0
#endif

// Tilt in degrees of the drag-turn axis and of the camera-move offsets about x: the
// LAYERCD_VIEW_TILT build setting.
constexpr double ViewTilt = LAYERCD_VIEW_TILT;

extern double LastMouseX;   // pointer x of the last left-button or drag event
extern bool DragTurnsView;  // Shift alone at the last left-button event: drags turn the camera
extern float ForwardAxis[4];
extern bool TestPending;  // the elephant moved since the last collision test
