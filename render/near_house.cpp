#include "render/near_house.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "model/model_state.h"
#include "render/binding.h"
#include "render/camera.h"
#include "render/render_state.h"

NearHouse NearHouseOfTest;

// The ball radius every house point is drawn with in a collision pass (the largest: the
// rectangle must hold every ball).
static float HouseBallRadius() {
    return HHMaxSplatRadius * HouseBallScale();
}

static void WholeLayer(NearHouse* near) {
    near->rect[0] = 0;
    near->rect[1] = 0;
    near->rect[2] = CollisionLayerWidth;
    near->rect[3] = CollisionLayerHeight;
}

void SelectNearHouse() {
    NearHouse& near = NearHouseOfTest;
    near.counts.clear();
    near.offsets.clear();
    near.points = 0;
    near.pointsInView = -1;
    near.pointsSurelyInView = 0;
    if (!CollisionCameraFitted) {
        near.points = HHPointCount;
        WholeLayer(&near);
        return;
    }
    static std::vector<HouseGridRange> ranges;
    near.points = HouseGridRanges(HHGrid, CollisionHouseBoxMin, CollisionHouseBoxMax, &ranges);
    for (const HouseGridRange& run : ranges) {
        near.counts.push_back(static_cast<GLsizei>(run.count));
        near.offsets.push_back(reinterpret_cast<const void*>(sizeof(uint32_t) * run.first));
    }

    // Each point projected as the collision programs project it: its centre's pixel and the
    // half size of its point sprite (the sprite's side is the ball's diameter in pixels).
    const glm::mat4 view = MatrixFromArray(CollisionViewMatrix);
    const glm::mat4 projection = MatrixFromArray(CollisionProjectionMatrix);
    const float width = static_cast<float>(CollisionLayerWidth);
    const float height = static_cast<float>(CollisionLayerHeight);
    const float radius = HouseBallRadius();
    float lo[2] = {INFINITY, INFINITY};
    float hi[2] = {-INFINITY, -INFINITY};
    int inView = 0;
    int surely = 0;
    for (const HouseGridRange& run : ranges) {
        for (uint32_t i = run.first; i < run.first + run.count; ++i) {
            const float* p = &HHGrid.points[3 * static_cast<size_t>(i)];
            const glm::vec4 eye = view * glm::vec4(p[0], p[1], p[2], 1.0f);
            const glm::vec4 clip = projection * eye;
            if (!(clip.w > 0.0f)) continue;
            const float x = (0.5f + 0.5f * clip.x / clip.w) * width;
            const float y = (0.5f + 0.5f * clip.y / clip.w) * height;
            const float z = clip.z / clip.w;
            // A point is clipped by its centre; a pixel's slack keeps the count conservative.
            if (x < -1.0f || x > width + 1.0f || y < -1.0f || y > height + 1.0f || z < -1.0001f ||
                z > 1.0001f)
                continue;
            ++inView;
            if (x >= 1.0f && x <= width - 1.0f && y >= 1.0f && y <= height - 1.0f && z > -0.999f &&
                z < 0.999f)
                ++surely;
            const float side = std::max(radius * projection[1][1] * height / -eye.z, 1.0f);
            const float half = 0.5f * side + 1.0f;
            lo[0] = std::min(lo[0], x - half);
            lo[1] = std::min(lo[1], y - half);
            hi[0] = std::max(hi[0], x + half);
            hi[1] = std::max(hi[1], y + half);
        }
    }
    near.pointsInView = inView;
    near.pointsSurelyInView = surely;
    if (inView == 0) return;
    const int x0 = std::max(0, static_cast<int>(std::floor(lo[0])));
    const int y0 = std::max(0, static_cast<int>(std::floor(lo[1])));
    const int x1 = std::min(CollisionLayerWidth, static_cast<int>(std::ceil(hi[0])) + 1);
    const int y1 = std::min(CollisionLayerHeight, static_cast<int>(std::ceil(hi[1])) + 1);
    near.rect[0] = x0;
    near.rect[1] = y0;
    near.rect[2] = std::max(0, x1 - x0);
    near.rect[3] = std::max(0, y1 - y0);
}
