// Kept elephant layers. The fitted collision camera is attached to the elephant, so the
// elephant's front and back capture layers depend only on its animation frame: each frame's
// pair is captured once, kept compactly (KeptTexture), and the checking passes read them there
// directly. The program keeps them while it is idle after start-up; a test of a frame not kept
// yet keeps it first.
#pragma once

// Captures and keeps the layers of the first frame from `from` on (in walking order, round to
// frame 1) that has none kept; false when every frame is kept (or with the view camera).
bool KeepNextElephFrame(int from);
// The same for every frame: whatever changes the elephant's vertices in place calls
// ForgetKeptElephLayers and then this (or lets the tests keep the frames they need).
void KeepAllElephLayers();
// The pose the layers are kept in: the start pose's scale, no turn, no move.
void KeptLayersPose(float model[16]);
// The array layer of the frame's kept front capture (its back capture is the next layer), or -1
// with the view camera or when the frame has none kept.
int KeptFrontLayer(int frame);
// Captures the frame's two layers for the collision camera placed now and keeps them.
void KeepElephFrame(int frame);
// Forgets every kept layer: whatever changes the elephant's vertices in place must call it.
void ForgetKeptElephLayers();
// The kept layer (front or back) of a frame back in the layer format, in slot 3 (front) or 5:
// for looking at it. False with the view camera or when the frame has none kept.
bool RestoreElephLayer(int frame, bool front);
// Bytes the kept layers take on the GPU.
long long KeptElephLayerBytes();
