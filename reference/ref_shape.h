// One elephant frame as CGAL sees it: a triangle mesh, an AABB tree over its faces and the
// inside test on that tree. Kept apart so that only one file compiles the CGAL headers.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "reference/reference.h"

struct RefFrameShape;

// The triangles a shape is made of: those kept of the mesh's (an index out of range or a
// repeated corner is left out), oriented alike and with non-manifold vertices split, as CGAL's
// orient_polygon_soup makes them. That step reads the indices only (where it splits a vertex
// it copies that vertex's point), so one soup serves every frame of the same faces and vertex
// count: corners[k] is the frame vertex that the shape's vertex k is.
struct RefShapeSoup {
    int vertexCount = 0;
    std::vector<std::array<std::size_t, 3>> triangles;
    std::vector<std::size_t> corners;
};

// The soup of triangleCount index triples over vertexCount vertices. With stop given, gives
// up within a fraction of a millisecond once *stop is true, and returns null.
std::shared_ptr<const RefShapeSoup> MakeRefShapeSoup(int vertexCount, const int32_t* triangles,
                                                     int triangleCount,
                                                     const std::atomic<bool>* stop = nullptr);

// Builds the shape of a frame's vertices (x, y, z; soup.vertexCount of them) over its soup.
// With stop given, gives up between the build's steps once *stop is true, and returns null.
std::shared_ptr<RefFrameShape> BuildRefFrameShape(const float* vertices, const RefShapeSoup& soup,
                                                  const std::atomic<bool>* stop = nullptr);

// Both in one: the shape of vertexCount vertices and triangleCount index triples.
std::shared_ptr<RefFrameShape> BuildRefFrameShape(const float* vertices, int vertexCount,
                                                  const int32_t* triangles, int triangleCount,
                                                  const std::atomic<bool>* stop = nullptr);

// False when no triangle was kept: such a shape has no surface to measure.
bool RefShapeHasSurface(const RefFrameShape& shape);

// Distance from p to the surface, negative when p lies inside the closed surface, 0 on it.
double RefShapeSignedDistance(const RefFrameShape& shape, const double p[3]);

// The two halves of the signed distance, for callers that can skip one of them: the side of p
// (-1 inside, 0 on the surface, 1 outside) and the unsigned distance to the surface.
int RefShapeSide(const RefFrameShape& shape, const double p[3]);
double RefShapeDistance(const RefFrameShape& shape, const double p[3]);
// The unsigned distance as RefShapeDistance measures it (the same value), with the surface
// point that gives it in closest (one of them where several are equally near).
double RefShapeClosestPoint(const RefFrameShape& shape, const double p[3], double closest[3]);

// True when some triangle lies within radius of p. Cheaper than the distance: the search
// stops at the first such triangle and never opens a box farther than radius.
bool RefShapeNear(const RefFrameShape& shape, const double p[3], double radius);
