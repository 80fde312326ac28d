// Depth-layer capture: one model's nearest or farthest splat surface, rendered in three passes
// (visibility, accumulation, normalisation) into a layer slot of SceneFbo.
#pragma once

// HH nearest surface into slot 2 (obj 1), Eleph farthest surface into slot 3 (obj 2).
void CaptureFront(int obj);
// HH farthest surface into slot 4 (obj 1), Eleph nearest surface into slot 5 (obj 2).
void CaptureBack(int obj);
