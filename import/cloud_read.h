// Point clouds from files: PLY through the program's own reader (so whatever layout the
// program reads, the import reads), PCD, LAS and text clouds through the readers of pcd_read.h,
// las_read.h and text_cloud_read.h. LAZ and E57 are refused with a way to convert them. The
// format is told by the file's first bytes, not by its name.
#pragma once

#include <string>
#include <vector>

#include "cloud_points.h"
#include "text_cloud_read.h"

struct CloudReadOptions {
    std::vector<TextColumn> columns;  // a text cloud's columns; empty: from its header or guessed
};

// False with "PATH: reason" in *error when the file is unreadable, damaged or has no points.
bool ReadCloudFile(const std::string& path, ImportedCloud* cloud, std::string* error);
bool ReadCloudFile(const std::string& path, const CloudReadOptions& options, ImportedCloud* cloud,
                   std::string* error);
