// The elephant's fixed start pose against an imported house: its place in the world, and the
// exact CPU answer there.
#pragma once

#include <cstdint>
#include <vector>

#include "cloud_place.h"
#include "reference/reference.h"

// The world box of a model-space frame (x, y, z per vertex) at the start pose.
StartSpace ElephantStartSpace(const std::vector<float>& frame);

// The reference answer for frame 1 at the start pose and start view, with the house points as
// the program holds them (world, y up).
RefAnswer StartPoseAnswer(const std::vector<float>& housePoints, const std::vector<float>& frame,
                          const std::vector<int32_t>& faces);
