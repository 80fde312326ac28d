// Shared fixtures of the generator tests: each model generated once per test process, the
// start pose of the elephant in the hall, and inside / distance queries against one frame.
#pragma once

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "elephant_model.h"
#include "house_cloud.h"

const ElephantModel& CachedElephant(ModelDetail detail);
const std::vector<HousePoint>& CachedHouse(ModelDetail detail);

// House points as the loader keeps them: y and z exchanged, so y is up.
std::vector<glm::vec3> HouseWorldPoints(const std::vector<HousePoint>& house);

constexpr float kFloorY = -19.95f;
// Movement step the loader derives from the house: (x extent / 100) * 0.25.
float StepSizeOf(const std::vector<glm::vec3>& world);

// The start pose, moved by `offset`: translate(-148, -18.05, 129) * rotate(+90 about y) *
// scale(2): model +z goes to world +x, model +x to world -z.
glm::vec3 ModelToWorld(const glm::vec3& m, const glm::vec3& offset);
glm::vec3 WorldToModel(const glm::vec3& w, const glm::vec3& offset);

typedef CGAL::Exact_predicates_inexact_constructions_kernel Kernel;
typedef CGAL::Surface_mesh<Kernel::Point_3> Mesh;

// One frame as a CGAL mesh with an AABB tree for inside and distance queries (model space).
class FrameQuery {
public:
    FrameQuery(const ElephantModel& model, int frame);
    bool Inside(const glm::vec3& model_point) const;
    double Distance(const glm::vec3& model_point) const;
    glm::vec3 BoxMin() const { return box_min_; }
    glm::vec3 BoxMax() const { return box_max_; }

private:
    typedef CGAL::AABB_face_graph_triangle_primitive<Mesh> Primitive;
    typedef CGAL::AABB_tree<CGAL::AABB_traits<Kernel, Primitive>> Tree;
    Mesh mesh_;
    std::unique_ptr<Tree> tree_;
    std::unique_ptr<CGAL::Side_of_triangle_mesh<Mesh, Kernel>> side_;
    glm::vec3 box_min_, box_max_;
};

// First house point (index) touched by the elephant, or -1: a point counts when it lies inside
// the frame's surface. Only points with y above `min_y` take part when `skip_floor` is set.
int FirstPointInside(const FrameQuery& query, const std::vector<glm::vec3>& world,
                     const glm::vec3& offset, bool skip_floor);
