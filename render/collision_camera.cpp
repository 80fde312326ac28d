#include "render/collision_camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "model/model_state.h"
#include "render/camera.h"
#include "render/near_house.h"
#include "render/render_state.h"

// The elephant's box in its rigid frame: model box times the scale, grown by the margin.
static void GrownBox(const float low[3], const float high[3], float scale, glm::vec3& boxLow,
                     glm::vec3& boxHigh) {
    for (int a = 0; a < 3; ++a) {
        boxLow[a] = scale * low[a] - CollisionMargin;
        boxHigh[a] = scale * high[a] + CollisionMargin;
    }
}

// The axis-aligned bounds of box [low, high] carried by a transform, from its eight corners.
static void BoundsOfBox(const glm::mat4& transform, const glm::vec3& low, const glm::vec3& high,
                        float boundsMin[3], float boundsMax[3]) {
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec4 c(corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y,
                          corner & 4 ? high.z : low.z, 1.0f);
        const glm::vec3 p(transform * c);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    for (int a = 0; a < 3; ++a) {
        boundsMin[a] = lo[a];
        boundsMax[a] = hi[a];
    }
}

// Scale of a similarity: the length of its first column.
static float PoseScale(const glm::mat4& pose) {
    return glm::length(glm::vec3(pose[0]));
}

void FitCollisionCamera() {
    if (!CollisionCameraFitted) {
        CollisionLayerWidth = LayerWidth;
        CollisionLayerHeight = LayerHeight;
        return;
    }
    const float scale = PoseScale(StartElephPose());
    CollisionMargin =
        CheckerRatio + HHMaxSplatRadius + scale * ElephMaxSplatRadius + CollisionPixelSpan;
    float low[3], high[3];
    for (int a = 0; a < 3; ++a) {
        low[a] = ElephFrameBoundsMin[0][a];
        high[a] = ElephFrameBoundsMax[0][a];
        for (int f = 1; f < 48; ++f) {
            low[a] = std::min(low[a], ElephFrameBoundsMin[f][a]);
            high[a] = std::max(high[a], ElephFrameBoundsMax[f][a]);
        }
    }
    glm::vec3 boxLow, boxHigh;
    GrownBox(low, high, scale, boxLow, boxHigh);

    // The eye lies on the elephant's +x side and looks along -x, far enough away for the
    // pixels at the box's near and far side to differ by a tenth; the ray distances stay well
    // inside the depth range of the layers.
    const float depth = boxHigh.x - boxLow.x;
    const float distance = std::max(depth, std::min(10.0f * depth, 200.0f - depth));
    const glm::vec3 centre = 0.5f * (boxLow + boxHigh);
    const glm::vec3 eye(boxHigh.x + distance, centre.y, centre.z);
    const glm::mat4 eyeFromElephant =
        glm::lookAt(eye, glm::vec3(boxLow.x, centre.y, centre.z), glm::vec3(0.0f, 1.0f, 0.0f));
    MatrixToArray(eyeFromElephant, CollisionEyeFromElephant);

    // Square pixels of CollisionPixelSpan at the far side, unless the box would need layers
    // larger than the display's: then the pixels grow to fit.
    const float nearSide = distance;
    const float farSide = distance + depth;
    const float halfX = 0.5f * (boxHigh.z - boxLow.z) / nearSide;  // tangents of half angles
    const float halfY = 0.5f * (boxHigh.y - boxLow.y) / nearSide;
    float pixelAngle = CollisionPixelSpan / farSide;
    pixelAngle = std::max(pixelAngle, 2.0f * halfX / static_cast<float>(LayerWidth));
    pixelAngle = std::max(pixelAngle, 2.0f * halfY / static_cast<float>(LayerHeight));
    CollisionLayerWidth = std::max(1, static_cast<int>(std::ceil(2.0f * halfX / pixelAngle)));
    CollisionLayerHeight = std::max(1, static_cast<int>(std::ceil(2.0f * halfY / pixelAngle)));
    const float tanX = 0.5f * pixelAngle * static_cast<float>(CollisionLayerWidth);
    const float tanY = 0.5f * pixelAngle * static_cast<float>(CollisionLayerHeight);
    const glm::mat4 projection = glm::frustum(-tanX * nearSide, tanX * nearSide, -tanY * nearSide,
                                              tanY * nearSide, nearSide, farSide);
    MatrixToArray(projection, CollisionProjectionMatrix);
    // A ray through a corner of the layer is the longest way to the far plane.
    KeepNear = nearSide;
    KeepSpan = farSide * std::sqrt(1.0f + tanX * tanX + tanY * tanY) - nearSide;
}

void PlaceCollisionCamera(int frame, const float model[16]) {
    CollisionElephFrame = frame;
    std::copy(model, model + 16, CollisionElephModel);
    if (!CollisionCameraFitted) {
        SelectNearHouse();
        return;
    }
    const glm::mat4 pose = MatrixFromArray(model);
    const float scale = PoseScale(pose);
    glm::mat4 rigid = pose;
    for (int c = 0; c < 3; ++c) rigid[c] = pose[c] / scale;
    const glm::mat4 view = MatrixFromArray(CollisionEyeFromElephant) * glm::inverse(rigid);
    MatrixToArray(view, CollisionViewMatrix);

    glm::vec3 boxLow, boxHigh;
    GrownBox(ElephFrameBoundsMin[frame - 1], ElephFrameBoundsMax[frame - 1], scale, boxLow,
             boxHigh);
    BoundsOfBox(rigid, boxLow, boxHigh, CollisionHouseBoxMin, CollisionHouseBoxMax);
    // The same box as the camera sees it, which rides with the elephant: its corners through
    // CollisionEyeFromElephant alone.
    BoundsOfBox(MatrixFromArray(CollisionEyeFromElephant), boxLow, boxHigh, CollisionEyeBoxMin,
                CollisionEyeBoxMax);
    SetCollisionViewUniforms();
    SelectNearHouse();
}
