// The elephant's start pose against a model set: the one answer that both the program (its
// exact answer of the first frame, which it prints at start) and import_models (for the set
// it writes) give, so that the two never disagree.
#pragma once

#include <string>

#include "model/model_set.h"
#include "reference/reference.h"

// The exact answer of frame 1 at the program's start pose, anywhere (the question the fitted
// collision camera answers, and the status line's), with the reference's default tolerance.
RefAnswer StartPoseAnswer(const ModelSet& models);

// The line both print: "start pose: stands free, clearance 0.213", "start pose: stands free,
// no point within 2.0" (far: clearance is then not a distance) or "start pose: contact,
// clearance -0.500".
std::string StartPoseLine(bool collide, float clearance, bool far);
