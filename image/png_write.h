// PNG output of 8-bit RGB images, rows from top to bottom, through libpng.
#pragma once

#include <string>
#include <vector>

// Writes width x height pixels of 3 bytes each (rgb.size() must be 3 * width * height).
// Returns false, after printing why on standard error, when the file cannot be written.
bool WritePng(const std::string& path, int width, int height,
              const std::vector<unsigned char>& rgb);
