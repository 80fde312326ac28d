// Signed distance volumes against meshes whose distances are known in closed form: a cube (a
// box's distance), an icosphere (a ball's, within its facets' sag), a cube missing a face
// (inside stays inside where two of three rays agree), and the inputs it must refuse.
#include "model/distance_volume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

struct Mesh {
    std::vector<float> positions;
    std::vector<int32_t> triangles;
    int VertexCount() const { return static_cast<int>(positions.size() / 3); }
    int TriangleCount() const { return static_cast<int>(triangles.size() / 3); }
};

// The cube [-h, h]^3, faces wound outwards.
Mesh Cube(float h) {
    Mesh m;
    for (int i = 0; i < 8; ++i) {
        m.positions.insert(m.positions.end(), {i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h});
    }
    m.triangles = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                   2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
    return m;
}

float BoxDistance(const float p[3], float h) {
    float outside = 0.0f, inside = -std::numeric_limits<float>::infinity();
    for (int a = 0; a < 3; ++a) {
        const float d = std::fabs(p[a]) - h;
        outside += std::max(d, 0.0f) * std::max(d, 0.0f);
        inside = std::max(inside, d);
    }
    return outside > 0.0f ? std::sqrt(outside) : inside;
}

// An icosahedron subdivided `levels` times onto the unit sphere.
Mesh Icosphere(int levels) {
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    Mesh m;
    m.positions = {-1, t,  0,  1, t, 0,  -1, -t, 0,  1, -t, 0, 0,  -1, t,  0,  1, t,
                   0,  -1, -t, 0, 1, -t, t,  0,  -1, t, 0,  1, -t, 0,  -1, -t, 0, 1};
    m.triangles = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                   4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                   6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
    auto normalise = [&](int v) {
        float* p = &m.positions[3 * v];
        const float l = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        for (int a = 0; a < 3; ++a) p[a] /= l;
    };
    for (int v = 0; v < m.VertexCount(); ++v) normalise(v);
    for (int level = 0; level < levels; ++level) {
        std::map<std::pair<int, int>, int> middles;
        auto middle = [&](int a, int b) {
            const auto key = std::minmax(a, b);
            auto found = middles.find(key);
            if (found != middles.end()) return found->second;
            const int v = m.VertexCount();
            for (int k = 0; k < 3; ++k) {
                m.positions.push_back(0.5f * (m.positions[3 * a + k] + m.positions[3 * b + k]));
            }
            normalise(v);
            middles[key] = v;
            return v;
        };
        std::vector<int32_t> finer;
        for (size_t f = 0; f < m.triangles.size(); f += 3) {
            const int a = m.triangles[f], b = m.triangles[f + 1], c = m.triangles[f + 2];
            const int ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            finer.insert(finer.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        m.triangles = std::move(finer);
    }
    return m;
}

DistanceVolume Build(const Mesh& m, float margin, int side) {
    DistanceVolume v;
    EXPECT_TRUE(BuildDistanceVolume(m.positions.data(), m.VertexCount(), m.triangles.data(),
                                    m.TriangleCount(), margin, side, &v));
    return v;
}

// Largest error of the volume's sampled distance at random points of its box.
template <typename Exact>
float LargestError(const DistanceVolume& v, Exact exact, float extent) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-extent, extent);
    float largest = 0.0f;
    for (int i = 0; i < 4000; ++i) {
        const float p[3] = {coordinate(random), coordinate(random), coordinate(random)};
        largest = std::max(largest, std::fabs(SampleDistanceVolume(v, p) - exact(p)));
    }
    return largest;
}

TEST(DistanceVolume, CubeDistancesAndSidesAreTheBoxs) {
    const Mesh cube = Cube(0.5f);
    const DistanceVolume v = Build(cube, 0.2f, 40);
    ASSERT_GT(v.spacing, 0.0f);
    EXPECT_EQ(v.size[0], v.size[1]);
    // Trilinear samples of a box's distance err most at its edges and corners.
    EXPECT_LT(LargestError(
                  v, [](const float* p) { return BoxDistance(p, 0.5f); }, 0.7f),
              0.5f * v.spacing);
    int wrongSide = 0;
    for (int k = 0; k < v.size[2]; ++k) {
        for (int j = 0; j < v.size[1]; ++j) {
            for (int i = 0; i < v.size[0]; ++i) {
                const float p[3] = {v.origin[0] + i * v.spacing, v.origin[1] + j * v.spacing,
                                    v.origin[2] + k * v.spacing};
                const float stored = v.distance[i + v.size[0] * (j + v.size[1] * k)];
                wrongSide += (stored < 0.0f) != (BoxDistance(p, 0.5f) < 0.0f);
            }
        }
    }
    EXPECT_EQ(wrongSide, 0);
}

TEST(DistanceVolume, IcosphereDistancesAreTheBallsWithinTheFacetsSag) {
    const Mesh sphere = Icosphere(3);  // 1280 faces: a facet sags by under 0.5% of the radius
    const DistanceVolume v = Build(sphere, 0.3f, 48);
    const float error = LargestError(
        v, [](const float* p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) - 1.0f; },
        1.2f);
    EXPECT_LT(error, 0.005f + 0.35f * v.spacing);
    // The centre lies a radius deep, which only carried distances reach; there every way out is
    // as short, and the samples around it, half a diagonal nearer the surface, are what it
    // interpolates.
    const float centre[3] = {0.0f, 0.0f, 0.0f};
    EXPECT_NEAR(SampleDistanceVolume(v, centre), -1.0f, 0.005f + 0.9f * v.spacing);
}

TEST(DistanceVolume, ACubeWithAHoleStaysInsideWhereTwoRaysAgree) {
    Mesh open = Cube(0.5f);
    open.triangles.resize(open.triangles.size() - 6);  // the +x face is gone
    const DistanceVolume v = Build(open, 0.2f, 40);
    const float deep[3] = {0.1f, -0.2f, 0.15f};
    const float beside[3] = {0.65f, 0.0f, 0.0f};
    EXPECT_NEAR(SampleDistanceVolume(v, deep), -0.3f, 0.5f * v.spacing);  // the -y face
    EXPECT_GT(SampleDistanceVolume(v, beside), 0.0f);
}

TEST(DistanceVolume, RefusesMeshesItCannotMeasure) {
    const Mesh cube = Cube(0.5f);
    Mesh notFinite = cube;
    notFinite.positions[4] = std::nanf("");
    Mesh badIndex = cube;
    badIndex.triangles[5] = 8;
    struct Case {
        const char* name;
        const Mesh* mesh;
        int triangles;
        int side;
    } cases[] = {{"no faces", &cube, 0, 40},
                 {"a coordinate that is not a number", &notFinite, 12, 40},
                 {"a corner beyond the vertices", &badIndex, 12, 40},
                 {"too few samples", &cube, 12, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DistanceVolume v;
        EXPECT_FALSE(BuildDistanceVolume(c.mesh->positions.data(), c.mesh->VertexCount(),
                                         c.mesh->triangles.data(), c.triangles, 0.2f, c.side, &v));
        EXPECT_TRUE(v.distance.empty());
    }
}

}  // namespace
