#include "cloud_floor.h"

#include <algorithm>

namespace {

constexpr int kFloorBins = 256;
constexpr double kDenseFactor = 6.0;     // a dense layer holds this many times a mean bin
constexpr double kFloorQuantile = 0.95;  // of the layer's heights: its walking surface

}  // namespace

float Quantile(std::vector<float> values, double q) {
    const size_t k = std::min(values.size() - 1, static_cast<size_t>(q * (values.size() - 1)));
    std::nth_element(values.begin(), values.begin() + k, values.end());
    return values[k];
}

bool FindFloor(const std::vector<float>& heights, FloorLayer* out) {
    const float lo = Quantile(heights, 0.001), hi = Quantile(heights, 0.999);
    *out = FloorLayer();
    out->floor = lo;
    if (!(hi > lo)) {  // flat: the whole cloud is one layer
        out->points = heights.size();
        return true;
    }
    // In double: the difference of two floats near the float range's ends is not a float.
    const double width = (static_cast<double>(hi) - lo) / kFloorBins;
    std::vector<size_t> counts(kFloorBins, 0);
    size_t inRange = 0;
    for (float h : heights) {
        if (h < lo || h > hi) continue;
        const double bin = (static_cast<double>(h) - lo) / width;
        ++counts[std::min(kFloorBins - 1, static_cast<int>(bin))];
        ++inRange;
    }
    const double dense = kDenseFactor * static_cast<double>(inRange) / kFloorBins;
    int first = 0;
    while (first < kFloorBins && counts[first] < dense) ++first;
    if (first == kFloorBins) return false;
    int last = first;
    while (last + 1 < kFloorBins && counts[last + 1] >= dense) ++last;
    const double bottom = lo + first * width, top = lo + (last + 1) * width;
    std::vector<float> layer;
    for (float h : heights)
        if (h >= bottom && (h < top || (last == kFloorBins - 1 && h <= hi))) layer.push_back(h);
    if (layer.empty()) return false;
    out->floor = Quantile(layer, kFloorQuantile);
    out->points = layer.size();
    out->position = static_cast<double>(first) / kFloorBins;
    return true;
}
