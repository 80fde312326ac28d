// A value-by-value reading of PLY element data through stdio (fread, fseek, getc, and sscanf
// on each ASCII row's line), kept as the plain statement of what the block reader must produce
// bit for bit, its report included.
#pragma once

#include <vector>

#include "ply.h"

bool ReferenceReadPlyData(const char* path, std::vector<PlyTarget>& vertexTargets,
                          std::vector<PlyTarget>& faceTargets, PlyDataReport* report = nullptr);
