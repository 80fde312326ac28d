// Display splats drawn alike by every driver: a disc whose centre lies beside the layers draws
// the part of it that lies inside, exactly as the same disc moved inside draws, shifted; a disc
// larger than the context's point-size limit draws at its full size; and drawing the splats
// as quads (a lowered limit) gives the pixels the points give. Each case replaces the house by
// one or a few points and reads the house's front and accumulation layers.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "gl_fixture.h"
#include "model/model_state.h"
#include "model/models.h"
#include "render/camera.h"
#include "render/display.h"
#include "render/readback.h"
#include "render/render_state.h"
#include "render/splat_bounds.h"

namespace {

// A house splat by where its centre falls: window pixel (x, y), eye distance depth, diameter
// in pixels.
struct Splat {
    float x, y, depth, diameter;
};

// The house's front coverage (layer 0, green) and accumulated weight (layer 1, alpha) per pixel.
struct HouseLayers {
    std::vector<float> coverage;
    std::vector<float> weight;
};

std::vector<float> Channel(GLuint texture, int channel) {
    const std::vector<float> texels = ReadTextureFloat(texture, LayerWidth, LayerHeight);
    std::vector<float> out(texels.size() / 4);
    for (size_t i = 0; i < out.size(); ++i) out[i] = texels[4 * i + channel];
    return out;
}

// The world point and "SplatRad" of a splat, through the current view and projection.
void Place(const Splat& s, float* point, float* radius) {
    const glm::mat4 projection = MatrixFromArray(ProjectionMatrix);
    const glm::mat4 view = MatrixFromArray(ViewMatrix);
    const float ndcX = 2.0f * s.x / static_cast<float>(LayerWidth) - 1.0f;
    const float ndcY = 2.0f * s.y / static_cast<float>(LayerHeight) - 1.0f;
    const glm::vec4 eye(ndcX * s.depth / projection[0][0], ndcY * s.depth / projection[1][1],
                        -s.depth, 1.0f);
    const glm::vec4 world = glm::inverse(view) * eye;
    for (int a = 0; a < 3; ++a) point[a] = world[a];
    *radius = s.diameter * s.depth /
              (HouseSplatScale * projection[1][1] * static_cast<float>(LayerHeight));
}

// The house's three passes with the house made of these splats only (the house's other
// streams keep their first rows), then the house put back.
HouseLayers DrawHouseOf(const std::vector<Splat>& splats) {
    const int n = static_cast<int>(splats.size());
    std::vector<float> points(3 * splats.size());
    std::vector<float> radii(splats.size());
    for (int i = 0; i < n; ++i) Place(splats[i], &points[3 * i], &radii[i]);
    const auto upload = [](const std::vector<float>& p, const std::vector<float>& r, int count) {
        glBindBuffer(GL_ARRAY_BUFFER, HHBuffers[0]);
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(float) * 3 * count, p.data());
        glBindBuffer(GL_ARRAY_BUFFER, HHBuffers[HHRadiusStream]);
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(float) * count, r.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        HHPointCount = count;
        UploadHHGrid(p, r, count);
    };
    const float savedMax = HHMaxSplatRadius;
    HHMaxSplatRadius = *std::max_element(radii.begin(), radii.end());
    upload(points, radii, n);
    for (int step = 0; step < 3; ++step) DisplaySteps[step].run();
    glFinish();
    HouseLayers layers{Channel(SceneTextures[0], 1), Channel(SceneTextures[1], 3)};
    HHMaxSplatRadius = savedMax;
    upload(HHPositions, HHSplatRadii, static_cast<int>(HHPositions.size() / 3));
    HouseLayersKept = false;
    return layers;
}

int Covered(const HouseLayers& layers) {
    return static_cast<int>(std::count_if(layers.coverage.begin(), layers.coverage.end(),
                                          [](float g) { return g > 0.5f; }));
}

// A disc beside the layers against the same disc moved inside by (dx, dy) pixels.
struct EdgeCase {
    const char* name;
    Splat beside;
    int dx, dy;
};

class SplatEdge : public ::testing::TestWithParam<EdgeCase> {};

