// The question "anywhere": the grid query against the plain scan of every point, on small
// elephants with clouds of points placed around them in every band, and the view's part.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <random>

#include "fixtures.h"
#include "reference/poses.h"
#include "render/camera.h"

namespace {

void ExpectSameAnswer(const RefAnswer& grid, const RefAnswer& scan) {
    EXPECT_EQ(grid.valid, scan.valid);
    EXPECT_EQ(grid.collide, scan.collide);
    EXPECT_EQ(grid.clearance, scan.clearance);
    EXPECT_EQ(grid.nearestPoint, scan.nearestPoint);
    EXPECT_EQ(grid.measuredPoints, scan.measuredPoints);
    EXPECT_EQ(grid.insidePoints, scan.insidePoints);
}

RefAnswer Scan(RefScene& scene, int frame, const float model[16]) {
    return ComputeReference(scene, frame, model, nullptr, nullptr);
}

struct PoseCase {
    const char* name;
    bool sphere;  // else a cube of half size 0.5
    glm::vec3 translation;
    float angleDegrees;
    glm::vec3 axis;
    float scale;
};

const PoseCase PoseCases[] = {
    {"cube unplaced", false, {0, 0, 0}, 0, {0, 1, 0}, 1},
    {"cube turned about y, scale 2", false, {3, 1, -4}, 30, {0, 1, 0}, 2},
    {"cube turned about a skew axis", false, {-2, 0.5f, 1}, 71, {1, 2, 3}, 2},
    {"sphere turned about y, scale 2", true, {1, 2, -1}, 200, {0, 1, 0}, 2},
    {"sphere mirrored", true, {0, 0, 0}, 45, {0, 1, 0}, -1.5f},
};

// Points at world offsets from the surface in every band of the answer, each direction
// random: deep inside, within the tolerance on both sides, just beyond it, outside the frame's
// box but within the margin, beyond the margin; 40 rounds, so that several inside points occur.
// The sphere's points lie at radius 1 + offset / scale (its mesh lies within 0.005 of the unit
// sphere); the cube's on the cube of half size 0.5 + offset / scale, exactly that deep inside
// and at least that far outside.
std::vector<float> CloudAround(const glm::mat4& model, float scale, bool sphere, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const float worldRadii[] = {-0.6f,  -0.2f, -0.04f, -0.01f, 0.0f, 0.01f, 0.049f,
                                0.051f, 0.07f, 0.3f,   0.9f,   1.9f, 2.5f,  4.0f};
    std::vector<float> points;
    for (int round = 0; round < 40; ++round) {
        for (float r : worldRadii) {
            glm::vec3 d;
            do {
                d = glm::vec3(unit(rng), unit(rng), unit(rng));
            } while (glm::length(d) < 0.1f || glm::length(d) > 1.0f);
            const float size =
                sphere ? glm::length(d) : std::max({std::abs(d.x), std::abs(d.y), std::abs(d.z)});
            const glm::vec3 m = d / size * ((sphere ? 1.0f : 0.5f) + r / std::abs(scale));
            const glm::vec3 w = glm::vec3(model * glm::vec4(m, 1));
            points.insert(points.end(), {w.x, w.y, w.z});
        }
    }
    return points;
}

// The case's elephant: a sphere or a unit cube, in model space.
void CaseMesh(const PoseCase& c, std::vector<float>& vertices, std::vector<int32_t>& triangles) {
    if (c.sphere) {
        MakeSphere(3, vertices, triangles);
    } else {
        MakeCube(0.5f, vertices, triangles);
    }
}

// The case's model matrix: translate * rotate * scale.
glm::mat4 CaseModel(const PoseCase& c) {
    return glm::scale(glm::rotate(glm::translate(glm::mat4(1), c.translation),
                                  glm::radians(c.angleDegrees), glm::normalize(c.axis)),
                      glm::vec3(c.scale));
}

class AnywherePose : public ::testing::TestWithParam<PoseCase> {};

TEST_P(AnywherePose, GridQueryEqualsTheScanOfEveryPoint) {
    const PoseCase& c = GetParam();
    std::vector<float> vertices;
    std::vector<int32_t> triangles;
    CaseMesh(c, vertices, triangles);
    RefScene scene = MakeSingleFrameScene(vertices, triangles);
    const glm::mat4 m = CaseModel(c);
    float model[16];
    MatrixToArray(m, model);
    std::vector<float> cloud = CloudAround(m, c.scale, c.sphere, 9);
    // A far wall of points as well, so that most cells of the grid hold nothing near.
    for (int i = 0; i < 2000; ++i) {
        cloud.insert(cloud.end(), {-20.0f + 0.02f * i, -10.0f, 15.0f + 0.001f * i});
    }
    RefSetHousePoints(scene, cloud);

    const RefAnswer grid = ComputeReferenceAnywhere(scene, 1, model);
    const RefAnswer scan = Scan(scene, 1, model);
    ExpectSameAnswer(grid, scan);
    EXPECT_TRUE(scan.collide);
    EXPECT_GT(scan.insidePoints, 40);
    EXPECT_LT(scan.measuredPoints, static_cast<int>(cloud.size() / 3));

    // Asked for the penetration too, the grid measures every point inside instead of the
    // few that can deepen the clearance: the same answer, and the scan's depth and normal.
    RefPenetration gridDepth, scanDepth;
    ExpectSameAnswer(ComputeReferenceAnywhere(scene, 1, model, RefContactTolerance, &gridDepth),
                     grid);
    ExpectSameAnswer(
        ComputeReference(scene, 1, model, nullptr, nullptr, RefContactTolerance, &scanDepth), scan);
    EXPECT_EQ(gridDepth.depth, -scan.clearance);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(gridDepth.normal[a], scanDepth.normal[a]) << a;
    EXPECT_EQ(gridDepth.depth, scanDepth.depth);
    EXPECT_NEAR(std::hypot(gridDepth.normal[0], gridDepth.normal[1], gridDepth.normal[2]), 1.0,
                1e-6);

    // Without the points inside or within the tolerance, then with only the farther ones:
    // fewer points measured each time, and the answers still equal.
    const std::vector<float>& all = cloud;
    int measured = scan.measuredPoints;
    for (float keepFrom : {0.07f, 0.3f, 0.9f}) {
        SCOPED_TRACE(keepFrom);
        std::vector<float> kept;
        for (size_t i = 0; i + 2 < all.size(); i += 3) {
            const glm::vec3 w(all[i], all[i + 1], all[i + 2]);
            const glm::vec3 q = glm::vec3(glm::inverse(m) * glm::vec4(w, 1));
            const float size = c.sphere
                                   ? glm::length(q)
                                   : 2 * std::max({std::abs(q.x), std::abs(q.y), std::abs(q.z)});
            if ((size - 1.0f) * std::abs(c.scale) / (c.sphere ? 1 : 2) >= keepFrom * 0.999f) {
                kept.insert(kept.end(), {w.x, w.y, w.z});
            }
        }
        RefSetHousePoints(scene, kept);
        const RefAnswer g = ComputeReferenceAnywhere(scene, 1, model);
        const RefAnswer s = Scan(scene, 1, model);
        ExpectSameAnswer(g, s);
        EXPECT_EQ(s.insidePoints, 0);
        EXPECT_FALSE(s.collide);
        EXPECT_GT(s.clearance, 0.05f);
        EXPECT_LT(s.measuredPoints, measured);
        measured = s.measuredPoints;
    }
}

INSTANTIATE_TEST_SUITE_P(Reference, AnywherePose, ::testing::ValuesIn(PoseCases),
                         [](const ::testing::TestParamInfo<PoseCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

// The grid visits points cell by cell, smaller x first; of two points at the same distance
// the scan keeps the one of lower index, and so must the grid.
TEST(Anywhere, EqualDistancesKeepTheLowerIndex) {
    std::vector<float> vertices;
    std::vector<int32_t> triangles;
    MakeCube(0.5f, vertices, triangles);
    RefScene scene = MakeSingleFrameScene(vertices, triangles);
    for (float depth : {0.75f, 0.25f}) {  // outside, and inside
        SCOPED_TRACE(depth);
        RefSetHousePoints(scene, {depth, 0, 0, -depth, 0, 0, 0, 5, 0});
        const RefAnswer a = ComputeReferenceAnywhere(scene, 1, Identity);
        EXPECT_EQ(a.nearestPoint, 0);
        EXPECT_NEAR(std::abs(a.clearance), std::abs(depth - 0.5f), 1e-6f);
        ExpectSameAnswer(a, Scan(scene, 1, Identity));
    }
}

// The box bounds a point's distance from below only: beside the unit sphere's axis the box is
// as near as the surface, along a diagonal much nearer. A diagonal point is measured first;
// the point beside the axis, nearer to the surface though no nearer to the box, must still be.
TEST(Anywhere, ANearerPointWithAFartherBoxIsStillMeasured) {
    std::vector<float> vertices;
    std::vector<int32_t> triangles;
    MakeSphere(3, vertices, triangles);
    RefScene scene = MakeSingleFrameScene(vertices, triangles);
    const glm::vec3 diagonal = glm::normalize(glm::vec3(1, 1, 1)) * 1.3f;
    RefSetHousePoints(scene, {diagonal.x, diagonal.y, diagonal.z, 1.28f, 0, 0});
    const RefAnswer a = ComputeReferenceAnywhere(scene, 1, Identity);
    EXPECT_EQ(a.nearestPoint, 1);
    EXPECT_NEAR(a.clearance, 0.28f, 0.006f);
    ExpectSameAnswer(a, Scan(scene, 1, Identity));
}

// A contact behind the camera: the view's question says free, the question anywhere not.
TEST(Anywhere, AContactOutOfViewCountsOnlyAnywhere) {
    std::vector<float> vertices;
    std::vector<int32_t> triangles;
    MakeCube(0.5f, vertices, triangles);
    RefScene scene = MakeSingleFrameScene(vertices, triangles);
    float view[16], projection[16];
    MakeCamera(0, 0, 5, view, projection);  // the cube lies behind the eye
    RefSetHousePoints(scene, {0.52f, 0, 0, 0, 0, 0.3f, 0, 0, -6});
    float model[16];
    MatrixToArray(glm::scale(glm::mat4(1), glm::vec3(1)), model);

    const RefAnswer seen = ComputeReference(scene, 1, model, view, projection);
    const RefAnswer anywhere = ComputeReferenceAnywhere(scene, 1, model);
    EXPECT_FALSE(seen.collide);
    EXPECT_EQ(seen.measuredPoints, 0);
    EXPECT_TRUE(anywhere.collide);
    EXPECT_NEAR(anywhere.clearance, -0.2f, 1e-6f);
    EXPECT_EQ(anywhere.nearestPoint, 1);
    EXPECT_EQ(anywhere.measuredPoints, 2);
    EXPECT_EQ(anywhere.insidePoints, 1);
    ExpectSameAnswer(anywhere, Scan(scene, 1, model));
}

// Frames the scene lacks, a mesh without triangles, no house, points that are not numbers,
// a changed house and a pose that is no similarity.
TEST(Anywhere, BadInputIsAnsweredLikeTheScan) {
    std::vector<float> vertices;
    std::vector<int32_t> triangles;
    MakeCube(0.5f, vertices, triangles);
    RefScene scene = MakeSingleFrameScene(vertices, triangles);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    EXPECT_FALSE(ComputeReferenceAnywhere(scene, 0, Identity).valid);
    EXPECT_FALSE(ComputeReferenceAnywhere(scene, 2, Identity).valid);

    const RefAnswer empty = ComputeReferenceAnywhere(scene, 1, Identity);
    EXPECT_TRUE(empty.valid);
    EXPECT_EQ(empty.clearance, RefFarClearance);
    EXPECT_EQ(empty.nearestPoint, -1);

    // A set keeps only the finite points, as the loader does: the fourth is the first left.
    RefSetHousePoints(scene, {nan, 0, 0, 0, inf, 0, 0.1f, 0, nan, 0.2f, 0, 0, -inf, -inf, -inf});
    EXPECT_EQ(RefHousePoints(scene), (std::vector<float>{0.2f, 0, 0}));
    const RefAnswer odd = ComputeReferenceAnywhere(scene, 1, Identity);
    EXPECT_NEAR(odd.clearance, -0.3f, 1e-6f);
    EXPECT_EQ(odd.nearestPoint, 0);
    EXPECT_EQ(odd.measuredPoints, 1);
    ExpectSameAnswer(odd, Scan(scene, 1, Identity));

    // Another house over the same frame: its own grid, the frame's tree kept.
    RefSetHousePoints(scene, {0.2f, 0, 0, 0, 0, 0.05f});
    const RefAnswer grown = ComputeReferenceAnywhere(scene, 1, Identity);
    EXPECT_EQ(grown.nearestPoint, 1);
    EXPECT_NEAR(grown.clearance, -0.45f, 1e-6f);

    float stretched[16];
    MatrixToArray(glm::scale(glm::mat4(1), glm::vec3(1, 2, 3)), stretched);
    RefSetHousePoints(scene, {0, 1.2f, 0, 0, 0, -1.46f, 0.7f, 0, 0});
    const RefAnswer box = ComputeReferenceAnywhere(scene, 1, stretched);
    EXPECT_NEAR(box.clearance, -0.04f, 1e-5f);
    ExpectSameAnswer(box, Scan(scene, 1, stretched));

    RefScene bare = MakeSingleFrameScene(vertices, {0, 1, 8, 2, 2, 3});
    RefSetHousePoints(bare, {0, 0, 0});
    const RefAnswer none = ComputeReferenceAnywhere(bare, 1, Identity);
    EXPECT_TRUE(none.valid);
    EXPECT_FALSE(none.collide);
    EXPECT_EQ(none.clearance, RefFarClearance);
}

// One question against a tree of the triangles near the points only: the whole tree's answer,
// on points about the frame's box (the subset's own path, which never builds the frame's tree),
// with points in the box too (the whole tree's), and with none near.
TEST_P(AnywherePose, OneQuestionAnswersAsTheWholeTree) {
    const PoseCase& c = GetParam();
    std::vector<float> vertices;
    std::vector<int32_t> triangles;
    CaseMesh(c, vertices, triangles);
    const glm::mat4 m = CaseModel(c);
    float model[16];
    MatrixToArray(m, model);
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    for (size_t i = 0; i + 2 < vertices.size(); i += 3) {
        lo = glm::min(lo, glm::vec3(vertices[i], vertices[i + 1], vertices[i + 2]));
        hi = glm::max(hi, glm::vec3(vertices[i], vertices[i + 1], vertices[i + 2]));
    }
    const std::vector<float> all = CloudAround(m, c.scale, c.sphere, 17);
    std::vector<float> outside;  // the points clear of the frame's box
    for (size_t i = 0; i + 2 < all.size(); i += 3) {
        const glm::vec3 q(glm::inverse(m) * glm::vec4(all[i], all[i + 1], all[i + 2], 1));
        // Clear of the box by more than the rounding of the two ways of placing a point.
        if (glm::any(glm::lessThan(q, lo - 1e-3f)) || glm::any(glm::greaterThan(q, hi + 1e-3f)))
            outside.insert(outside.end(), {all[i], all[i + 1], all[i + 2]});
    }
    const glm::vec3 away = glm::vec3(m * glm::vec4(0, 0, 0, 1)) + glm::vec3(40, 0, 0);
    const struct {
        const char* name;
        std::vector<float> cloud;
        bool subset;  // answered without the frame's tree
    } clouds[] = {
        {"points about the box", outside, true},
        {"points in the box too", all, false},
        {"no point near", {away.x, away.y, away.z}, true},
    };
    for (const auto& k : clouds) {
        SCOPED_TRACE(k.name);
        RefScene once = MakeSingleFrameScene(vertices, triangles);
        RefScene whole = MakeSingleFrameScene(vertices, triangles);
        RefSetHousePoints(once, k.cloud);
        RefSetHousePoints(whole, k.cloud);
        const RefAnswer a = ComputeReferenceAnywhereOnce(once, 1, model);
        EXPECT_EQ(RefFrameTreeStarted(once, 1), !k.subset);
        ExpectSameAnswer(a, ComputeReferenceAnywhere(whole, 1, model));
        EXPECT_EQ(a.nearestPoint < 0, k.cloud.size() == 3);
    }
}

}  // namespace
