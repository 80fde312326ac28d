// Depth-layer capture: the models' nearest and farthest surfaces in layer slots of the collision
// target (CollisionFbo). The elephant's under the view camera from its splats in three passes
// (visibility, accumulation, normalisation), under the fitted camera from its faces in one; the
// house's both at once, from its balls, as sums for the checker to finish.
#pragma once

// The elephant's farthest surface into slot 3 (its "front" capture). Returns the passes issued.
int CaptureElephFront();
// The elephant's nearest surface into slot 5 (its "back" capture). Returns the passes issued.
int CaptureElephBack();

// Both surfaces of the near house points in two passes: the sums (w*depth, w, w*extreme) of
// the nearest into slot 2 and of the farthest into slot 4, which FinishedLayer turns into the
// layers a capture makes; and the front-back test of every ball against the elephant's layers
// (keptFront as IssueTwoLayerChecks takes it) into DecisionTexture, which it first clears.
// Returns the passes issued.
int CaptureHouse(int keptFront);
