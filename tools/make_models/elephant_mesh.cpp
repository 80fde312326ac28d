#include "elephant_mesh.h"

#include <CGAL/Complex_2_in_triangulation_3.h>
#include <CGAL/IO/facets_in_complex_2_to_triangle_mesh.h>
#include <CGAL/Implicit_surface_3.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Surface_mesh_default_triangulation_3.h>
#include <CGAL/make_surface_mesh.h>

#include <cmath>

namespace {

typedef CGAL::Surface_mesh_default_triangulation_3 Triangulation;
typedef CGAL::Complex_2_in_triangulation_3<Triangulation> Complex;
typedef Triangulation::Geom_traits Traits;
typedef Traits::Point_3 Point;
typedef Traits::FT FT;

struct FieldFunction {
    const ElephantShape* shape;
    FT operator()(const Point& p) const {
        return ShapeField(*shape, glm::dvec3(p.x(), p.y(), p.z()));
    }
};

typedef CGAL::Implicit_surface_3<Traits, FieldFunction> ImplicitSurface;

// A point of the skin on the ray from `inside` along `dir`, by marching then bisection.
bool SkinPointOnRay(const ElephantShape& shape, glm::dvec3 inside, glm::dvec3 dir,
                    glm::dvec3* hit) {
    const double step = 0.004;
    glm::dvec3 last = inside;
    for (int i = 1; i < 600; ++i) {
        glm::dvec3 p = inside + dir * (step * i);
        if (ShapeField(shape, p) > 0.0) {
            glm::dvec3 lo = last, hi = p;
            for (int k = 0; k < 40; ++k) {
                glm::dvec3 mid = (lo + hi) * 0.5;
                (ShapeField(shape, mid) > 0.0 ? hi : lo) = mid;
            }
            *hit = (lo + hi) * 0.5;
            return true;
        }
        last = p;
    }
    return false;
}

// Seeds on every part, so that thin parts (tail, trunk tip, ears) are found from the start.
// Fixed directions keep the mesher, and so the output, the same on every run.
std::vector<Point> SeedPoints(const ElephantShape& shape) {
    std::vector<Point> seeds;
    // Few seeds per part: dense clusters of seeds would force a fine mesh around them.
    const glm::dvec3 dirs[3] = {{1, 0.2, 0.1}, {-1, 0.2, 0.1}, {0.1, 1, 0.2}};
    for (const ElephantPart& part : shape.parts) {
        glm::dvec3 centre = part.kind == kPartEllipsoid ? part.a : (part.a + part.b) * 0.5;
        if (ShapeField(shape, centre) >= 0.0) continue;
        for (const glm::dvec3& d : dirs) {
            glm::dvec3 hit;
            if (SkinPointOnRay(shape, centre, glm::normalize(d), &hit))
                seeds.push_back(Point(hit.x, hit.y, hit.z));
        }
    }
    return seeds;
}

double SignedVolume(const RestMesh& mesh) {
    double volume = 0.0;
    for (size_t f = 0; f + 2 < mesh.faces.size(); f += 3) {
        const glm::dvec3& a = mesh.vertices[mesh.faces[f]];
        const glm::dvec3& b = mesh.vertices[mesh.faces[f + 1]];
        const glm::dvec3& c = mesh.vertices[mesh.faces[f + 2]];
        volume += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return volume;
}

}  // namespace

RestMesh MeshElephantShape(const ElephantShape& shape, ModelDetail detail) {
    Triangulation triangulation;
    Complex complex(triangulation);
    std::vector<Point> seeds = SeedPoints(shape);
    triangulation.insert(seeds.begin(), seeds.end());

    FieldFunction field{&shape};
    // Bounding sphere around the origin, holding the whole animal (about 2.4 x 1.6 x 1.0).
    ImplicitSurface surface(field, Traits::Sphere_3(CGAL::ORIGIN, 1.7 * 1.7), 1e-6);
    bool small = detail == ModelDetail::kSmall;
    double radius_bound = small ? 0.09 : 0.0152;
    double distance_bound = small ? 0.01 : 0.0012;
    CGAL::Surface_mesh_default_criteria_3<Triangulation> criteria(28.0, radius_bound,
                                                                  distance_bound);
    // No extra random initial points: the seeds above replace them.
    CGAL::make_surface_mesh(complex, surface, criteria, CGAL::Manifold_tag(), 0);

    CGAL::Surface_mesh<Point> surface_mesh;
    CGAL::facets_in_complex_2_to_triangle_mesh(complex, surface_mesh);

    RestMesh mesh;
    mesh.vertices.reserve(surface_mesh.number_of_vertices());
    for (auto v : surface_mesh.vertices()) {
        const Point& p = surface_mesh.point(v);
        mesh.vertices.push_back(glm::dvec3(p.x(), p.y(), p.z()));
    }
    for (auto f : surface_mesh.faces()) {
        for (auto v : CGAL::vertices_around_face(surface_mesh.halfedge(f), surface_mesh))
            mesh.faces.push_back(static_cast<int>(v.idx()));
    }
    if (SignedVolume(mesh) < 0.0) {
        for (size_t f = 0; f + 2 < mesh.faces.size(); f += 3)
            std::swap(mesh.faces[f + 1], mesh.faces[f + 2]);
    }
    return mesh;
}
