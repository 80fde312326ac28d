// The reference against analytic distances: a cube and a sphere as the elephant, single house
// points placed around them.
#include "reference/reference.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <random>

#include "fixtures.h"
#include "render/camera.h"

namespace {

// Test names from the case names: letters and digits kept, the rest as underscores.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    // GoogleTest wants test names of letters, digits and underscores, unique within a suite. Signs
    // are lost here: "+x face" and "-x face" would both end in "_x_face", so case names must
    // differ in more than punctuation.
    std::string name = info.param.name;
    for (char& c : name) {
        // isalnum is undefined for negative values, which a plain char can hold.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}


// Replaces all house points of the scene with p and measures it. The scene stays changed, so one
// scene can serve many points in turn, but points set earlier are gone. With a single point,
// nearestPoint can only be 0 or -1, and the counts only 0 or 1.
RefAnswer AnswerForPoint(RefScene& scene, glm::vec3 p, const float model[16], const float view[16],
                         const float projection[16], float tolerance = RefContactTolerance,
                         int frame = 1) {
    RefSetHousePoints(scene, {p.x, p.y, p.z});
    return ComputeReference(scene, frame, model, view, projection, tolerance);
}

// One house point with the expected answer. The clearance is signed, negative inside the cube. The
// collide flag is given separately because it also depends on the tolerance: a point 0.03 outside
// touches at 0.05 but not at 0.02.
struct PointCase {
    const char* name;
    glm::vec3 point;
    float tolerance;
    float clearance;  // RefFarClearance: no point within the margin
    bool collide;
};

// Cube of half size 0.5 at the origin, seen from 10 units away.
const PointCase CubeCases[] = {
    {"centre", {0, 0, 0}, 0.05f, -0.5f, true},
    {"inside near the +x face", {0.4f, 0.1f, 0}, 0.05f, -0.1f, true},
    {"inside near the -z face", {0.1f, -0.2f, -0.45f}, 0.05f, -0.05f, true},
    {"on a face", {0.5f, 0.2f, 0.1f}, 0.05f, 0.0f, true},
    {"outside within tolerance", {0.53f, 0, 0}, 0.05f, 0.03f, true},
    {"outside within a tighter tolerance fails", {0.53f, 0, 0}, 0.02f, 0.03f, false},
    {"outside just beyond tolerance", {0, 0.56f, 0}, 0.05f, 0.06f, false},
    {"outside beyond a face", {0, 0, -0.8f}, 0.05f, 0.3f, false},
    {"beyond an edge", {0.8f, 0.9f, 0}, 0.05f, 0.5f, false},
    {"beyond a corner", {1, 1, 1}, 0.05f, std::sqrt(0.75f), false},
    {"beyond a face inside the margin", {2.4f, 0, 0}, 0.05f, 1.9f, false},
    {"beyond the margin", {0, -3.0f, 0}, 0.05f, RefFarClearance, false},
};

// Holds no state; it only ties the parameter type to the tests below.
class CubePoint : public ::testing::TestWithParam<PointCase> {};

// Distances go to the nearest part of the cube, be it face, edge or corner. The point (0.8, 0.9,
// 0) is 0.3 and 0.4 past two faces, so it is 0.5 from the edge between them.
TEST_P(CubePoint, SignedDistanceAndAnswer) {
    const PointCase& c = GetParam();
    std::vector<float> vertices;
    std::vector<int32_t> triangles;
    MakeCube(0.5f, vertices, triangles);
    RefScene scene = MakeSingleFrameScene(vertices, triangles);
    float view[16], projection[16];
    MakeCamera(0, 0, -10, view, projection);

    const RefAnswer a = AnswerForPoint(scene, c.point, Identity, view, projection, c.tolerance);
    ASSERT_TRUE(a.valid);
    EXPECT_EQ(a.collide, c.collide);
    // RefFarClearance is a marker and not a measured distance, so it is compared exactly. No point
    // was measured then, and there is no nearest index.
    if (c.clearance == RefFarClearance) {
        EXPECT_EQ(a.clearance, RefFarClearance);
        EXPECT_EQ(a.nearestPoint, -1);
        EXPECT_EQ(a.measuredPoints, 0);
    } else {
        EXPECT_NEAR(a.clearance, c.clearance, 1e-5f);
        EXPECT_EQ(a.nearestPoint, 0);
        // A point exactly on a face has clearance 0: it collides but does not count as inside.
        EXPECT_EQ(a.insidePoints, c.clearance < 0 ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Reference, CubePoint, ::testing::ValuesIn(CubeCases), CaseName<PointCase>);

TEST(Reference, ClearanceIsTheSmallestOverAllPoints) {
    std::vector<float> vertices;
    std::vector<int32_t> triangles;
    MakeCube(0.5f, vertices, triangles);
    RefScene scene = MakeSingleFrameScene(vertices, triangles);
    float view[16], projection[16];
    MakeCamera(0, 0, -10, view, projection);
    // Five points as flat x, y, z triples, with distances 0.3, -0.2, beyond the margin, -0.05 and
    // 0.2. The smallest is the signed one, the deepest point at index 1, and not the one closest
    // to the surface, which is index 3.
    RefSetHousePoints(scene, {0.8f, 0, 0, 0, 0.3f, 0, 5, 5, 5, 0.45f, 0, 0, 0, 0, 0.7f});

    const RefAnswer a = ComputeReference(scene, 1, Identity, view, projection);
    EXPECT_TRUE(a.collide);
    EXPECT_NEAR(a.clearance, -0.2f, 1e-5f);
    EXPECT_EQ(a.nearestPoint, 1);
    EXPECT_EQ(a.measuredPoints, 4);  // (5, 5, 5) lies beyond the margin
    EXPECT_EQ(a.insidePoints, 2);
}

// The view is a plain translation, so a point's depth before the eye is -(point.z +
// viewTranslation.z). The near cases compare depths 1.2 and 0.8, the far cases 99.8 and 100.2. For
// the right plane, x is 1.4 or 2.2 at depth 1.5.
struct FrustumCase {
    const char* name;
    glm::vec3 viewTranslation;
    glm::vec3 point;
    bool seen;
};

// A point inside the cube is seen, or not, depending on the frustum planes alone.
const FrustumCase FrustumCases[] = {
    {"in front of the near plane", {0, 0, -1.2f}, {0, 0, 0}, true},
    {"closer than the near plane", {0, 0, -1.2f}, {0, 0, 0.4f}, false},
    {"within the far plane", {0, 0, -100.2f}, {0, 0, 0.4f}, true},
    {"beyond the far plane", {0, 0, -100.2f}, {0, 0, 0}, false},
    {"inside the right plane", {1.8f, 0, -1.5f}, {-0.4f, 0, 0}, true},
    {"outside the right plane", {1.8f, 0, -1.5f}, {0.4f, 0, 0}, false},
    {"outside the top plane", {0, 1.8f, -1.5f}, {0, 0.4f, 0}, false},
    {"behind the eye", {0, 0, 5}, {0, 0, 0}, false},
};

class FrustumPoint : public ::testing::TestWithParam<FrustumCase> {};

// Every point lies inside the cube, at most 0.4 from its centre along an axis, so without the
// frustum each case would collide.
TEST_P(FrustumPoint, OnlyPointsInTheFrustumCount) {
    const FrustumCase& c = GetParam();
    std::vector<float> vertices;
    std::vector<int32_t> triangles;
    MakeCube(0.5f, vertices, triangles);
    RefScene scene = MakeSingleFrameScene(vertices, triangles);
    float view[16], projection[16];
    MakeCamera(c.viewTranslation.x, c.viewTranslation.y, c.viewTranslation.z, view, projection);

    const RefAnswer a = AnswerForPoint(scene, c.point, Identity, view, projection);
    EXPECT_EQ(a.collide, c.seen);
    EXPECT_EQ(a.measuredPoints, c.seen ? 1 : 0);
    // A point out of view must not leave a negative clearance behind, even though it is inside the
    // cube.
    EXPECT_EQ(a.clearance < 0.0f, c.seen);
}

INSTANTIATE_TEST_SUITE_P(Reference, FrustumPoint, ::testing::ValuesIn(FrustumCases),
                         CaseName<FrustumCase>);

// Distances are given before the pose is applied; the test doubles them to match its scale of 2.
struct PlacedCase {
    const char* name;
    glm::vec3 modelPoint;  // in the cube's own space
    float modelDistance;   // signed, in the cube's own space
};

const PlacedCase PlacedCases[] = {
    {"centre", {0, 0, 0}, -0.5f},
    {"inside a face", {0.1f, 0.42f, 0.2f}, -0.08f},
    {"outside a face", {0.1f, 0.2f, -0.6f}, 0.1f},
    {"within tolerance once scaled", {0.52f, 0, 0}, 0.02f},
    {"beyond a corner", {0.8f, -0.9f, 0.5f}, 0.5f},
};

// Translate, rotate about a skew axis and scale by 2: world distances are twice the cube's.
TEST(Reference, ModelMatrixPlacesTheElephant) {
    std::vector<float> vertices;
    std::vector<int32_t> triangles;
    MakeCube(0.5f, vertices, triangles);
    RefScene scene = MakeSingleFrameScene(vertices, triangles);
    float view[16], projection[16];
    MakeCamera(0, 0, -10, view, projection);
    // The calls multiply from the right, so a point is scaled first, then rotated, then moved.
    // Only the scale changes distances. Dividing by 3.742, about the square root of 14, gives the
    // axis unit length.
    const glm::mat4 m = glm::scale(glm::rotate(glm::translate(glm::mat4(1), glm::vec3(5, 1, -20)),
                                               glm::radians(37.0f), glm::vec3(1, 2, 3) / 3.742f),
                                   glm::vec3(2));
    float model[16];
    MatrixToArray(m, model);

    for (const PlacedCase& c : PlacedCases) {
        SCOPED_TRACE(c.name);
        // The point takes the same path as the cube, so its distance to the placed cube is known
        // without measuring: 0.1 outside a face becomes 0.2 in the world.
        const glm::vec3 world = glm::vec3(m * glm::vec4(c.modelPoint, 1));
        const RefAnswer placed = AnswerForPoint(scene, world, model, view, projection);
        // Looser than the 1e-5 used at the origin, since coordinates near 20 leave a float fewer
        // digits for small distances.
        EXPECT_NEAR(placed.clearance, 2 * c.modelDistance, 1e-4f);
        EXPECT_EQ(placed.collide, 2 * c.modelDistance <= RefContactTolerance);
        // The same point without the pose is somewhere else entirely.
        const RefAnswer unplaced = AnswerForPoint(scene, world, Identity, view, projection);
        // The cube is back at the origin while the point stays near (5, 1, -20), far beyond the
        // margin. This shows that the model matrix is really used.
        EXPECT_EQ(unplaced.clearance, RefFarClearance);
    }
}

// Scaling by (1, 2, 3) is no similarity: the cube becomes a box of half sizes 0.5, 1, 1.5.
TEST(Reference, NonUniformScaleMeasuresTheStretchedBox) {
    std::vector<float> vertices;
    std::vector<int32_t> triangles;
    MakeCube(0.5f, vertices, triangles);
    RefScene scene = MakeSingleFrameScene(vertices, triangles);
    float view[16], projection[16];
    MakeCamera(0, 0, -10, view, projection);
    float model[16];
    MatrixToArray(glm::scale(glm::mat4(1), glm::vec3(1, 2, 3)), model);

    // With unequal scales the distance cannot be measured in the cube's space and multiplied by
    // one factor. At (0, 1.2, 0) the cube's space gives 0.1, which only the y scale turns into
    // 0.2. From the centre the nearest face is the unstretched one at x = 0.5, hence -0.5.
    const struct {
        glm::vec3 point;
        float clearance;
    } cases[] = {{{0, 0, 0}, -0.5f},   {{0, 1.2f, 0}, 0.2f},     {{0, 0, 1.7f}, 0.2f},
                 {{0.7f, 0, 0}, 0.2f}, {{0, 0, -1.46f}, -0.04f}, {{0, 1.04f, 0}, 0.04f}};
    for (const auto& c : cases) {
        const RefAnswer a = AnswerForPoint(scene, c.point, model, view, projection);
        // These cases have no names, so a failure prints the point.
        EXPECT_NEAR(a.clearance, c.clearance, 1e-5f)
            << c.point.x << " " << c.point.y << " " << c.point.z;
        EXPECT_EQ(a.collide, c.clearance <= RefContactTolerance);
    }
}

// A subdivided sphere lies within 0.005 of the unit sphere, so the signed distance of a point
// at radius r is r - 1 up to that; scaled by 2 and moved, twice that.
TEST(Reference, SphereDistancesFollowTheRadius) {
    std::vector<float> vertices;
    std::vector<int32_t> triangles;
    MakeSphere(3, vertices, triangles);
    RefScene scene = MakeSingleFrameScene(vertices, triangles);
    float view[16], projection[16];
    MakeCamera(0, 0, -10, view, projection);
    const glm::mat4 m =
        glm::scale(glm::translate(glm::mat4(1), glm::vec3(-2, 1, 0.5f)), glm::vec3(2));
    float model[16];
    MatrixToArray(m, model);

    // A fixed seed, so that a failing point comes up again on the next run.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int i = 0; i < 60; ++i) {
        glm::vec3 direction;
        // Draws from a cube and keeps what falls in the unit ball, so that no direction is
        // favoured towards the cube's corners. Very short vectors are drawn again because
        // normalizing them is inexact, and impossible at length 0.
        do {
            direction = glm::vec3(unit(rng), unit(rng), unit(rng));
        } while (glm::length(direction) < 0.1f || glm::length(direction) > 1.0f);
        direction = glm::normalize(direction);
        // Half inside (radius 0.2 to 0.95), half outside (1.05 to 1.9).
        const float radius = i % 2 ? 0.575f + 0.375f * unit(rng) : 1.475f + 0.425f * unit(rng);
        const glm::vec3 world = glm::vec3(m * glm::vec4(direction * radius, 1));
        const RefAnswer a = AnswerForPoint(scene, world, model, view, projection);
        // At radius 0.95 the expected clearance is -0.1, give or take 0.01.
        EXPECT_NEAR(a.clearance, 2 * (radius - 1), 2 * 0.005f) << "radius " << radius;
        // Radii stay at least 0.05 away from 1, ten times the error of the subdivided sphere, so
        // inside and outside are never in doubt.
        EXPECT_EQ(a.insidePoints, radius < 1 ? 1 : 0);
        // The nearest outside points, at radius 1.05, are still about 0.1 away once scaled, which
        // must be more than the default tolerance.
        EXPECT_EQ(a.collide, radius < 1);
    }
}

TEST(Reference, TheChosenFrameIsMeasured) {
    std::vector<float> vertices;
    std::vector<int32_t> triangles;
    MakeCube(0.5f, vertices, triangles);
    std::vector<float> moved = vertices;
    // Every third value is an x, so the second frame is the same cube moved to x from 2.5 to 3.5.
    for (size_t i = 0; i < moved.size(); i += 3) moved[i] += 3.0f;
    // No house points yet; AnswerForPoint sets them before each measurement.
    RefScene scene = MakeRefScene({}, {vertices, moved}, triangles);
    float view[16], projection[16];
    MakeCamera(0, 0, -10, view, projection);

    // In frame 1 this point is 2.6 past the face at x = 0.5, beyond the margin. In frame 2 it is
    // 0.4 inside the face at 3.5.
    const glm::vec3 point(3.1f, 0, 0);
    EXPECT_EQ(AnswerForPoint(scene, point, Identity, view, projection, 0.05f, 1).clearance,
              RefFarClearance);
    EXPECT_NEAR(AnswerForPoint(scene, point, Identity, view, projection, 0.05f, 2).clearance, -0.4f,
                1e-5f);
    // Frames are numbered from 1 and the scene has two, so 3 and 0 are both out of range and give
    // an answer marked invalid.
    EXPECT_FALSE(AnswerForPoint(scene, point, Identity, view, projection, 0.05f, 3).valid);
    EXPECT_FALSE(AnswerForPoint(scene, point, Identity, view, projection, 0.05f, 0).valid);
}

TEST(Reference, ElephantWithoutTrianglesTouchesNothing) {
    std::vector<float> vertices;
    std::vector<int32_t> triangles;
    // Only the vertices, numbered 0 to 7, are used. The list below has one triangle with corner 8,
    // one with corner 2 twice and one with corner -1.
    MakeCube(0.5f, vertices, triangles);
    // Out-of-range and repeated corners are dropped, which here leaves no triangle.
    RefScene scene = MakeSingleFrameScene(vertices, {0, 1, 8, 2, 2, 3, -1, 0, 1});
    float view[16], projection[16];
    MakeCamera(0, 0, -10, view, projection);

    // With its faces the cube would give -0.5 here.
    const RefAnswer a = AnswerForPoint(scene, {0, 0, 0}, Identity, view, projection);
    // An elephant without triangles is still a proper answer, unlike a frame out of range.
    EXPECT_TRUE(a.valid);
    EXPECT_FALSE(a.collide);
    EXPECT_EQ(a.clearance, RefFarClearance);
}

// The loader's bounds start from +-1000, and those seeds take part in the comparisons.
TEST(Reference, HouseBoundsKeepTheLoaderSeeds) {
    RefScene scene;
    // All x values lie above the seed of 1000, so the lower x bound stays at the seed, where no
    // point is. In y and z the points pass both seeds.
    RefSetHousePoints(scene, {1500, 3, 2, 2000, 5, 0, 1800, -4, -2000});
    float boundsMin[3], boundsMax[3], center[3];
    RefHouseBounds(scene, boundsMin, boundsMax, center);
    EXPECT_EQ(boundsMin[0], 1000.0f);
    EXPECT_EQ(boundsMax[0], 2000.0f);
    EXPECT_EQ(boundsMin[1], -4.0f);
    EXPECT_EQ(boundsMax[1], 5.0f);
    EXPECT_EQ(boundsMin[2], -2000.0f);
    EXPECT_EQ(boundsMax[2], 2.0f);
    // The centre is taken from the bounds with the seed in them: (1000 + 2000) / 2. The points
    // alone would give 1750.
    EXPECT_EQ(center[0], 1500.0f);
    EXPECT_EQ(center[1], 0.5f);
}

}  // namespace
