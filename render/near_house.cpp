#include "render/near_house.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "model/model_state.h"
#include "model/models.h"
#include "render/binding.h"
#include "render/camera.h"
#include "render/render_state.h"

NearHouse NearHouseOfTest;

// The ball radius every house point is drawn with in a collision pass (the largest: the
// rectangle must hold every ball).
static float HouseBallRadius() {
    return HHMaxSplatRadius * HouseBallScale();
}

// The points of the runs as the collision programs project them: how many have their centre in
// the frustum (grown by a pixel), how many their centre pixel well inside it, how many are drawn
// (their square reaches the layer), the pixel box that holds all drawn balls (lo, hi) and their
// largest square.
struct Projected {
    int inBox = 0;  // centres in the eye-space box, when one is given
    int inView = 0;
    int surely = 0;
    int drawn = 0;
    float lo[2] = {INFINITY, INFINITY};
    float hi[2] = {-INFINITY, -INFINITY};
    float largestSide = 0.0f;
};

static Projected ProjectPoints(const std::vector<HouseGridRange>& runs, const glm::mat4& view,
                               const glm::mat4& projection, int layerWidth, int layerHeight,
                               const float* eyeBoxMin, const float* eyeBoxMax) {
    Projected out;
    const float width = static_cast<float>(layerWidth);
    const float height = static_cast<float>(layerHeight);
    const float radius = HouseBallRadius();
    for (const HouseGridRange& run : runs) {
        for (uint32_t i = run.first; i < run.first + run.count; ++i) {
            const float* p = HHGridPoint(i);
            const glm::vec4 eye = view * glm::vec4(p[0], p[1], p[2], 1.0f);
            if (eyeBoxMin != nullptr && eye.x >= eyeBoxMin[0] && eye.x <= eyeBoxMax[0] &&
                eye.y >= eyeBoxMin[1] && eye.y <= eyeBoxMax[1] && eye.z >= eyeBoxMin[2] &&
                eye.z <= eyeBoxMax[2])
                ++out.inBox;
            const glm::vec4 clip = projection * eye;
            if (!(clip.w > 0.0f)) continue;
            const float x = (0.5f + 0.5f * clip.x / clip.w) * width;
            const float y = (0.5f + 0.5f * clip.y / clip.w) * height;
            const float z = clip.z / clip.w;
            // Outside the depth range a ball is dropped (EmitSplat); a slack keeps it counted.
            if (!(z >= -1.0001f && z <= 1.0001f)) continue;
            // The square's side is the ball's diameter in pixels (clip.w is the eye distance);
            // whatever part of it lies in the layer is drawn, wherever its centre lies.
            const float side = std::max(radius * projection[1][1] * height / clip.w, 1.0f);
            const float half = 0.5f * side + 1.0f;
            if (!(x + half >= 0.0f && x - half <= width && y + half >= 0.0f && y - half <= height))
                continue;
            ++out.drawn;
            out.largestSide = std::max(out.largestSide, side);
            // A pixel's slack keeps the count of centres in view conservative.
            if (x >= -1.0f && x <= width + 1.0f && y >= -1.0f && y <= height + 1.0f) ++out.inView;
            if (x >= 1.0f && x <= width - 1.0f && y >= 1.0f && y <= height - 1.0f && z > -0.999f &&
                z < 0.999f)
                ++out.surely;
            out.lo[0] = std::min(out.lo[0], x - half);
            out.lo[1] = std::min(out.lo[1], y - half);
            out.hi[0] = std::max(out.hi[0], x + half);
            out.hi[1] = std::max(out.hi[1], y + half);
        }
    }
    return out;
}

// The view camera draws the whole house through the display's view: its counts change only
// with the view, the projection or the house, so they are kept until one does.
// The layer pixels that hold every ball of the projected points (nothing when none is in view).
static void SetRect(const Projected& projected, NearHouse* near) {
    for (int& v : near->rect) v = 0;
    near->largestSide = projected.largestSide;
    if (projected.drawn == 0) return;
    const int x0 = std::max(0, static_cast<int>(std::floor(projected.lo[0])));
    const int y0 = std::max(0, static_cast<int>(std::floor(projected.lo[1])));
    const int x1 = std::min(CollisionLayerWidth, static_cast<int>(std::ceil(projected.hi[0])) + 1);
    const int y1 = std::min(CollisionLayerHeight, static_cast<int>(std::ceil(projected.hi[1])) + 1);
    near->rect[0] = x0;
    near->rect[1] = y0;
    near->rect[2] = std::max(0, x1 - x0);
    near->rect[3] = std::max(0, y1 - y0);
}

static void CountWholeHouse(NearHouse* near) {
    static uint64_t countedBuild = 0;
    static float countedView[16];
    static float countedProjection[16];
    static Projected counted;
    const bool same = countedBuild == HHGrid.build &&
                      std::equal(ViewMatrix, ViewMatrix + 16, countedView) &&
                      std::equal(ProjectionMatrix, ProjectionMatrix + 16, countedProjection);
    if (!same) {
        const std::vector<HouseGridRange> all = {
            {0u, static_cast<uint32_t>(HHGrid.indices.size())}};
        counted = ProjectPoints(all, MatrixFromArray(ViewMatrix), MatrixFromArray(ProjectionMatrix),
                                CollisionLayerWidth, CollisionLayerHeight, nullptr, nullptr);
        countedBuild = HHGrid.build;
        std::copy(ViewMatrix, ViewMatrix + 16, countedView);
        std::copy(ProjectionMatrix, ProjectionMatrix + 16, countedProjection);
    }
    near->pointsInView = counted.inView;
    near->pointsThatCanTouch = counted.inView;
    near->pointsSurelyInView = counted.surely;
    SetRect(counted, near);
}

void SelectNearHouse() {
    NearHouse& near = NearHouseOfTest;
    near.points = 0;
    near.pointsInView = 0;
    near.pointsThatCanTouch = 0;
    near.pointsSurelyInView = 0;
    near.largestSide = 0.0f;
    static std::vector<HouseGridRange> ranges;
    ranges.clear();
    if (!CollisionCameraFitted) {
        UploadHouseRuns(ranges, &near.runs);
        near.points = HHPointCount;
        CountWholeHouse(&near);
        return;
    }
    near.points = HouseGridRanges(HHGrid, CollisionHouseBoxMin, CollisionHouseBoxMax, &ranges);
    UploadHouseRuns(ranges, &near.runs);
    const Projected projected = ProjectPoints(
        ranges, MatrixFromArray(CollisionViewMatrix), MatrixFromArray(CollisionProjectionMatrix),
        CollisionLayerWidth, CollisionLayerHeight, CollisionEyeBoxMin, CollisionEyeBoxMax);
    near.pointsInView = projected.inView;
    near.pointsThatCanTouch = projected.inBox;
    near.pointsSurelyInView = projected.surely;
    SetRect(projected, &near);
}
