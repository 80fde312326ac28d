// Where the start view's eye stands. The camera looks along -z without turning; of a large house
// it frames only the part around the elephant's start place (FramedBounds). Its first choice
// stands a quarter of that part's depth in front of its centre, a little to the left: inside the
// default hall, which it shows whole. Of a cloud that is shallow or solid around that place (a
// shrub, a terrain tile, a scanned object) that eye stands among the points, which then fill the
// view as discs a hand's width away, or hide the elephant; the eye then steps back, up or aside,
// in the elephant's own lengths, to the nearest place from which the elephant is in view and in
// sight and nothing stands close.
#pragma once

#include <vector>

// The first choice of eye for a house of these bounds and centre.
void FramedStartEye(const float boundsMin[3], const float boundsMax[3], const float center[3],
                    float eye[3]);

// Whether the box lies well inside the start view from the eye: every corner between 1.5 and 90
// ahead (the near and far planes are 1 and 100) and within 0.9 of the 90-degree view's half
// height, and as far to the side, which a square window shows (a wider one shows more).
bool BoxInStartView(const float eye[3], const float boxMin[3], const float boxMax[3]);

// The eyes the start view may take, nearest first: the first choice moved back by 0 to 8 elephant
// lengths, up by 0 to 4 elephant heights and to either side by up to 2 lengths, each that keeps
// the elephant's box (world, at its start pose) in view.
struct StartEyePlace {
    float eye[3];
};
std::vector<StartEyePlace> StartEyePlaces(const float first[3], const float elephMin[3],
                                          const float elephMax[3]);

// The start view's eye for these house points (x, y, z, y up) with their bounds and centre
// (HouseBounds) and the world box of the elephant's first frame at its start pose: the first of
// StartEyePlaces from which at most one point in 2,000 lies in view closer than an elephant
// length and at most a quarter of the elephant's picture lies behind points; else the place that
// comes nearest to both. The first choice when no place keeps the elephant in view. Of a big
// cloud a fixed selection of about 250,000 points is looked at (by position, so that every
// reader of the same points, in any order, finds the same eye).
void StartEye(const std::vector<float>& housePoints, const float boundsMin[3],
              const float boundsMax[3], const float center[3], const float elephMin[3],
              const float elephMax[3], float eye[3]);
