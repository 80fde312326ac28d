// The floor of a cloud: its lowest dense layer of points along a height axis (the floor of a
// scanned room, the ground of a street). The placement puts it at the bottom of the house; the
// up-axis guess looks for it along each axis.
#pragma once

#include <cstddef>
#include <vector>

// The value below which the share q of the values lie (the values are copied, not sorted).
float Quantile(std::vector<float> values, double q);

struct FloorLayer {
    double floor = 0;     // the height below which most of the layer's points lie
    size_t points = 0;    // points of the layer
    double position = 0;  // its band's bottom, from 0 (the lowest heights) to 1 (the highest)
};

// The lowest height band that holds many times the points of an average band. False (with the
// lowest heights as the floor) when no band stands out, as for a scanned object without the
// ground it stood on.
bool FindFloor(const std::vector<float>& heights, FloorLayer* layer);
