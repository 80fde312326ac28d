// Turns the implicit elephant into one closed, outward-oriented triangle mesh (CGAL's
// Delaunay surface mesher), at the resolution of the chosen detail.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "elephant_shape.h"

struct RestMesh {
    std::vector<glm::dvec3> vertices;
    std::vector<int> faces;  // three vertex indices per triangle, counter-clockwise from outside
};

RestMesh MeshElephantShape(const ElephantShape& shape, ModelDetail detail);
