// Reader of LAS lidar files, versions 1.0 to 1.4: the public header (with the 1.3 and 1.4
// extensions and any bytes a writer adds after it), point formats 0 to 10 with their scale and
// offset, the colour of formats 2, 3, 5, 7, 8 and 10 and every point's intensity. Records
// longer than their format (extra bytes) are stepped over; waveforms, VLR contents and
// classifications are not read. Every count and offset is checked against the file's size
// before anything is allocated for it.
#pragma once

#include <string>

#include "cloud_points.h"

// Whether the first bytes are a LAS file's signature (LAZ files share it).
bool IsLasStart(const char* start, size_t got);

// False with "PATH: reason" in *error for a file that is unreadable, damaged, compressed (LAZ,
// with the converter route to LAS) or without points.
bool ReadLasFile(const std::string& path, ImportedCloud* cloud, std::string* error);