// Every pixel the disc beside the layers covers is the moved disc's pixel, shifted, with its
// weight; the moved disc covers nothing more inside the shifted window.
TEST_P(SplatEdge, DiscBesideTheLayersDrawsItsVisiblePart) {
    const EdgeCase& c = GetParam();
    Splat inside = c.beside;
    inside.x += static_cast<float>(c.dx);
    inside.y += static_cast<float>(c.dy);
    const HouseLayers beside = DrawHouseOf({c.beside});
    const HouseLayers moved = DrawHouseOf({inside});
    const int w = LayerWidth;
    const int h = LayerHeight;
    int compared = 0;
    int visible = 0;
    int differing = 0;
    float worstWeight = 0.0f;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int sx = x + c.dx;
            const int sy = y + c.dy;
            const size_t i = static_cast<size_t>(y) * w + x;
            if (sx < 0 || sx >= w || sy < 0 || sy >= h) {
                // Here the moved disc has no pixel to compare with: the disc beside must be
                // empty, since its visible part is the moved disc's share of the layers.
                differing += beside.coverage[i] > 0.5f;
                continue;
            }
            const size_t j = static_cast<size_t>(sy) * w + sx;
            ++compared;
            visible += beside.coverage[i] > 0.5f;
            differing += (beside.coverage[i] > 0.5f) != (moved.coverage[j] > 0.5f);
            worstWeight = std::max(worstWeight, std::abs(beside.weight[i] - moved.weight[j]));
        }
    }
    ASSERT_GT(compared, 0);
    EXPECT_GT(visible, 0) << c.name << ": the part inside the layers is drawn";
    EXPECT_EQ(differing, 0) << c.name;
    EXPECT_LT(worstWeight, 1e-4f) << c.name;
}

// Diameters of 80 and 150 pixels, centres 10 to 40 pixels beside an edge or a corner.
INSTANTIATE_TEST_SUITE_P(
    Edges, SplatEdge,
    ::testing::Values(EdgeCase{"left", {-20.3f, 500.6f, 20.0f, 80.0f}, 100, 0},
                      EdgeCase{"right", {1044.7f, 300.2f, 20.0f, 80.0f}, -100, 0},
                      EdgeCase{"bottom", {612.4f, -10.8f, 30.0f, 80.0f}, 0, 120},
                      EdgeCase{"top", {200.1f, 1063.9f, 30.0f, 150.0f}, 0, -200},
                      EdgeCase{"corner", {-40.6f, -30.2f, 25.0f, 150.0f}, 150, 140}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return info.param.name; });

// The pixels whose centres lie within radius of (x, y).
int PixelsWithin(float x, float y, float radius) {
    int n = 0;
    for (int py = 0; py < LayerHeight; ++py) {
        for (int px = 0; px < LayerWidth; ++px) {
            const float ox = px + 0.5f - x;
            const float oy = py + 0.5f - y;
            n += ox * ox + oy * oy <= radius * radius;
        }
    }
    return n;
}

// The display's largest disc (a quarter of the layers' side) exceeds the point-size limit of
// some contexts (255 pixels on Mesa's software drivers): it is drawn at its full size anyway.
TEST(SplatSize, DiscBeyondThePointLimitDrawsAtItsFullSize) {
    const float diameter = MaxSplatFraction * static_cast<float>(std::max(LayerWidth, LayerHeight));
    ASSERT_GT(diameter, PointSizeLimit - 2.0f) << "the case needs a disc the limit cannot hold";
    const Splat big = {500.25f, 480.75f, 10.0f, diameter};
    const int covered = Covered(DrawHouseOf({big}));
    const int expected = PixelsWithin(big.x, big.y, 0.5f * diameter);
    // Pixels whose centres lie on the rim may go either way.
    EXPECT_NEAR(covered, expected, 4) << "the full disc, not one cut to the limit";
}

