/*
 * Turns the house's raw coordinates into the axes and boxes the start view uses. Points are flat
 * x, y, z triples. HouseBounds yields the bounds and centre that FramedBounds then cuts, and the
 * cut's limits are y up, so ExchangeYZ has to run first.
 */
#include "model/model_geometry.h"

#include <algorithm>
#include <cstddef>
#include <utility>

void ExchangeYZ(std::vector<float>& positions) {
    for (size_t i = 0; i + 2 < positions.size(); i += 3)
        std::swap(positions[i + 1], positions[i + 2]);
}

void HouseBounds(const std::vector<float>& positions, float boundsMin[3], float boundsMax[3],
                 float center[3]) {
    for (int a = 0; a < 3; ++a) {
        boundsMin[a] = 1000.0f;
        boundsMax[a] = -1000.0f;
    }
    for (size_t i = 0; i + 2 < positions.size(); i += 3) {
        for (int a = 0; a < 3; ++a) {
            // Two separate tests, since a single point may move both bounds; a NaN coordinate
            // fails both and changes nothing.
            if (boundsMax[a] < positions[i + a]) boundsMax[a] = positions[i + a];
            if (boundsMin[a] > positions[i + a]) boundsMin[a] = positions[i + a];
        }
    }
    for (int a = 0; a < 3; ++a) center[a] = (boundsMin[a] + boundsMax[a]) * 0.5f;
}

void FramedBounds(const float boundsMin[3], const float boundsMax[3], const float center[3],
                  float framedMin[3], float framedMax[3], float framedCenter[3]) {
    static const float reachMin[3] = {-192.0f, -31.95f, 81.0f};
    static const float reachMax[3] = {-104.0f, 4.0f, 177.0f};
    for (int a = 0; a < 3; ++a) {
        const bool cut = boundsMin[a] < reachMin[a] || boundsMax[a] > reachMax[a];
        framedMin[a] = std::max(boundsMin[a], reachMin[a]);
        framedMax[a] = std::min(boundsMax[a], reachMax[a]);
        // A house wholly beyond the reach on this axis keeps its own bounds.
        if (framedMin[a] > framedMax[a]) {
            framedMin[a] = boundsMin[a];
            framedMax[a] = boundsMax[a];
        }
        // On x, bounds -300 .. -150 are framed as -192 .. -150 with centre -171; an uncut axis
        // keeps the given centre exactly.
        framedCenter[a] = cut ? (framedMin[a] + framedMax[a]) * 0.5f : center[a];
    }
}
