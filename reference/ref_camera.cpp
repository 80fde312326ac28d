/*
 * Fills caller-supplied arrays with the house bounds and the starting camera matrices; the view is
 * built from those bounds and a frame's box, while the projection needs no scene.
 */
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
    // Frame 1's box, as the program's loader keeps it (zero without a frame).
    float elephMin[3] = {0, 0, 0}, elephMax[3] = {0, 0, 0};
    // The result can be ignored because RefFrameBounds returns false before writing either array,
    // so the zeros set above stay.
    RefFrameBounds(scene, 1, elephMin, elephMax);
    MatrixToArray(
        StartView(RefHousePoints(scene), boundsMin, boundsMax, center, elephMin, elephMax), view);
}

void RefStartProjection(float projection[16]) {
    MatrixToArray(StartProjection(1024, 1024), projection);
}
