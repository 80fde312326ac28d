// The generated elephant: one closed, outward-oriented mesh without self-intersection in every
// frame, of the agreed size and ground line, animated as one seamless cycle.
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <numeric>
#include <unordered_map>

#include "generated_models.h"

namespace {

// One parameter set of the suite. Both vertex limits are inclusive, and the name becomes the
// suffix of each test's name.
struct ElephantCase {
    const char* name;
    ModelDetail detail;
    int min_vertices, max_vertices;
};

class ElephantFrames : public ::testing::TestWithParam<ElephantCase> {
protected:
    // The cache keeps one model per detail for the whole process, so the tests share a single
    // instance and must leave it unchanged.
    const ElephantModel& Model() { return CachedElephant(GetParam().detail); }
};

// Coordinates lie flat as x, y, z triples, so vertex 2 reads entries 6, 7 and 8. The index is not
// checked here; callers keep it below the vertex count.
glm::vec3 Vertex(const ElephantFrame& f, int v) {
    return {f.positions[3 * v], f.positions[3 * v + 1], f.positions[3 * v + 2]};
}

TEST_P(ElephantFrames, HasAllFramesWithTheSameVertexCount) {
    const ElephantModel& m = Model();
    // The cycle test below uses the literals 48, 24 and 47, so a different frame count has to be
    // changed there too.
    ASSERT_EQ(m.frames.size(), 48u);
    EXPECT_GE(m.vertex_count, GetParam().min_vertices);
    EXPECT_LE(m.vertex_count, GetParam().max_vertices);
    for (const ElephantFrame& f : m.frames) {
        EXPECT_EQ(f.positions.size(), 3u * m.vertex_count);
        EXPECT_EQ(f.normals.size(), 3u * m.vertex_count);
    }
}

// Counts each edge by direction. If a directed edge occurs once and its reverse occurs too,
// exactly two faces meet there and they wind the same way round, which makes the surface closed
// and consistently oriented.
TEST_P(ElephantFrames, EveryEdgeIsSharedByTwoFacesInOppositeDirections) {
    const ElephantModel& m = Model();
    ASSERT_EQ(m.faces.size() % 3, 0u);
    std::unordered_map<uint64_t, int> directed;
    // Packs the start vertex into the high half and the end vertex into the low half, so 1 to 2
    // and 2 to 1 get different keys: 1 to 2 gives 4294967298. The cast of b to 32 unsigned bits
    // keeps a negative value from spilling into the high half.
    auto key = [](int a, int b) {
        return (static_cast<uint64_t>(a) << 32) | static_cast<uint32_t>(b);
    };
    std::vector<int> used(m.vertex_count, 0);
    for (size_t f = 0; f < m.faces.size(); f += 3) {
        for (int k = 0; k < 3; ++k) {
            // The remainder closes the triangle: at k = 2 the edge runs from the third corner back
            // to the first.
            int a = m.faces[f + k], b = m.faces[f + (k + 1) % 3];
            // Checking a alone is enough, since each corner of the face takes its turn as a. The
            // check must come before a is used as an index into the flags.
            ASSERT_GE(a, 0);
            ASSERT_LT(a, m.vertex_count);
            ASSERT_NE(a, b) << "degenerate face " << f / 3;
            ++directed[key(a, b)];
            used[a] = 1;
        }
    }
    for (const auto& [edge, count] : directed) {
        int a = static_cast<int>(edge >> 32), b = static_cast<int>(edge & 0xffffffffu);
        ASSERT_EQ(count, 1) << "edge " << a << "-" << b << " used twice in one direction";
        auto reverse = directed.find(key(b, a));
        ASSERT_TRUE(reverse != directed.end()) << "boundary edge " << a << "-" << b;
    }
    // The flags are 0 or 1, so their sum is the number of distinct vertices that some face uses.
    EXPECT_EQ(std::accumulate(used.begin(), used.end(), 0), m.vertex_count)
        << "vertices outside every face";
}

// Union-find over the vertices: corners of one face are joined, and the number of sets left is the
// number of separate pieces.
TEST_P(ElephantFrames, IsOneConnectedPiece) {
    const ElephantModel& m = Model();
    std::vector<int> parent(m.vertex_count);
    std::iota(parent.begin(), parent.end(), 0);
    // While climbing to the root, it points each visited vertex at its grandparent, which keeps
    // later searches short.
    auto find = [&](int v) {
        while (parent[v] != v) v = parent[v] = parent[parent[v]];
        return v;
    };
    for (size_t f = 0; f < m.faces.size(); f += 3)
        for (int k = 1; k < 3; ++k) parent[find(m.faces[f + k])] = find(m.faces[f]);
    int roots = 0;
    // A vertex that is its own root stands for one set. A vertex outside the faces would count as
    // a piece of its own.
    for (int v = 0; v < m.vertex_count; ++v) roots += find(v) == v;
    EXPECT_EQ(roots, 1);
}

TEST_P(ElephantFrames, EveryFrameEnclosesPositiveVolumeWithOutwardNormals) {
    const ElephantModel& m = Model();
    for (size_t i = 0; i < m.frames.size(); ++i) {
        const ElephantFrame& f = m.frames[i];
        double volume = 0.0;
        for (size_t t = 0; t < m.faces.size(); t += 3) {
            glm::dvec3 a = Vertex(f, m.faces[t]), b = Vertex(f, m.faces[t + 1]),
                       c = Vertex(f, m.faces[t + 2]);
            // Signed volume of the tetrahedron between the origin and the face; corners (1,0,0),
            // (0,1,0), (0,0,1) give +1/6. Over a closed mesh the parts outside cancel, and turning
            // all faces inside out flips the sign of the sum.
            volume += glm::dot(a, glm::cross(b, c)) / 6.0;
        }
        // An elephant of about 2.4 x 1.6 x 1.0 holds far more than a tenth of a unit.
        EXPECT_GT(volume, 0.3) << "frame " << i + 1;
        // The volume judges only the winding of the faces. The stored normals are judged at the
        // highest and lowest vertex, where outward has to mean up and down; for a unit normal, 0.5
        // allows up to 60 degrees from the vertical.
        int top = 0, bottom = 0;
        for (int v = 0; v < m.vertex_count; ++v) {
            glm::vec3 n(f.normals[3 * v], f.normals[3 * v + 1], f.normals[3 * v + 2]);
            ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f) << "frame " << i + 1 << " vertex " << v;
            if (f.positions[3 * v + 1] > f.positions[3 * top + 1]) top = v;
            if (f.positions[3 * v + 1] < f.positions[3 * bottom + 1]) bottom = v;
        }
        EXPECT_GT(f.normals[3 * top + 1], 0.5f) << "frame " << i + 1;
        EXPECT_LT(f.normals[3 * bottom + 1], -0.5f) << "frame " << i + 1;
    }
}

