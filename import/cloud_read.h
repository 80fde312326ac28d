// Point clouds from files: PLY through the program's own reader (so whatever layout the
// program reads, the import reads), PCD through the reader of pcd_read.h. The format is told
// by the file's first bytes, not by its name.
#pragma once

#include <string>

#include "cloud_points.h"

// False with "PATH: reason" in *error when the file is unreadable, damaged or has no points.
bool ReadCloudFile(const std::string& path, ImportedCloud* cloud, std::string* error);
