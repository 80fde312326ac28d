/*
 * Builds in-memory inputs for the reference tests: closed triangle meshes as flat xyz floats with
 * an index list, a scene around one such mesh, and a camera. The mesh makers replace whatever
 * their output vectors held, so a caller can reuse them.
 */
#include "fixtures.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Subdivision_method_3/subdivision_methods_3.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/boost/graph/generators.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "render/camera.h"

void MakeCube(float half, std::vector<float>& vertices, std::vector<int32_t>& triangles) {
    vertices.clear();
    for (int corner = 0; corner < 8; ++corner) {
        // Bit 0 picks the sign of x, bit 1 of y, bit 2 of z: corner 5 (binary 101) is (half,
        // -half, half).
        vertices.push_back(corner & 1 ? half : -half);
        vertices.push_back(corner & 2 ? half : -half);
        vertices.push_back(corner & 4 ? half : -half);
    }
    // Two outward triangles per face, corners numbered by their (x, y, z) bits.
    triangles = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                 2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
}

void MakeSphere(int levels, std::vector<float>& vertices, std::vector<int32_t>& triangles) {
    using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
    Mesh mesh;
    CGAL::make_icosahedron(mesh, Kernel::Point_3(0, 0, 0), 1.0);
    // Each iteration splits every triangle into four, so levels = 2 gives 20 * 16 = 320 triangles.
    CGAL::Subdivision_method_3::Loop_subdivision(mesh,
                                                 CGAL::parameters::number_of_iterations(levels));
    vertices.clear();
    triangles.clear();
    for (Mesh::Vertex_index v : mesh.vertices()) {
        const Kernel::Point_3& p = mesh.point(v);
        // Loop subdivision also smooths, which pulls vertices inside the sphere; dividing by the
        // length restores radius 1.
        const double length = std::sqrt(p.x() * p.x() + p.y() * p.y() + p.z() * p.z());
        vertices.push_back(static_cast<float>(p.x() / length));
        vertices.push_back(static_cast<float>(p.y() / length));
        vertices.push_back(static_cast<float>(p.z() / length));
    }
    for (Mesh::Face_index f : mesh.faces()) {
        for (Mesh::Vertex_index v : vertices_around_face(mesh.halfedge(f), mesh)) {
            // The index is valid only while vertices were pushed above in idx() order with no
            // gaps.
            triangles.push_back(static_cast<int32_t>(v.idx()));
        }
    }
}

RefScene MakeSingleFrameScene(const std::vector<float>& vertices,
                              const std::vector<int32_t>& triangles) {
    // The mesh becomes frame 1; tests add house points afterwards with RefSetHousePoints.
    return MakeRefScene({}, {vertices}, triangles);
}

void MakeCamera(float tx, float ty, float tz, float view[16], float projection[16]) {
    // The view looks along -z: tz = -10 puts the origin before the eye, tz = 5 behind it.
    MatrixToArray(glm::translate(glm::mat4(1.0f), glm::vec3(tx, ty, tz)), view);
    MatrixToArray(StartProjection(1024, 1024), projection);
}