// The inside tests of the collision code and of the exact reference count surface crossings, so
// they need every frame to be a solid whose skin never passes through itself: exact
// triangle-triangle tests on the frame's float coordinates, faces sharing an edge or a corner
// counting only where they overlap beyond it.
TEST_P(ElephantFrames, NoFrameIntersectsItself) {
    const ElephantModel& m = Model();
    for (size_t i = 0; i < m.frames.size(); ++i) {
        Mesh mesh;
        std::vector<Mesh::Vertex_index> vertices;
        for (int v = 0; v < m.vertex_count; ++v) {
            glm::vec3 p = Vertex(m.frames[i], v);
            // Going from float to the kernel's double loses nothing, so the test judges the very
            // coordinates stored in the frame.
            vertices.push_back(mesh.add_vertex(Kernel::Point_3(p.x, p.y, p.z)));
        }
        // The mesh refuses a face that would break its topology and returns the null face. Without
        // the check that face would silently be absent from the intersection test.
        for (size_t f = 0; f + 2 < m.faces.size(); f += 3)
            ASSERT_NE(mesh.add_face(vertices[m.faces[f]], vertices[m.faces[f + 1]],
                                    vertices[m.faces[f + 2]]),
                      Mesh::null_face())
                << "frame " << i + 1 << " face " << f / 3;
        std::vector<std::pair<Mesh::Face_index, Mesh::Face_index>> pairs;
        CGAL::Polygon_mesh_processing::self_intersections(mesh, std::back_inserter(pairs));
        // This failure does not end the loop, so one run reports all the frames that intersect
        // themselves.
        if (!pairs.empty())
            ADD_FAILURE() << "frame " << i + 1 << ": " << pairs.size()
                          << " intersecting face pairs, the first faces "
                          << static_cast<int>(pairs.front().first) << " and "
                          << static_cast<int>(pairs.front().second);
    }
}

