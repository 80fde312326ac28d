// The house's coordinates as the program uses them, shared with every other reader of the
// model files so that they cannot drift from the loader.
#pragma once

#include <vector>

// The house file stores z up; the program's y is up: y and z of every point change places.
void ExchangeYZ(std::vector<float>& positions);

// Axis-aligned bounds and centre of 3-float points, from the program's seeds (1000 below,
// -1000 above): the seeds take part in the comparisons, so a house that lies wholly beyond
// them keeps a seed as a bound, and every reader sees the same start view.
void HouseBounds(const std::vector<float>& positions, float boundsMin[3], float boundsMax[3],
                 float center[3]);
