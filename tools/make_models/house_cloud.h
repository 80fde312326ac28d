// The house: a coloured point cloud of a pillared hall, sampled like a laser scan of its
// visible surfaces. Points are given as the file stores them, z up (file y is the depth axis).
//
// Hall, in y-up coordinates: floor y = -19.95 over x [-170, -126], z [104, 152]; walls up to
// y = -8 with windows and an arched doorway; two rows of columns at x = -157.5 and -138.5
// (one at z = 129, on the line the elephant walks from its start at x = -148), beams over them,
// steps at the far end and a low wall at the near end.
#pragma once

#include <cstdint>
#include <vector>

#include "model/ply_write.h"  // HousePoint
#include "model_detail.h"

// The densest house make_models writes: 64 times the points, an eighth of the spacing.
constexpr int kMaxHouseDensity = 64;

// `density` (1..kMaxHouseDensity) multiplies the points per area of every sampled surface: the
// sample spacing shrinks by sqrt(density) while the hall, its colours and its bounds stay. The
// count grows a little less than `density` times, as each surface keeps one edge row and
// column at any spacing. Density 1 is the default house, point for point.
std::vector<HousePoint> MakeHouse(ModelDetail detail, int density = 1);
