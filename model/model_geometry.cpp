#include "model/model_geometry.h"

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
            if (boundsMax[a] < positions[i + a]) boundsMax[a] = positions[i + a];
            if (boundsMin[a] > positions[i + a]) boundsMin[a] = positions[i + a];
        }
    }
    for (int a = 0; a < 3; ++a) center[a] = (boundsMin[a] + boundsMax[a]) * 0.5f;
}
