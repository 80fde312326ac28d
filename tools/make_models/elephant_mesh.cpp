#include "elephant_mesh.h"

#include <CGAL/Complex_2_in_triangulation_3.h>
#include <CGAL/Implicit_surface_3.h>
#include <CGAL/Surface_mesh_default_triangulation_3.h>
#include <CGAL/make_surface_mesh.h>

#include <cmath>
#include <unordered_map>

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
    // No extra random initial points: the seeds above replace them. The manifold mesher orders
    // parts of its work by handle address, so the mesh is fixed by the allocation history of
    // the process: a fresh run of make_models gives the same bytes every time, while a second
    // elephant made in the same process may differ in its triangulation.
    CGAL::make_surface_mesh(complex, surface, criteria, CGAL::Manifold_tag(), 0);

    // Facets in the order of the triangulation's own storage, vertices numbered on first use,
    // so the numbering does not depend on addresses.
    RestMesh mesh;
    std::unordered_map<const void*, int> index_of;
    for (auto it = triangulation.finite_facets_begin(); it != triangulation.finite_facets_end();
         ++it) {
        if (!complex.is_in_complex(*it)) continue;
        Triangulation::Cell_handle cell = it->first;
        int opposite = it->second;
        int corner[3];
        glm::dvec3 p[3];
        for (int k = 0, n = 0; k < 4; ++k) {
            if (k == opposite) continue;
            Triangulation::Vertex_handle v = cell->vertex(k);
            auto found = index_of.find(&*v);
            if (found == index_of.end()) {
                found = index_of.emplace(&*v, static_cast<int>(mesh.vertices.size())).first;
                const Point& q = v->point();
                mesh.vertices.push_back(glm::dvec3(q.x(), q.y(), q.z()));
            }
            corner[n] = found->second;
            p[n] = mesh.vertices[found->second];
            ++n;
        }
        // Counter-clockwise seen from outside: the triangle's normal follows the field's
        // gradient, which points out of the solid.
        glm::dvec3 normal = glm::cross(p[1] - p[0], p[2] - p[0]);
        glm::dvec3 centre = (p[0] + p[1] + p[2]) / 3.0;
        const double h = 1e-4;
        glm::dvec3 gradient(ShapeField(shape, centre + glm::dvec3(h, 0, 0)) -
                                ShapeField(shape, centre - glm::dvec3(h, 0, 0)),
                            ShapeField(shape, centre + glm::dvec3(0, h, 0)) -
                                ShapeField(shape, centre - glm::dvec3(0, h, 0)),
                            ShapeField(shape, centre + glm::dvec3(0, 0, h)) -
                                ShapeField(shape, centre - glm::dvec3(0, 0, h)));
        if (glm::dot(normal, gradient) < 0.0) std::swap(corner[1], corner[2]);
        mesh.faces.insert(mesh.faces.end(), corner, corner + 3);
    }
    return mesh;
}
