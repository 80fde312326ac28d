// Reader of PCD point-cloud files (the Point Cloud Library's format, versions 0.5 to 0.7):
// a text header (FIELDS, SIZE, TYPE, COUNT, WIDTH, HEIGHT, VIEWPOINT, POINTS, DATA) and the
// data as ASCII lines, packed binary rows, or LZF-compressed binary columns. Reads x, y, z,
// the colour (a packed "rgb" or "rgba" field, or separate r, g, b fields) and an "intensity"
// field, in any case, and skips every other field. The viewpoint is not applied.
#pragma once

#include <string>

#include "cloud_points.h"

// False with "PATH: reason" in *error for a file that is unreadable, damaged or without points.
bool ReadPcdFile(const std::string& path, ImportedCloud* cloud, std::string* error);
