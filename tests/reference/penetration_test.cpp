// The depth of the house points inside the elephant and the contact normal: on a cube and an
// octahedron against their analytic distances, placed by similarities (mirrored too) and by a
// stretch, through the grid query and the scan; and on a frame of the small elephant against
// a closest point found over every triangle one by one, without the tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "fixtures.h"
#include "reference/poses.h"
#include "reference/reference.h"
#include "render/camera.h"

namespace {

// The octahedron |x| + |y| + |z| <= 1: 6 vertices, 8 outward triangles, one per octant.
void MakeOctahedron(std::vector<float>& vertices, std::vector<int32_t>& triangles) {
    vertices = {1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1};
    triangles.clear();
    for (int sx = 0; sx < 2; ++sx) {
        for (int sy = 0; sy < 2; ++sy) {
            for (int sz = 0; sz < 2; ++sz) {
                const int32_t x = sx, y = 2 + sy, z = 4 + sz;
                // Counter-clockwise seen from outside when an odd number of signs is negative
                // turns the order around.
                if ((sx + sy + sz) % 2 == 0) {
                    triangles.insert(triangles.end(), {x, y, z});
                } else {
                    triangles.insert(triangles.end(), {x, z, y});
                }
            }
        }
    }
}

struct PointsCase {
    const char* name;
    bool octahedron;                 // else the cube of half size 0.5
    std::vector<glm::dvec3> points;  // model space
    double depth;                    // model space
    glm::dvec3 sum;  // of (point - closest surface point), model space; zero: no normal
};

const double Third = 1.0 / 3.0;

const PointsCase PointsCases[] = {
    {"cube, one point near the +x face", false, {{0.4, 0.1, 0}}, 0.1, {-0.1, 0, 0}},
    {"cube, points near two faces", false, {{0.4, 0, 0}, {0, 0.3, 0.2}}, 0.2, {-0.1, -0.2, 0}},
    {"cube, points outside, on a face and within the tolerance add nothing",
     false,
     {{0.8, 0, 0}, {0.5, 0.2, 0.1}, {0, -0.53, 0}, {0, -0.45, 0.1}, {2, 2, 2}},
     0.05,
     {0, 0.05, 0}},
    {"cube, the deepest point gives the depth, all of them the normal",
     false,
     {{0, 0, -0.1}, {0.1, 0.45, 0}},
     0.4,
     {0, -0.05, 0.4}},
    {"cube, nothing inside", false, {{0.6, 0, 0}, {0, 0, 0.51}}, 0, {0, 0, 0}},
    // Inside the octant (+, +, +) a point lies (1 - x - y - z) / sqrt(3) from its face, the
    // closest point along (1, 1, 1) from it; (0.2, 0.3, 0.1) is 0.4 / sqrt(3) deep.
    {"octahedron, a slanted face",
     true,
     {{0.2, 0.3, 0.1}},
     0.4 / std::sqrt(3.0),
     {-0.4 * Third, -0.4 * Third, -0.4 * Third}},
    {"octahedron, two octants",
     true,
     {{0.2, 0.3, 0.1}, {-0.1, 0.1, -0.2}},
     0.6 / std::sqrt(3.0),
     {-0.4 * Third + 0.6 * Third, -0.4 * Third - 0.6 * Third, -0.4 * Third + 0.6 * Third}},
};

struct Placement {
    const char* name;
    glm::vec3 translation;
    float angleDegrees;
    glm::vec3 axis;
    float scale;
};

const Placement Placements[] = {
    {"unplaced", {0, 0, 0}, 0, {0, 1, 0}, 1},
    {"turned about a skew axis, scale 2", {3, -1, 2}, 50, {1, 2, 3}, 2},
    {"mirrored, scale 1.5", {-2, 0.5f, 4}, 120, {0, 1, 0}, -1.5f},
};

struct PenetrationCase {
    PointsCase points;
    Placement placement;
};

void PrintTo(const PenetrationCase& c, std::ostream* os) {
    *os << c.points.name << ", " << c.placement.name;
}

std::vector<PenetrationCase> AllCases() {
    std::vector<PenetrationCase> cases;
    for (const PointsCase& p : PointsCases) {
        for (const Placement& m : Placements) cases.push_back({p, m});
    }
    return cases;
}

RefScene ShapeScene(bool octahedron) {
    std::vector<float> vertices;
    std::vector<int32_t> triangles;
    if (octahedron) {
        MakeOctahedron(vertices, triangles);
    } else {
        MakeCube(0.5f, vertices, triangles);
    }
    return MakeSingleFrameScene(vertices, triangles);
}

void ExpectSamePenetration(const RefPenetration& a, const RefPenetration& b) {
    EXPECT_EQ(a.depth, b.depth);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(a.normal[k], b.normal[k]) << k;
}

class PenetrationOfPoints : public ::testing::TestWithParam<PenetrationCase> {};

TEST_P(PenetrationOfPoints, DepthAndNormalAreTheAnalyticOnes) {
    const PointsCase& c = GetParam().points;
    const Placement& placement = GetParam().placement;
    RefScene scene = ShapeScene(c.octahedron);
    const glm::dmat4 m(glm::scale(
        glm::rotate(glm::translate(glm::mat4(1), placement.translation),
                    glm::radians(placement.angleDegrees), glm::normalize(placement.axis)),
        glm::vec3(placement.scale)));
    float model[16];
    MatrixToArray(glm::mat4(m), model);
    std::vector<float> house;
    for (const glm::dvec3& p : c.points) {
        const glm::dvec3 w(m * glm::dvec4(p, 1.0));
        house.insert(house.end(), {float(w.x), float(w.y), float(w.z)});
    }
    RefSetHousePoints(scene, house);

    RefPenetration grid, scan;
    const RefAnswer answer = ComputeReferenceAnywhere(scene, 1, model, RefContactTolerance, &grid);
    ComputeReference(scene, 1, model, nullptr, nullptr, RefContactTolerance, &scan);
    ASSERT_TRUE(answer.valid);

    const double scale = std::abs(placement.scale);
    const double tolerance = 1e-5 * scale;
    EXPECT_NEAR(grid.depth, c.depth * scale, tolerance);
    const glm::dvec3 worldSum = glm::dmat3(m) * c.sum;
    const glm::dvec3 normal = glm::length(c.sum) > 0.0 ? glm::normalize(worldSum) : glm::dvec3(0.0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(grid.normal[k], normal[k], 1e-5) << k;
    // Depth is minus the clearance wherever a point is inside, and only there.
    if (c.depth > 0.0) {
        EXPECT_GT(answer.insidePoints, 0);
        EXPECT_EQ(grid.depth, -answer.clearance);
    } else {
        EXPECT_EQ(answer.insidePoints, 0);
        EXPECT_EQ(grid.depth, 0.0f);
    }
    // The scan sums the same vectors in the same order.
    ExpectSamePenetration(grid, scan);
}

INSTANTIATE_TEST_SUITE_P(Reference, PenetrationOfPoints, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<PenetrationCase>& info) {
                             std::string name = std::string(info.param.points.name) + " " +
                                                info.param.placement.name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

// Points placed symmetrically in the cube give no way out: their vectors cancel. Coordinates
// and placements that floats hold exactly, so that they cancel to the bit.
TEST(Penetration, OppositePointsCancel) {
    RefScene scene = ShapeScene(false);
    for (float scale : {1.0f, -2.0f}) {
        SCOPED_TRACE(scale);
        float model[16];
        MatrixToArray(
            glm::scale(glm::translate(glm::mat4(1), glm::vec3(3, 1, -2)), glm::vec3(scale)), model);
        const float x = 0.375f * scale;
        RefSetHousePoints(scene, {3 + x, 1, -2, 3 - x, 1, -2});
        RefPenetration grid, scan;
        ComputeReferenceAnywhere(scene, 1, model, RefContactTolerance, &grid);
        ComputeReference(scene, 1, model, nullptr, nullptr, RefContactTolerance, &scan);
        EXPECT_EQ(grid.depth, 0.125f * std::abs(scale));
        for (int k = 0; k < 3; ++k) EXPECT_EQ(grid.normal[k], 0.0f) << k;
        ExpectSamePenetration(grid, scan);
    }
}

// A stretch is no similarity: the reference measures in a tree of the placed vertices, where
// the cube stretched to x in [-1, 1] has its +x face 0.1 from x = 0.9, not the model space's
// 0.05.
TEST(Penetration, AStretchedElephantIsMeasuredInTheWorld) {
    RefScene scene = ShapeScene(false);
    float model[16];
    MatrixToArray(glm::scale(glm::mat4(1), glm::vec3(2, 1, 1)), model);
    RefSetHousePoints(scene, {0.9f, 0.1f, 0, 0, 0.45f, 0, 1.5f, 0, 0});
    RefPenetration grid, scan;
    ComputeReferenceAnywhere(scene, 1, model, RefContactTolerance, &grid);
    ComputeReference(scene, 1, model, nullptr, nullptr, RefContactTolerance, &scan);
    const glm::dvec3 normal = glm::normalize(glm::dvec3(-0.1, -0.05, 0));
    EXPECT_NEAR(grid.depth, 0.1f, 1e-6f);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(grid.normal[k], normal[k], 1e-5) << k;
    ExpectSamePenetration(grid, scan);
}

// The question in the view counts only the points in the frustum, for the depth as for the
// clearance; a frame the scene lacks has none.
TEST(Penetration, OnlyCountedPointsAndRealFramesHaveADepth) {
    RefScene scene = ShapeScene(false);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    RefSetHousePoints(scene, {0.3f, 0, 0});
    float view[16], projection[16];
    RefPenetration penetration;
    MakeCamera(0, 0, -10, view, projection);  // the cube before the eye
    ComputeReference(scene, 1, identity, view, projection, RefContactTolerance, &penetration);
    EXPECT_NEAR(penetration.depth, 0.2f, 1e-6f);
    MakeCamera(0, 0, 5, view, projection);  // behind it
    ComputeReference(scene, 1, identity, view, projection, RefContactTolerance, &penetration);
    EXPECT_EQ(penetration.depth, 0.0f);
    EXPECT_EQ(penetration.normal[0], 0.0f);
    penetration.depth = 7.0f;
    EXPECT_FALSE(ComputeReferenceAnywhere(scene, 2, identity, 0.05f, &penetration).valid);
    EXPECT_EQ(penetration.depth, 0.0f);
}

// The closest point of triangle abc to p (Ericson, Real-Time Collision Detection, 5.1.5).
glm::dvec3 ClosestOnTriangle(const glm::dvec3& p, const glm::dvec3& a, const glm::dvec3& b,
                             const glm::dvec3& c) {
    const glm::dvec3 ab = b - a, ac = c - a, ap = p - a;
    const double d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const glm::dvec3 bp = p - b;
    const double d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const glm::dvec3 cp = p - c;
    const double d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    const double denom = 1.0 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// Crossings of a ray from p with triangle abc (Moeller-Trumbore), for the parity test.
bool RayCrosses(const glm::dvec3& p, const glm::dvec3& dir, const glm::dvec3& a,
                const glm::dvec3& b, const glm::dvec3& c) {
    const glm::dvec3 e1 = b - a, e2 = c - a, h = glm::cross(dir, e2);
    const double det = glm::dot(e1, h);
    if (std::abs(det) < 1e-15) return false;
    const glm::dvec3 s = p - a;
    const double u = glm::dot(s, h) / det;
    if (u < 0 || u > 1) return false;
    const glm::dvec3 q = glm::cross(s, e1);
    const double v = glm::dot(dir, q) / det;
    if (v < 0 || u + v > 1) return false;
    return glm::dot(e2, q) / det > 0;
}

// One triangle after another, no tree: whether p is inside (ray parity) and its closest point.
struct BruteForce {
    std::vector<glm::dvec3> vertices;  // placed
    std::vector<int32_t> triangles;
    bool Inside(const glm::dvec3& p) const {
        const glm::dvec3 dir = glm::normalize(glm::dvec3(0.5773, 0.3123, 0.7543));
        int crossings = 0;
        for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
            crossings += RayCrosses(p, dir, vertices[triangles[t]], vertices[triangles[t + 1]],
                                    vertices[triangles[t + 2]]);
        }
        return crossings % 2 == 1;
    }
    glm::dvec3 Closest(const glm::dvec3& p) const {
        glm::dvec3 best(0.0);
        double bestDistance = INFINITY;
        for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
            const glm::dvec3 c = ClosestOnTriangle(
                p, vertices[triangles[t]], vertices[triangles[t + 1]], vertices[triangles[t + 2]]);
            if (glm::distance(p, c) < bestDistance) {
                bestDistance = glm::distance(p, c);
                best = c;
            }
        }
        return best;
    }
};

// A frame of the small elephant, placed as a walk places it: random points in its box, one
// at a time and then all together, against the closest points over every triangle.
TEST(Penetration, ElephantFrameAgreesWithEveryTriangleOneByOne) {
    ASSERT_TRUE(std::ifstream("models/HangHausPolished.ply").good())
        << "models/ not generated (build the small_models target)";
    RefScene scene;
    ASSERT_TRUE(LoadRefModels("models", scene));
    const int frame = 17;
    float model[16];
    const float t[3] = {4.0f, -2.0f, 7.0f};
    RefPoseMatrix(t, 35.0f, model);
    const glm::dmat4 m(glm::make_mat4(model));
    BruteForce brute;
    const std::vector<float>& v = RefFrames(scene)[frame - 1];
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        brute.vertices.push_back(glm::dvec3(m * glm::dvec4(v[i], v[i + 1], v[i + 2], 1.0)));
    }
    brute.triangles = RefTriangles(scene);
    float boxMin[3], boxMax[3];
    ASSERT_TRUE(RefFrameBounds(scene, frame, boxMin, boxMax));

    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> all;
    glm::dvec3 sum(0.0);
    double deepest = 0.0;
    int inside = 0, outside = 0;
    for (int attempt = 0; attempt < 2000 && (inside < 8 || outside < 3); ++attempt) {
        glm::dvec4 q(1.0);
        for (int a = 0; a < 3; ++a) q[a] = boxMin[a] + unit(rng) * (boxMax[a] - boxMin[a]);
        const glm::dvec3 w(m * q);
        const glm::vec3 p(w);  // the house holds floats: measure the point it holds
        const glm::dvec3 pd(p);
        const bool in = brute.Inside(pd);
        if (in ? inside >= 8 : outside >= 3) continue;
        SCOPED_TRACE(testing::Message() << "point " << pd.x << " " << pd.y << " " << pd.z);
        RefSetHousePoints(scene, {p.x, p.y, p.z});
        RefPenetration one;
        const RefAnswer answer = ComputeReferenceAnywhere(scene, frame, model, 0.0f, &one);
        ASSERT_EQ(answer.insidePoints, in ? 1 : 0);
        if (in) {
            const glm::dvec3 out = pd - brute.Closest(pd);
            const double depth = glm::length(out);
            EXPECT_NEAR(one.depth, depth, 1e-5 + 1e-5 * depth);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(one.normal[k], out[k] / depth, 1e-4) << k;
            sum += out;
            deepest = std::max(deepest, depth);
            ++inside;
        } else {
            EXPECT_EQ(one.depth, 0.0f);
            ++outside;
        }
        all.insert(all.end(), {p.x, p.y, p.z});
    }
    ASSERT_EQ(inside, 8);
    ASSERT_EQ(outside, 3);
    RefSetHousePoints(scene, all);
    RefPenetration together;
    ComputeReferenceAnywhere(scene, frame, model, 0.0f, &together);
    EXPECT_NEAR(together.depth, deepest, 1e-5 + 1e-5 * deepest);
    const glm::dvec3 normal = glm::normalize(sum);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(together.normal[k], normal[k], 1e-4) << k;
}

}  // namespace
