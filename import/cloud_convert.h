// Conversions the cloud readers share, so that every format turns the same stored values into
// the same points and colours.
#pragma once

#include <cmath>
#include <cstdint>

// From this magnitude on, a reader stores positions relative to ImportedCloud::origin: a float
// holds 1e4 to about a millimetre in metres.
constexpr double kLargeCoordinate = 1e4;

// An intensity as a float: it only shades, so a value no float holds (NaN, 1e60) shades as 0.
inline float IntensityValue(double value) {
    return std::fabs(value) <= 3.4028234663852886e38 ? static_cast<float>(value) : 0.0f;
}

// A 16-bit colour channel (0 ... 65535) to a byte, to the nearest.
inline uint8_t WideColorByte(uint32_t value) {
    return static_cast<uint8_t>(std::lround(std::fmin(value, 65535.0) / 257.0));
}

// A channel of a known full scale (1, 255 or 65535) to a byte; values outside are clamped.
inline uint8_t ScaledColorByte(double value, double fullScale) {
    const double v = value / fullScale * 255.0;
    if (!(v > 0.0)) return 0;
    return v >= 255.0 ? 255 : static_cast<uint8_t>(std::lround(v));
}
