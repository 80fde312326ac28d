// Reading back the 8-bit RGB PNG files that the screenshot tool writes, for tests.
#pragma once

#include <string>
#include <vector>

// The pixels of an 8-bit RGB PNG file, 3 bytes each, rows from top to bottom. False when the
// file cannot be read or holds another kind of image.
bool ReadPngRgb(const std::string& path, int* width, int* height, std::vector<unsigned char>* rgb);
