#include "cloud/point_shading.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// The ramp's stops, evenly spaced. No stop comes near the background grey (0.42, 0.43, 0.45),
// the elephant's ivory or its collision red, so the house never passes for either.
constexpr float kStops[][3] = {
    {0.08f, 0.12f, 0.62f},  // dark blue
    {0.00f, 0.55f, 0.85f},  // sky blue
    {0.05f, 0.78f, 0.62f},  // cyan green
    {0.45f, 0.86f, 0.22f},  // green
    {1.00f, 0.88f, 0.12f},  // yellow
};
constexpr int kStopCount = sizeof kStops / sizeof kStops[0];

// The value at share q of the finite values (nearest rank).
float Quantile(std::vector<float> finite, double q) {
    const size_t at = static_cast<size_t>(q * static_cast<double>(finite.size() - 1) + 0.5);
    std::nth_element(finite.begin(), finite.begin() + at, finite.end());
    return finite[at];
}

}  // namespace

void RampColor(float t, float rgb[3]) {
    t = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.5f;
    const float at = t * (kStopCount - 1);
    const int lo = std::min(static_cast<int>(at), kStopCount - 2);
    const float f = at - static_cast<float>(lo);
    for (int k = 0; k < 3; ++k) rgb[k] = kStops[lo][k] + f * (kStops[lo + 1][k] - kStops[lo][k]);
}

std::vector<uint8_t> RampColors(const std::vector<float>& values) {
    std::vector<float> finite;
    finite.reserve(values.size());
    for (float v : values)
        if (std::isfinite(v)) finite.push_back(v);
    float lo = 0, hi = 0;
    if (!finite.empty()) {
        lo = Quantile(finite, 0.01);
        hi = Quantile(finite, 0.99);
    }
    const bool varies = hi > lo;
    std::vector<uint8_t> colors(3 * values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const float t = varies && std::isfinite(values[i]) ? (values[i] - lo) / (hi - lo) : 0.5f;
        float rgb[3];
        RampColor(t, rgb);
        for (int k = 0; k < 3; ++k)
            colors[3 * i + k] = static_cast<uint8_t>(std::lround(255.0f * rgb[k]));
    }
    return colors;
}

std::vector<uint8_t> ShadeCloud(const std::vector<float>& positions,
                                const std::vector<float>& intensity, ShadeSource* source) {
    const size_t n = positions.size() / 3;
    if (intensity.size() == n && n > 0) {
        // Many scanners write an intensity field they never fill (all 0, or all one value):
        // that would paint the whole cloud one colour, while its height still shows shape.
        std::vector<float> finite;
        for (float v : intensity)
            if (std::isfinite(v)) finite.push_back(v);
        if (finite.size() > n / 2 && Quantile(finite, 0.99) > Quantile(finite, 0.01)) {
            *source = ShadeSource::kIntensity;
            return RampColors(intensity);
        }
    }
    std::vector<float> heights(n);
    for (size_t i = 0; i < n; ++i) heights[i] = positions[3 * i + 1];
    *source = ShadeSource::kHeight;
    return RampColors(heights);
}
