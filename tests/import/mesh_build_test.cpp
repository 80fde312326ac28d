// The imported elephant: standing and facing as the default one, faces wound outward, normals
// outward, seams kept closed by the refinement, and animation frames in order.
#include "import/mesh_build.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <map>

#include "import/frame_list.h"

namespace {

// The triangulated box as a reader gives it: one vertex list, triangles.
ImportedMesh Box(float hx, float hy, float hz, bool inward = false, bool open = false) {
    // Corners 0 to 3 go round the rectangle at -hz and 4 to 7 repeat it at +hz, so corner 6 is
    // (+hx, +hy, +hz). Tests that move one corner rely on this numbering.
    ImportedMesh mesh;
    for (int k = 0; k < 8; ++k) {
        const int corner = k % 4;
        mesh.positions.insert(mesh.positions.end(), {(corner == 1 || corner == 2) ? hx : -hx,
                                                     corner >= 2 ? hy : -hy, k >= 4 ? hz : -hz});
    }
    // Each quad runs counter-clockwise seen from outside: 0, 3, 2 at -hz gives a normal along -z.
    std::vector<std::vector<int>> quads = {
        {0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {3, 0, 4, 7}};
    // The +y face is added last so that an open box lacks just its top, leaving a rim of four
    // edges.
    if (!open) quads.push_back({2, 3, 7, 6});
    for (const std::vector<int>& q : quads) {
        // Swapping the last two corners of both triangles reverses the winding but keeps the same
        // diagonal, 0 to 2.
        if (inward)
            mesh.triangles.insert(mesh.triangles.end(), {q[0], q[2], q[1], q[0], q[3], q[2]});
        else
            mesh.triangles.insert(mesh.triangles.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
    }
    return mesh;
}

// The index counts vertices, not floats: vertex 6 is read from elements 18, 19 and 20.
glm::vec3 P(const std::vector<float>& v, int i) {
    return glm::vec3(v[3 * i], v[3 * i + 1], v[3 * i + 2]);
}

// An empty list leaves lo at 1e30 and hi at -1e30, so any extent taken from it is hugely negative
// and fails the size checks.
void Bounds(const std::vector<float>& v, glm::vec3* lo, glm::vec3* hi) {
    *lo = glm::vec3(1e30f);
    *hi = glm::vec3(-1e30f);
    for (size_t i = 0; i < v.size() / 3; ++i) {
        *lo = glm::min(*lo, P(v, static_cast<int>(i)));
        *hi = glm::max(*hi, P(v, static_cast<int>(i)));
    }
}

// With firstPose 0 the first mesh is both the base and the first pose shown. A failed build is
// reported without stopping the test, so the caller still gets whatever was filled in.
ImportedElephant Build(const std::vector<ImportedMesh>& series, const MeshOptions& options,
                       MeshReport* report, int firstPose = 0) {
    ImportedElephant out;
    std::string error;
    std::vector<std::string> names(series.size(), "m.obj");
    EXPECT_TRUE(BuildElephant(series, names, firstPose, options, &out, report, &error)) << error;
    return out;
}

// Edges used by one triangle only, with vertices at one place taken as one.
size_t OpenEdges(const ImportedElephant& e) {
    // Places are matched by exact float values, so a split point that differs in the last bit
    // between two neighbouring triangles counts as a crack.
    std::map<std::array<float, 3>, int> spot;
    std::vector<int> id(e.vertexCount);
    for (int v = 0; v < e.vertexCount; ++v) {
        const std::array<float, 3> key = {e.positions[0][3 * v], e.positions[0][3 * v + 1],
                                          e.positions[0][3 * v + 2]};
        // A place already in the map keeps its first id; a new one gets the map's size before
        // insertion, so ids run 0, 1, 2 without gaps.
        id[v] = spot.emplace(key, static_cast<int>(spot.size())).first->second;
    }
    std::map<std::pair<int, int>, int> uses;
    for (size_t t = 0; t < e.faces.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            int a = id[e.faces[t + k]], b = id[e.faces[t + (k + 1) % 3]];
            // Ordering the two ids makes both directions of an edge one key, since neighbouring
            // triangles cross their shared edge in opposite directions.
            ++uses[{std::min(a, b), std::max(a, b)}];
        }
    size_t open = 0;
    // Only a count of exactly one is open; an edge shared by three or more triangles is not
    // counted here.
    for (const auto& u : uses) open += u.second == 1;
    return open;
}

TEST(MeshBuild, StandsLikeTheElephantWithShortEdgesAndAClosedSurface) {
    MeshReport report;
    // Longest along z, the elephant's length.
    const ImportedElephant e = Build({Box(1.0f, 0.5f, 3.0f)}, MeshOptions(), &report);
    glm::vec3 lo, hi;
    Bounds(e.positions[0], &lo, &hi);
    // The file box measures 2 x 1 x 6, so the 6 along z becomes kImportLength and the 2 along x a
    // third of it.
    EXPECT_NEAR(hi.z - lo.z, kImportLength, 1e-5);
    EXPECT_NEAR(hi.x - lo.x, kImportLength / 3, 1e-5) << "one scale for all axes";
    EXPECT_NEAR(lo.y, kImportSoleY, 1e-6);
    EXPECT_NEAR(lo.x + hi.x, 0.0f, 1e-5);
    EXPECT_NEAR(lo.z + hi.z, 0.0f, 1e-5);
    EXPECT_NEAR(report.scale, kImportLength / 6.0, 1e-9);
    EXPECT_EQ(report.boundaryEdges, 0u);
    EXPECT_FALSE(report.windingFlipped);
    // Every side of every triangle is measured, the closing one through (k + 1) % 3; the factor
    // 1.0001 allows for float rounding.
    for (size_t t = 0; t < e.faces.size(); t += 3)
        for (int k = 0; k < 3; ++k)
            ASSERT_LE(glm::length(P(e.positions[0], e.faces[t + k]) -
                                  P(e.positions[0], e.faces[t + (k + 1) % 3])),
                      kImportMaxEdge * 1.0001f);
    EXPECT_EQ(OpenEdges(e), 0u) << "refinement left a crack";
    // The box starts with 8 corners, so this many vertices shows that the refinement really ran.
    EXPECT_GT(e.vertexCount, 1000);
}

struct Orientation {
    const char* name;
    UpAxis up;
    double yaw;
    glm::vec3 size;  // expected model-space box size for a file box of 1 x 2 x 4 (scaled)
};

TEST(MeshBuild, UpAxisAndYawTurnWithoutMirroring) {
    // The longest side sets the scale whichever axis it ends on: with zUp the 8 becomes the
    // height, and the length along z is only 4 * s.
    const float s = kImportLength / 8.0f;  // the file box is 2 x 4 x 8
    const Orientation cases[] = {
        {"default", UpAxis{1, false}, 0, {2 * s, 4 * s, 8 * s}},
        {"zUp", UpAxis{2, false}, 0, {2 * s, 8 * s, 4 * s}},
        {"xUp", UpAxis{0, false}, 0, {4 * s, 2 * s, 8 * s}},
        {"yaw90", UpAxis{1, false}, 90, {8 * s, 4 * s, 2 * s}},
    };
    for (const Orientation& c : cases) {
        MeshReport report;
        MeshOptions options;
        options.up = c.up;
        options.yawDegrees = c.yaw;
        const ImportedElephant e = Build({Box(1, 2, 4)}, options, &report);
        glm::vec3 lo, hi;
        Bounds(e.positions[0], &lo, &hi);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(hi[k] - lo[k], c.size[k], 1e-4) << c.name << k;
        // A box looks the same when mirrored, so its size cannot reveal a reflection; the winding
        // can, because a reflection turns the faces inside out.
        EXPECT_FALSE(report.windingFlipped) << c.name << ": a proper turn keeps the winding";
    }
    // The turn follows the right hand: with z up, the file's +z becomes +y and its +y becomes
    // -z; 90 degrees of yaw then take +z to +x.
    ImportedMesh marked = Box(1, 1, 1);
    // The pulled corner breaks the box's symmetry, so its final place shows the sign of each axis,
    // which the sizes above cannot.
    marked.positions[3 * 6 + 2] = 3.0f;  // corner (+, +, +) pulled out along file +z
    MeshOptions zUp;
    zUp.up = UpAxis{2, false};
    MeshReport report;
    ImportedElephant e = Build({marked}, zUp, &report);
    glm::vec3 lo, hi;
    Bounds(e.positions[0], &lo, &hi);
    // After the turn the marked corner is the highest point, so the search for the greatest y
    // finds it without knowing its new index.
    glm::vec3 far = P(e.positions[0], 0);
    for (int v = 0; v < e.vertexCount; ++v)
        if (P(e.positions[0], v).y > far.y) far = P(e.positions[0], v);
    EXPECT_NEAR(far.y, hi.y, 1e-5);
    EXPECT_NEAR(far.z, lo.z, 1e-5) << "file +y is -z";
    EXPECT_NEAR(far.x, hi.x, 1e-5);
}

TEST(MeshBuild, InwardFacesAreRewoundAndNormalsPointOutward) {
    for (bool inward : {false, true}) {
        MeshReport report;
        const ImportedElephant e = Build({Box(1, 1, 1, inward)}, MeshOptions(), &report);
        EXPECT_EQ(report.windingFlipped, inward);
        // The cube's side becomes kImportLength and it rests on the sole height, so its middle
        // lies half a length above that.
        const glm::vec3 centre(0.0f, kImportSoleY + kImportLength / 2, 0.0f);
        for (int v = 0; v < e.vertexCount; ++v)
            ASSERT_GT(glm::dot(P(e.normals[0], v), P(e.positions[0], v) - centre), 0.0f) << v;
        for (size_t t = 0; t < e.faces.size(); t += 3) {
            const glm::vec3 a = P(e.positions[0], e.faces[t]);
            // The cross product follows the winding. The cube is convex, so an outward face gives
            // a positive dot product from any of its corners, while a face without area gives zero
            // and fails.
            const glm::vec3 n = glm::cross(P(e.positions[0], e.faces[t + 1]) - a,
                                           P(e.positions[0], e.faces[t + 2]) - a);
            ASSERT_GT(glm::dot(n, a - centre), 0.0f) << "face " << t / 3;
        }
    }
}

TEST(MeshBuild, FileNormalsPointingInwardAreTurned) {
    ImportedMesh mesh = Box(1, 1, 1);
    // The box is centred on the origin, so the negated position of a corner points straight
    // inward. These normals have length sqrt(3), not 1.
    for (size_t i = 0; i < mesh.positions.size(); ++i) mesh.normals.push_back(-mesh.positions[i]);
    MeshReport report;
    const ImportedElephant e = Build({mesh}, MeshOptions(), &report);
    EXPECT_TRUE(report.normalsFromFile);
    EXPECT_TRUE(report.normalsFlipped);
    const glm::vec3 centre(0.0f, kImportSoleY + kImportLength / 2, 0.0f);
    // Corners keep the file's (turned) diagonal normal.
    const glm::vec3 corner(1.2f, kImportSoleY + kImportLength, 1.2f);
    for (int v = 0; v < e.vertexCount; ++v) {
        ASSERT_GT(glm::dot(P(e.normals[0], v), P(e.positions[0], v) - centre), 0.0f);
        // The turned normal at (+, +, +) is (1, 1, 1) / sqrt(3), whereas a normal computed from
        // one face would have x of 0 or 1. The literal 1.2 stands for half of kImportLength and
        // must follow it, since only vertices found at that spot are compared.
        if (glm::length(P(e.positions[0], v) - corner) < 1e-5f)
            EXPECT_NEAR(P(e.normals[0], v).x, 1 / std::sqrt(3.0f), 1e-5);
    }
}

TEST(MeshBuild, OpenMeshesCountTheirBoundaryEdges) {
    MeshReport report;
    const ImportedElephant e = Build({Box(1, 1, 1, false, true)}, MeshOptions(), &report);
    // The report counts the rim as it is in the file, four edges, before refinement splits it.
    EXPECT_EQ(report.boundaryEdges, 4u);
    EXPECT_GT(OpenEdges(e), 4u) << "the rim, now split into short edges";
}

TEST(MeshBuild, DuplicatedCornersAreWeldedAndDegenerateTrianglesDropped) {
    // One vertex per triangle corner, as STL stores it, plus a triangle with two corners at one
    // place.
    const ImportedMesh box = Box(1, 1, 1);
    ImportedMesh soup;
    for (int32_t v : box.triangles) {
        soup.positions.insert(soup.positions.end(), &box.positions[3 * v],
                              &box.positions[3 * v] + 3);
        // The list's size before the push is the next unused index, so 12 triangles give 0 to 35
        // and the extra one below starts at 36.
        soup.triangles.push_back(static_cast<int32_t>(soup.triangles.size()));
    }
    soup.positions.insert(soup.positions.end(), {1, 1, 1, 1, 1, 1, -1, -1, -1});
    soup.triangles.insert(soup.triangles.end(), {36, 37, 38});
    MeshReport report;
    Build({soup}, MeshOptions(), &report);
    // This is the number of vertices left after welding, not the number merged: 39 go in, and the
    // extra triangle's points coincide with existing corners.
    EXPECT_EQ(report.weldedVertices, 8u);
    EXPECT_EQ(report.droppedTriangles, 1u);
    EXPECT_EQ(report.boundaryEdges, 0u);
}

TEST(MeshBuild, AnimationPosesFillTheFramesInOrderWithOnePlacement) {
    std::vector<ImportedMesh> series;
    for (int k = 0; k < 3; ++k) {
        ImportedMesh pose = Box(1, 1, 1);
        // Element 18 is the x of corner 6, which becomes 1.5, 2 and 2.5 while the opposite side
        // stays at -1, giving widths of 2.5, 3 and 3.5.
        pose.positions[3 * 6] += 0.5f * (k + 1);  // one corner moves out along x
        series.push_back(pose);
    }
    MeshReport report;
    const ImportedElephant e = Build(series, MeshOptions(), &report);
    ASSERT_EQ(e.positions.size(), 3u);
    // Three poses are repeated until all frames are filled: 0, 1, 2, 0, 1 and so on.
    for (int f = 0; f < kImportFrameCount; ++f) EXPECT_EQ(e.frameSource[f], f % 3);
    for (size_t k = 0; k < 3; ++k) {
        // All poses share one face list, so each must have the same number of vertices after
        // refinement.
        ASSERT_EQ(e.positions[k].size(), e.positions[0].size());
        glm::vec3 lo, hi;
        Bounds(e.positions[k], &lo, &hi);
        // Scale and shift of the first pose for all: the corner travels 0.5 file units a pose.
        EXPECT_NEAR(hi.x - lo.x, report.scale * (2.5 + 0.5 * k), 1e-4) << k;
        EXPECT_NEAR(lo.y, kImportSoleY, 1e-5);
    }
    // With a separate mesh first, only the poses after it are shown.
    series.insert(series.begin(), Box(1, 1, 1));
    const ImportedElephant withMesh = Build(series, MeshOptions(), &report, 1);
    // The source index counts from the start of the series, including the separate mesh, so the
    // poses are 1, 2 and 3.
    for (int f = 0; f < kImportFrameCount; ++f) EXPECT_EQ(withMesh.frameSource[f], 1 + f % 3);

    // Dropping one index leaves the last pose with a triangle list that no longer matches the
    // first mesh's. The error must start with the pose at fault and also name the mesh it was
    // compared with.
    series.back().triangles.pop_back();
    ImportedElephant out;
    std::string error;
    EXPECT_FALSE(BuildElephant(series, {"rest.obj", "a.obj", "b.obj", "c.obj"}, 1, MeshOptions(),
                               &out, &report, &error));
    EXPECT_EQ(error.rfind("c.obj: ", 0), 0u) << error;
    EXPECT_NE(error.find("rest.obj"), std::string::npos) << error;
}

TEST(FrameList, NamesSortAsNumbers) {
    // The pairs cover digit runs compared by value (2 before 10), a leading zero that does not
    // count (02 before 3), letters deciding ahead of later digits, and a name coming before its
    // own extension.
    const std::vector<std::pair<std::string, std::string>> ordered = {{"walk_2.obj", "walk_10.obj"},
                                                                      {"walk_02.obj", "walk_3.obj"},
                                                                      {"a9", "b1"},
                                                                      {"f1.obj", "f1a.obj"},
                                                                      {"x", "x0"}};
    for (const auto& p : ordered) {
        EXPECT_TRUE(NaturalLess(p.first, p.second)) << p.first << " < " << p.second;
        // The reverse must be false as well, because sorting needs a strict order.
        EXPECT_FALSE(NaturalLess(p.second, p.first)) << p.second << " < " << p.first;
    }
}

}  // namespace