// A lowered limit makes most of these splats quads, drawn by the quad draw instead of the
// point draw: the layers hold the same discs with the same weights.
TEST(SplatSize, QuadsDrawThePixelsPointsDraw) {
    std::vector<Splat> splats;
    for (int i = 0; i < 40; ++i) {
        splats.push_back(
            {37.3f + 25.1f * i, 90.7f + 22.9f * (i % 7), 15.0f + 0.5f * i, 3.0f + 4.1f * i});
    }
    splats.push_back({-15.2f, 700.4f, 12.0f, 60.0f});  // beside the layers, both ways
    const HouseLayers points = DrawHouseOf(splats);
    const float limit = PointSizeLimit;
    PointSizeLimit = 16.0f;
    const HouseLayers quads = DrawHouseOf(splats);
    PointSizeLimit = limit;
    ASSERT_GT(Covered(points), 0);
    EXPECT_EQ(quads.coverage, points.coverage);
    float worst = 0.0f;
    for (size_t i = 0; i < points.weight.size(); ++i) {
        worst = std::max(worst, std::abs(points.weight[i] - quads.weight[i]));
    }
    EXPECT_LT(worst, 1e-4f) << "the sums of overlapping splats differ only by their order";
}

// The bound of the house's splats must never be smaller than what a splat in view needs: for
// views from the start view, turned and moved towards the walls, the grid cells' nearest depth
// lies at or in front of every house point whose disc reaches into the layers.
TEST(SplatBounds, NearestCellLiesInFrontOfEverySplatInView) {
    const glm::mat4 projection = MatrixFromArray(ProjectionMatrix);
    const float radius = HouseSplatScale * HHMaxSplatRadius;
    const float w = static_cast<float>(LayerWidth);
    const float h = static_cast<float>(LayerHeight);
    int checked = 0;
    for (int turn = 0; turn < 8; ++turn) {
        for (float forward : {0.0f, 20.0f, 60.0f}) {
            const glm::mat4 view = glm::rotate(glm::mat4(1.0f), 0.785f * turn, glm::vec3(0, 1, 0)) *
                                   glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, forward)) *
                                   MatrixFromArray(ViewMatrix);
            const float bound = NearestHouseCellDepth(HHGrid, view, projection, LayerWidth, radius);
            float nearest = INFINITY;
            for (size_t i = 0; i + 2 < HHPositions.size(); i += 3) {
                const glm::vec4 eye =
                    view * glm::vec4(HHPositions[i], HHPositions[i + 1], HHPositions[i + 2], 1.0f);
                const glm::vec4 clip = projection * eye;
                if (!(clip.w > 0.0f) || std::abs(clip.z) > clip.w) continue;
                const float side = std::min(std::max(radius * projection[1][1] * h / -eye.z, 1.0f),
                                            MaxSplatFraction * w);
                const float x = (0.5f + 0.5f * clip.x / clip.w) * w;
                const float y = (0.5f + 0.5f * clip.y / clip.w) * h;
                const float reach = 0.5f * side + 1.0f;
                if (x + reach < 0.0f || x - reach > w || y + reach < 0.0f || y - reach > h)
                    continue;
                nearest = std::min(nearest, -eye.z);
            }
            if (std::isinf(nearest)) continue;
            ++checked;
            EXPECT_LE(bound, nearest) << "turn " << turn << ", forward " << forward;
        }
    }
    EXPECT_GT(checked, 12) << "most views see the house";
}

// The start view with a limit under its largest splats: each draw chooses from its bound to
// add the quad draw, which gives the splats the points cannot hold. A bound too small would
// leave those out; the picture must be the one the context's own limit gives.
TEST(SplatSize, StartViewWithALowLimitShowsTheSamePicture) {
    Collided = false;
    HouseLayersKept = false;
    DisplayFrame();
    const std::vector<unsigned char> own = ReadWindowPixels(GL_BACK, WindowWidth, WindowHeight);
    const float limit = PointSizeLimit;
    PointSizeLimit = 12.0f;
    HouseLayersKept = false;
    DisplayFrame();
    const std::vector<unsigned char> low = ReadWindowPixels(GL_BACK, WindowWidth, WindowHeight);
    PointSizeLimit = limit;
    HouseLayersKept = false;
    ASSERT_EQ(own.size(), low.size());
    int differing = 0;
    for (size_t i = 0; i < own.size(); ++i) differing += std::abs(own[i] - low[i]) > 1;
    // Sums of overlapping splats taken in another order may round one level apart, no more.
    EXPECT_EQ(differing, 0);
}

}  // namespace
