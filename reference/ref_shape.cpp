#include "reference/ref_shape.h"

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_3;
using Mesh = CGAL::Surface_mesh<Point>;
using Primitive = CGAL::AABB_face_graph_triangle_primitive<Mesh>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, Primitive>>;
using Side = CGAL::Side_of_triangle_mesh<Mesh, Kernel>;

struct RefFrameShape {
    Mesh mesh;
    Tree tree;
    std::unique_ptr<Side> side;  // made once the tree is built; it reads the tree
};

namespace {

struct SoupStopped {};

// The soup's triangles as orient_polygon_soup reads them, by index, with the stop looked at
// every few thousand reads: the orientation is the longest step of a build (about 0.2 s at the
// default elephant), and it offers no other hook that runs throughout. A stop throws out of it;
// its own state is in standard containers, and the half-oriented soup is dropped.
class StoppableTriangles {
public:
    using value_type = std::array<std::size_t, 3>;
    StoppableTriangles(std::vector<value_type>& triangles, const std::atomic<bool>* stop)
        : triangles_(triangles), stop_(stop) {}
    std::size_t size() const { return triangles_.size(); }
    value_type& operator[](std::size_t i) {
        Check();
        return triangles_[i];
    }
    const value_type& operator[](std::size_t i) const {
        Check();
        return triangles_[i];
    }

private:
    void Check() const {
        if (stop_ != nullptr && (++reads_ & 0xfff) == 0 && stop_->load()) throw SoupStopped();
    }
    std::vector<value_type>& triangles_;
    const std::atomic<bool>* stop_;
    mutable std::size_t reads_ = 0;
};

}  // namespace

std::shared_ptr<const RefShapeSoup> MakeRefShapeSoup(int vertexCount, const int32_t* triangles,
                                                     int triangleCount,
                                                     const std::atomic<bool>* stop) {
    auto soup = std::make_shared<RefShapeSoup>();
    soup->vertexCount = vertexCount;
    soup->triangles.reserve(triangleCount);
    for (int t = 0; t < triangleCount; ++t) {
        const int32_t a = triangles[3 * t], b = triangles[3 * t + 1], c = triangles[3 * t + 2];
        const bool inRange =
            a >= 0 && b >= 0 && c >= 0 && a < vertexCount && b < vertexCount && c < vertexCount;
        if (inRange && a != b && b != c && a != c) {
            soup->triangles.push_back({std::size_t(a), std::size_t(b), std::size_t(c)});
        }
    }
    // The inside test casts rays against the triangles and counts crossings, so it needs only
    // the triangles, not a clean topology. Orienting the soup splits non-manifold vertices and
    // edges, which makes any input a valid Surface_mesh with the same triangles. The "points"
    // it is given are the vertices' own indices, so the copies it appends name their vertex.
    soup->corners.resize(static_cast<std::size_t>(std::max(vertexCount, 0)));
    for (std::size_t i = 0; i < soup->corners.size(); ++i) soup->corners[i] = i;
    StoppableTriangles oriented(soup->triangles, stop);
    try {
        CGAL::Polygon_mesh_processing::orient_polygon_soup(soup->corners, oriented);
    } catch (const SoupStopped&) {
        return nullptr;
    }
    return soup;
}

std::shared_ptr<RefFrameShape> BuildRefFrameShape(const float* vertices, const RefShapeSoup& soup,
                                                  const std::atomic<bool>* stop) {
    // A build takes well under a tenth of a second at the default elephant once its soup is
    // made; each step below a fraction of that, so a stop between them is honoured soon.
    auto stopped = [stop] { return stop != nullptr && stop->load(); };
    std::vector<Point> points;
    points.reserve(soup.corners.size());
    for (const std::size_t i : soup.corners) {
        points.emplace_back(vertices[3 * i], vertices[3 * i + 1], vertices[3 * i + 2]);
    }
    if (stopped()) return nullptr;
    auto shape = std::make_shared<RefFrameShape>();
    CGAL::Polygon_mesh_processing::polygon_soup_to_polygon_mesh(points, soup.triangles,
                                                                shape->mesh);
    if (stopped()) return nullptr;
    if (shape->mesh.number_of_faces() > 0) {
        shape->tree.insert(faces(shape->mesh).first, faces(shape->mesh).second, shape->mesh);
        shape->tree.build();
        if (stopped()) return nullptr;
        shape->tree.accelerate_distance_queries();
        // The distance search tree is built at the first query: build it here, with the
        // frame's shape, rather than at some later pose.
        shape->tree.squared_distance(points.empty() ? Point(0, 0, 0) : points[0]);
        if (stopped()) return nullptr;
        shape->side = std::make_unique<Side>(shape->tree);
    }
    return shape;
}

