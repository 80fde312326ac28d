// Kept elephant layers. The fitted collision camera is attached to the elephant, so the
// elephant's front and back capture layers depend only on its animation frame: each frame's
// pair is captured once, at load, kept compactly (KeptTexture), and the checking passes read
// them there directly.
#pragma once

// Captures and keeps the layers of every frame that has none kept (fitted camera only). Start-up
// calls it once the targets exist; whatever changes the elephant's vertices in place calls
// ForgetKeptElephLayers and then this again (or lets the tests capture the frames they need).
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