TEST_P(ElephantFrames, FirstFrameHasTheAgreedSizeAndStandsOnTheGroundLine) {
    const ElephantModel& m = Model();
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (int v = 0; v < m.vertex_count; ++v) {
        lo = glm::min(lo, Vertex(m.frames[0], v));
        hi = glm::max(hi, Vertex(m.frames[0], v));
    }
    glm::vec3 size = hi - lo;
    EXPECT_NEAR(size.x, 1.0f, 0.15f);
    EXPECT_NEAR(size.y, 1.6f, 0.15f);
    EXPECT_NEAR(size.z, 2.4f, 0.15f);
    // Much tighter than the size limits because the start pose builds on it: ModelToWorld takes y
    // = -0.8 to -18.05 - 1.6 = -19.65, which is 0.3 above kFloorY.
    EXPECT_NEAR(lo.y, -0.8f, 1e-5f);
    EXPECT_NEAR((lo.x + hi.x) * 0.5f, 0.0f, 0.1f);
    EXPECT_NEAR((lo.z + hi.z) * 0.5f, 0.0f, 0.1f);
    EXPECT_NEAR((lo.y + hi.y) * 0.5f, 0.0f, 0.15f);
}

TEST_P(ElephantFrames, NoFrameSinksBelowTheGroundLine) {
    const ElephantModel& m = Model();
    for (size_t i = 0; i < m.frames.size(); ++i) {
        float lowest = 1e9f;
        for (int v = 0; v < m.vertex_count; ++v)
            lowest = std::min(lowest, m.frames[i].positions[3 * v + 1]);
        // Only a lower limit, so a frame may lift off the line; the small allowance covers float
        // rounding.
        EXPECT_GE(lowest, -0.8f - 1e-5f) << "frame " << i + 1;
    }
}

TEST_P(ElephantFrames, FramesFormOneSeamlessMovingCycle) {
    const ElephantModel& m = Model();
    // Compares vertex v with vertex v, so it relies on the frames sharing one vertex numbering.
    auto largest_move = [&](int a, int b) {
        float largest = 0.0f;
        for (int v = 0; v < m.vertex_count; ++v)
            largest =
                std::max(largest, glm::length(Vertex(m.frames[a], v) - Vertex(m.frames[b], v)));
        return largest;
    };
    float step_max = 0.0f;
    // Covers the pairs 0-1 to 46-47. The wrap stays out, as it is measured against this maximum
    // below.
    for (int f = 0; f + 1 < 48; ++f) step_max = std::max(step_max, largest_move(f, f + 1));
    // Legs swing by decimetres across the cycle, while neighbouring frames stay close,
    // including the wrap from frame 48 back to frame 1.
    EXPECT_GT(largest_move(0, 24), 0.2f);
    EXPECT_LT(step_max, 0.12f);
    // With a largest step of 0.08, for example, the wrap may move a vertex by at most 0.12.
    EXPECT_LE(largest_move(47, 0), step_max * 1.5f);
}

INSTANTIATE_TEST_SUITE_P(Details, ElephantFrames,
                         ::testing::Values(ElephantCase{"Small", ModelDetail::kSmall, 1000, 3500},
                                           ElephantCase{"Full", ModelDetail::kFull, 20000, 40000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
