// Writes a complete model set into a directory: DIR/HangHausPolished.ply and
// DIR/elephant/elephant-01.ply ... elephant-48.ply.
#pragma once

#include <string>

#include "model_detail.h"

// The house is sampled `house_density` times as densely as the default one (see MakeHouse);
// the elephant frames do not depend on it. Prints what it wrote (or why it failed) to
// standard output; false on any failure.
bool WriteModelSet(const std::string& dir, ModelDetail detail, int house_density = 1);
