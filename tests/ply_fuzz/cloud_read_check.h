// The promise of the import's cloud readers, checked by the PCD fuzzer and the LAS and text
// cloud fuzzer after each read: a read cloud holds only whole, finite points with one colour
// each or none, at most one intensity each and a finite origin; a refused one holds nothing, and
// its message names the file and a reason.
#pragma once

#include <string>

#include "import/cloud_points.h"

void CheckCloudRead(const char* fuzzer, const std::string& path, bool read,
                    const ImportedCloud& cloud, const std::string& error);