std::shared_ptr<RefFrameShape> BuildRefFrameShape(const float* vertices, int vertexCount,
                                                  const int32_t* triangles, int triangleCount,
                                                  const std::atomic<bool>* stop) {
    const std::shared_ptr<const RefShapeSoup> soup =
        MakeRefShapeSoup(vertexCount, triangles, triangleCount, stop);
    return soup ? BuildRefFrameShape(vertices, *soup, stop) : nullptr;
}

bool RefShapeHasSurface(const RefFrameShape& shape) {
    return shape.side != nullptr;
}

int RefShapeSide(const RefFrameShape& shape, const double p[3]) {
    switch ((*shape.side)(Point(p[0], p[1], p[2]))) {
        case CGAL::ON_BOUNDED_SIDE:
            return -1;
        case CGAL::ON_BOUNDARY:
            return 0;
        default:
            return 1;
    }
}

double RefShapeDistance(const RefFrameShape& shape, const double p[3]) {
    return std::sqrt(shape.tree.squared_distance(Point(p[0], p[1], p[2])));
}

double RefShapeClosestPoint(const RefFrameShape& shape, const double p[3], double closest[3]) {
    // The tree's own squared_distance is the squared distance to its closest_point: measured
    // so, the distance equals RefShapeDistance's to the last bit.
    const Point q(p[0], p[1], p[2]);
    const Point c = shape.tree.closest_point(q);
    for (int a = 0; a < 3; ++a) closest[a] = c[a];
    return std::sqrt(CGAL::squared_distance(q, c));
}

namespace {

// Traversal of the tree for RefShapeNear: the nearer child first, boxes beyond the radius
// never opened, and done at the first triangle within it.
class NearTraits {
public:
    using Priority = double;
    NearTraits(const Tree& tree, double squaredRadius)
        : tree_(tree), squaredRadius_(squaredRadius) {}
    bool go_further() const { return !found_; }
    template <typename Node>
    bool do_intersect(const Point& q, const Node& node) const {
        return SquaredDistance(q, node.bbox()) <= squaredRadius_;
    }
    template <typename Node>
    std::pair<bool, double> do_intersect_with_priority(const Point& q, const Node& node) const {
        const double d = SquaredDistance(q, node.bbox());
        return {d <= squaredRadius_, -d};
    }
    void intersection(const Point& q, const Primitive& primitive) {
        const auto triangle = CGAL::internal::Primitive_helper<Tree::AABB_traits>::get_datum(
            primitive, tree_.traits());
        if (CGAL::squared_distance(q, triangle) <= squaredRadius_) found_ = true;
    }
    bool found() const { return found_; }

private:
    static double SquaredDistance(const Point& q, const CGAL::Bbox_3& box) {
        double sum = 0.0;
        for (int a = 0; a < 3; ++a) {
            const double d = std::max({box.min(a) - q[a], q[a] - box.max(a), 0.0});
            sum += d * d;
        }
        return sum;
    }
    const Tree& tree_;
    double squaredRadius_;
    bool found_ = false;
};

}  // namespace

bool RefShapeNear(const RefFrameShape& shape, const double p[3], double radius) {
    NearTraits traits(shape.tree, radius * radius);
    shape.tree.traversal_with_priority(Point(p[0], p[1], p[2]), traits);
    return traits.found();
}

double RefShapeSignedDistance(const RefFrameShape& shape, const double p[3]) {
    const double distance = RefShapeDistance(shape, p);
    const int side = RefShapeSide(shape, p);
    return side < 0 ? -distance : side == 0 ? 0.0 : distance;
}
