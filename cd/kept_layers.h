// Kept elephant layers. The fitted collision camera is attached to the elephant, so the
// elephant's front and back capture layers depend only on its animation frame: each is
// captured once per frame, kept compactly (KeptTexture) and restored into its slot by one
// full-screen pass on every later test of that frame.
#pragma once

// True when the frame's layer (front: slot 3, else slot 5) was kept and is now restored into
// its slot; false with the view camera or when not kept yet.
bool RestoreElephLayer(int frame, bool front);
// Keeps the slot's layer as the frame's, after a capture of that frame.
void KeepElephLayer(int frame, bool front);
// Forgets every kept layer: whatever changes the elephant's vertices in place must call it.
void ForgetKeptElephLayers();
// Bytes the kept layers take on the GPU.
long long KeptElephLayerBytes();
