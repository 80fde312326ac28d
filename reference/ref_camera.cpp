#include <algorithm>
#include <vector>

#include "model/model_geometry.h"
#include "reference/reference.h"
#include "render/camera.h"

void RefHouseBounds(const RefScene& scene, float boundsMin[3], float boundsMax[3],
                    float center[3]) {
    HouseBounds(RefHousePoints(scene), boundsMin, boundsMax, center);
}

void RefStartView(const RefScene& scene, float view[16]) {
    float boundsMin[3], boundsMax[3], center[3];
    RefHouseBounds(scene, boundsMin, boundsMax, center);
    // Frame 1's box, as the program's loader keeps it: from its first vertex on.
    static const std::vector<float> none;
    const std::vector<float>& frame = RefFrames(scene).empty() ? none : RefFrames(scene)[0];
    float elephMin[3] = {0, 0, 0}, elephMax[3] = {0, 0, 0};
    for (size_t i = 0; i + 2 < frame.size(); i += 3) {
        for (int a = 0; a < 3; ++a) {
            elephMin[a] = i == 0 ? frame[a] : std::min(elephMin[a], frame[i + a]);
            elephMax[a] = i == 0 ? frame[a] : std::max(elephMax[a], frame[i + a]);
        }
    }
    MatrixToArray(
        StartView(RefHousePoints(scene), boundsMin, boundsMax, center, elephMin, elephMax), view);
}

void RefStartProjection(float projection[16]) {
    MatrixToArray(StartProjection(1024, 1024), projection);
}
