// Colours for a point cloud whose file has none: its intensity where the file has one that
// varies, else its height, through a colour ramp. They are written into the model set as the
// points' own colours, so the program draws them as any other.
#pragma once

#include <cstdint>
#include <vector>

// The ramp at t in [0, 1] (clamped), red, green and blue in [0, 1]: dark blue through cyan
// and green to yellow. Its brightness rises along it, so that it reads as an order, and every
// colour of it is far more saturated than the display's neutral grey background.
void RampColor(float t, float rgb[3]);

enum class ShadeSource { kIntensity, kHeight };

// Three bytes per point: `values` mapped onto the ramp between their 1st and 99th percentiles
// (beyond them the ends), so that a few stray values do not squeeze the rest into one colour.
// Values that do not vary (or are not finite) take the ramp's middle.
std::vector<uint8_t> RampColors(const std::vector<float>& values);

// The colours of a cloud without colours: by intensity (one per point) when given and not the
// same for nearly all points, else by height (y of positions, x, y, z per point, y up).
// *source says which.
std::vector<uint8_t> ShadeCloud(const std::vector<float>& positions,
                                const std::vector<float>& intensity, ShadeSource* source);
