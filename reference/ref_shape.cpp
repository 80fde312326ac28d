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
#include <cstdint>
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

// Whether orient_polygon_soup would leave the soup as it is: every edge is used by at most two
// triangles, in opposite directions, and the triangles around each vertex form one fan, joined
// through the edges they share at that vertex. On such a soup CGAL's orienter (as of 5.5)
// marks no edge, turns no triangle (it turns one only across an edge that two triangles use
// in one direction) and duplicates no vertex (it duplicates one only where the fan around it
// falls apart); this check reaches that verdict in linear time, without its maps and sets,
// which take seconds on a mesh of millions of triangles.
enum class Orientation { kKept, kToMake, kStopped };
Orientation OrientedManifold(std::size_t vertexCount,
                             const std::vector<std::array<std::size_t, 3>>& tri,
                             const std::atomic<bool>* stop) {
    // The edges grouped by their lower vertex (a counting sort): each group is small.
    struct Use {
        std::size_t other;   // the edge's higher vertex
        std::size_t corner;  // 3 * triangle + the corner the edge starts from
        bool up;             // runs from the lower vertex to the higher
    };
    std::vector<std::size_t> start(vertexCount + 1, 0);
    for (const auto& t : tri)
        for (int e = 0; e < 3; ++e) ++start[std::min(t[e], t[(e + 1) % 3]) + 1];
    for (std::size_t v = 0; v < vertexCount; ++v) start[v + 1] += start[v];
    std::vector<Use> uses(start[vertexCount]);
    std::vector<std::size_t> fill(start.begin(), start.end() - 1);
    for (std::size_t t = 0; t < tri.size(); ++t)
        for (int e = 0; e < 3; ++e) {
            const std::size_t a = tri[t][e], b = tri[t][(e + 1) % 3];
            uses[fill[std::min(a, b)]++] = {std::max(a, b), 3 * t + e, a < b};
        }
    // Corners of one vertex joined across each shared edge; a vertex's corners must end in
    // one set.
    std::vector<std::size_t> parent(3 * tri.size());
    for (std::size_t c = 0; c < parent.size(); ++c) parent[c] = c;
    auto root = [&](std::size_t c) {
        while (parent[c] != c) c = parent[c] = parent[parent[c]];
        return c;
    };
    auto join = [&](std::size_t a, std::size_t b) { parent[root(a)] = root(b); };
    // The corner after c in its triangle: where the edge from c ends.
    auto next = [](std::size_t c) { return c - c % 3 + (c % 3 + 1) % 3; };
    for (std::size_t v = 0; v < vertexCount; ++v) {
        if (stop != nullptr && (v & 0xfff) == 0 && stop->load()) return Orientation::kStopped;
        for (std::size_t i = start[v]; i < start[v + 1]; ++i) {
            std::size_t partner = SIZE_MAX;
            for (std::size_t j = start[v]; j < start[v + 1]; ++j) {
                if (j == i || uses[j].other != uses[i].other) continue;
                if (partner != SIZE_MAX || uses[j].up == uses[i].up) return Orientation::kToMake;
                partner = j;
            }
            if (partner == SIZE_MAX || partner < i) continue;
            // Edge a -> b in one triangle, b -> a in the other.
            const std::size_t c1 = uses[i].corner, c2 = uses[partner].corner;
            join(c1, next(c2));
            join(next(c1), c2);
        }
    }
    std::vector<std::size_t> first(vertexCount, SIZE_MAX);
    for (std::size_t c = 0; c < parent.size(); ++c) {
        const std::size_t v = tri[c / 3][c % 3];
        const std::size_t r = root(c);
        if (first[v] == SIZE_MAX)
            first[v] = r;
        else if (root(first[v]) != r)
            return Orientation::kToMake;
    }
    return Orientation::kKept;
}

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
    switch (OrientedManifold(soup->corners.size(), soup->triangles, stop)) {
        case Orientation::kKept:
            return soup;
        case Orientation::kStopped:
            return nullptr;
        case Orientation::kToMake:
            break;
    }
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
