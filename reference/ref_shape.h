// One elephant frame as CGAL sees it: a triangle mesh, an AABB tree over its faces and the
// inside test on that tree. Kept apart so that only one file compiles the CGAL headers.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "reference/reference.h"

struct RefFrameShape;

// Builds the shape of vertexCount vertices (x, y, z) and triangleCount index triples.
// Triangles with an index out of range or a repeated corner are left out. With stop given,
// gives up between the build's steps once *stop is true, and returns null.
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

// True when some triangle lies within radius of p. Cheaper than the distance: the search
// stops at the first such triangle and never opens a box farther than radius.
bool RefShapeNear(const RefFrameShape& shape, const double p[3], double radius);
