#include "reference/reference.h"
#include "render/camera.h"

void RefHouseBounds(const RefScene& scene, float boundsMin[3], float boundsMax[3],
                    float center[3]) {
    // The loader's seeds take part in the comparisons, so the same seeds give the same view.
    for (int a = 0; a < 3; ++a) {
        boundsMin[a] = 1000.0f;
        boundsMax[a] = -1000.0f;
    }
    const std::vector<float>& p = scene.housePoints;
    for (size_t i = 0; i + 2 < p.size(); i += 3) {
        for (int a = 0; a < 3; ++a) {
            if (boundsMax[a] < p[i + a]) boundsMax[a] = p[i + a];
            if (boundsMin[a] > p[i + a]) boundsMin[a] = p[i + a];
        }
    }
    for (int a = 0; a < 3; ++a) center[a] = (boundsMin[a] + boundsMax[a]) * 0.5f;
}

void RefStartView(const RefScene& scene, float view[16]) {
    float boundsMin[3], boundsMax[3], center[3];
    RefHouseBounds(scene, boundsMin, boundsMax, center);
    MatrixToArray(StartView(boundsMin, boundsMax, center), view);
}

void RefStartProjection(float projection[16]) {
    MatrixToArray(StartProjection(1024, 1024), projection);
}
