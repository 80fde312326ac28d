// The files of a frame series: every mesh file of a directory, or the files a shell pattern
// ("walk/frame_*.obj") names, in natural order (frame_2 before frame_10).
#pragma once

#include <string>
#include <vector>

// False with "SPEC: reason" in *error when nothing matches.
bool ListFrameFiles(const std::string& spec, std::vector<std::string>* files, std::string* error);

// Name order in which runs of digits compare as numbers.
bool NaturalLess(const std::string& a, const std::string& b);
