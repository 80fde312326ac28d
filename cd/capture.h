// Depth-layer capture: one model's nearest or farthest splat surface, rendered in three passes
// (visibility, accumulation, normalisation) into a layer slot of SceneFbo. Also the model draw
// that every collision pass of a model's points shares.
#pragma once

// Object numbers of the collision passes, also sent to the programs as "obj" and "Obj".
constexpr int HHObject = 1;
constexpr int ElephObject = 2;

// HH: its streams and the identity model matrix; Eleph: its streams and ElephModelMatrix.
// ActiveProgram must be the program that draws.
void BindModel(int obj);
// HHPointCount or ElephVertexCount.
int ModelPointCount(int obj);
// All points of the model from vertex 0 (the element buffers are bound but not used).
void DrawModelPoints(int obj);
// StartTimer, the points, glFinish only with SyncTiming, then the elapsed milliseconds.
double TimedModelDraw(int obj);
// The same timing around DrawScreenQuad.
double TimedScreenQuad();

// HH nearest surface into slot 2 (obj 1), Eleph farthest surface into slot 3 (obj 2).
void CaptureFront(int obj);
// HH farthest surface into slot 4 (obj 1), Eleph nearest surface into slot 5 (obj 2).
void CaptureBack(int obj);
