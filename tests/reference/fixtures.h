// Small elephants and cameras for the reference tests, made in memory.
#pragma once

#include <cstdint>
#include <vector>

#include "reference/reference.h"

// The identity matrix, as a model matrix or a view.
constexpr float Identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Axis-aligned cube of the given half size around the origin: 8 vertices, 12 triangles.
void MakeCube(float half, std::vector<float>& vertices, std::vector<int32_t>& triangles);

// Unit sphere around the origin: a CGAL icosahedron, Loop-subdivided `levels` times, with
// every vertex pushed onto the sphere.
void MakeSphere(int levels, std::vector<float>& vertices, std::vector<int32_t>& triangles);

// A scene whose only frame is the given mesh, with no house points.
RefScene MakeSingleFrameScene(const std::vector<float>& vertices,
                              const std::vector<int32_t>& triangles);

// The program's projection (90 degrees, near 1, far 100) and a view that moves the world by t.
void MakeCamera(float tx, float ty, float tz, float view[16], float projection[16]);
