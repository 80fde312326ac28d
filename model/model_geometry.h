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

// The part of the house the start view frames and the steps are measured on: its bounds cut
// to the box around the elephant's start place that holds the default house twice over in
// x and z (x -192 .. -104, depth 81 .. 177) and its height span above and below (-31.95 ..
// 4), so that a large cloud at its own scale shows the elephant's surroundings rather than
// the whole cloud with the elephant a speck in it. The default house and every cloud the
// default placement fits lie inside: their bounds and centre come back unchanged.
void FramedBounds(const float boundsMin[3], const float boundsMax[3], const float center[3],
                  float framedMin[3], float framedMax[3], float framedCenter[3]);
