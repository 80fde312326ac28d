// The soup a shape is built from: on every kind of soup, the triangles and corners that CGAL's
// orient_polygon_soup makes of it, whether the soup needed orienting or was left as it came.
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "reference/ref_shape.h"

namespace {

struct SoupCase {
    const char* name;
    int vertexCount;
    std::vector<int32_t> triangles;
    bool changed;  // whether CGAL turns a triangle or splits a vertex of it
};

// A closed torus grid of n by m quads, each cut into two triangles wound alike.
std::vector<int32_t> TorusTriangles(int n, int m) {
    std::vector<int32_t> t;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            const int a = i * m + j, b = (i + 1) % n * m + j;
            const int c = (i + 1) % n * m + (j + 1) % m, d = i * m + (j + 1) % m;
            t.insert(t.end(), {a, b, c, a, c, d});
        }
    return t;
}

const std::vector<int32_t> kTetrahedron = {0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2};

std::vector<int32_t> Joined(std::vector<int32_t> a, const std::vector<int32_t>& b, int shift) {
    for (int32_t v : b) a.push_back(v + shift);
    return a;
}

std::vector<SoupCase> Cases() {
    std::vector<SoupCase> cases = {
        {"closed tetrahedron", 4, kTetrahedron, false},
        {"tetrahedron with one face turned", 4, {0, 2, 1, 0, 3, 1, 1, 2, 3, 0, 3, 2}, true},
        {"two triangles wound alike", 4, {0, 1, 2, 2, 1, 3}, false},
        {"two triangles wound apart", 4, {0, 1, 2, 1, 2, 3}, true},
        {"open fan around a vertex", 5, {0, 1, 2, 0, 2, 3, 0, 3, 4}, false},
        {"bow tie at one vertex", 5, {0, 1, 2, 0, 3, 4}, true},
        {"three triangles on one edge", 5, {0, 1, 2, 1, 0, 3, 0, 1, 4}, true},
        {"one triangle twice", 3, {0, 1, 2, 0, 1, 2}, true},
        {"a triangle and its reverse", 3, {0, 1, 2, 0, 2, 1}, false},
        {"degenerate and out of range left out", 4, {0, 2, 1, 0, 0, 1, 0, 1, 9, 1, 2, 3}, false},
        {"torus", 20 * 15, TorusTriangles(20, 15), false},
        // Vertex 0 of the second tetrahedron is vertex 3 of the first: two closed fans there.
        {"tetrahedra sharing a vertex", 7,
         Joined(kTetrahedron, {0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2}, 3), true},
        // Both tetrahedra closed but one wound inward: no edge is shared, nothing changes.
        {"tetrahedra apart, one inside out", 8,
         Joined(kTetrahedron, {0, 1, 2, 0, 3, 1, 1, 3, 2, 0, 2, 3}, 4), false},
    };
    return cases;
}

// The triangles MakeRefShapeSoup keeps: those of three distinct corners in range.
std::vector<std::array<std::size_t, 3>> Kept(int vertexCount, const std::vector<int32_t>& t) {
    std::vector<std::array<std::size_t, 3>> kept;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const int32_t a = t[i], b = t[i + 1], c = t[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        if (a != b && b != c && a != c)
            kept.push_back({std::size_t(a), std::size_t(b), std::size_t(c)});
    }
    return kept;
}

TEST(RefSoup, EqualsCgalsOrientationOnEveryKindOfSoup) {
    for (const SoupCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<std::array<std::size_t, 3>> kept = Kept(c.vertexCount, c.triangles);
        std::vector<std::array<std::size_t, 3>> triangles = kept;
        std::vector<std::size_t> corners(c.vertexCount);
        for (int i = 0; i < c.vertexCount; ++i) corners[i] = i;
        CGAL::Polygon_mesh_processing::orient_polygon_soup(corners, triangles);
        // The case is what its name says: CGAL turns or splits something, or nothing.
        EXPECT_EQ(triangles != kept || corners.size() != size_t(c.vertexCount), c.changed);

        const std::shared_ptr<const RefShapeSoup> soup = MakeRefShapeSoup(
            c.vertexCount, c.triangles.data(), static_cast<int>(c.triangles.size() / 3));
        ASSERT_NE(soup, nullptr);
        EXPECT_EQ(soup->vertexCount, c.vertexCount);
        EXPECT_EQ(soup->triangles, triangles);
        EXPECT_EQ(soup->corners, corners);
    }
}

TEST(RefSoup, AStopAbandonsTheSoupOfAnOrientedMesh) {
    const std::vector<int32_t> t = TorusTriangles(40, 30);
    std::atomic<bool> stop{true};
    EXPECT_EQ(MakeRefShapeSoup(40 * 30, t.data(), static_cast<int>(t.size() / 3), &stop), nullptr);
}

}  // namespace
