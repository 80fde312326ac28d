/*
 * Generates each elephant and house on first request, keeps them for the rest of the process, and
 * answers contact questions about them. House points are turned into world space by exchanging y
 * and z, while a FrameQuery holds one animation frame in model space. FirstPointInside joins the
 * two: it takes world points back through WorldToModel, drops those outside the frame's box, and
 * asks the costlier surface test about the rest.
 */
#include "generated_models.h"

#include <cmath>
#include <map>

const ElephantModel& CachedElephant(ModelDetail detail) {
    static std::map<ModelDetail, ElephantModel> cache;
    auto it = cache.find(detail);
    // Map entries stay where they are when others are added, so references handed out earlier
    // remain valid.
    if (it == cache.end()) it = cache.emplace(detail, MakeElephant(detail)).first;
    return it->second;
}

const std::vector<HousePoint>& CachedHouse(ModelDetail detail) {
    static std::map<ModelDetail, std::vector<HousePoint>> cache;
    auto it = cache.find(detail);
    if (it == cache.end()) it = cache.emplace(detail, MakeHouse(detail)).first;
    return it->second;
}

std::vector<glm::vec3> HouseWorldPoints(const std::vector<HousePoint>& house) {
    std::vector<glm::vec3> world;
    world.reserve(house.size());
    for (const HousePoint& p : house)
        world.push_back(glm::vec3(p.position[0], p.position[2], p.position[1]));
    return world;
}

float StepSizeOf(const std::vector<glm::vec3>& world) {
    float lo = 1000.0f, hi = -1000.0f;
    for (const glm::vec3& p : world) {
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
    }
    // A house from x = -170 to -126 gives 44 / 100 * 0.25 = 0.11.
    return static_cast<float>((hi - lo) / 100.0f) * 0.25f;
}

glm::vec3 ModelToWorld(const glm::vec3& m, const glm::vec3& offset) {
    return glm::vec3(-148.0f + 2.0f * m.z, -18.05f + 2.0f * m.y, 129.0f - 2.0f * m.x) + offset;
}

glm::vec3 WorldToModel(const glm::vec3& w, const glm::vec3& offset) {
    // Undoes ModelToWorld in reverse order: first the shift, then the half scale with the axes
    // turned back. Both functions must change together.
    glm::vec3 d = w - offset - glm::vec3(-148.0f, -18.05f, 129.0f);
    return glm::vec3(-d.z * 0.5f, d.y * 0.5f, d.x * 0.5f);
}

FrameQuery::FrameQuery(const ElephantModel& model, int frame) {
    const std::vector<float>& pos = model.frames[frame].positions;
    box_min_ = glm::vec3(1e9f);
    box_max_ = glm::vec3(-1e9f);
    std::vector<Mesh::Vertex_index> vertices;
    for (int v = 0; v < model.vertex_count; ++v) {
        glm::vec3 p(pos[3 * v], pos[3 * v + 1], pos[3 * v + 2]);
        box_min_ = glm::min(box_min_, p);
        box_max_ = glm::max(box_max_, p);
        vertices.push_back(mesh_.add_vertex(Kernel::Point_3(p.x, p.y, p.z)));
    }
    for (size_t f = 0; f + 2 < model.faces.size(); f += 3)
        mesh_.add_face(vertices[model.faces[f]], vertices[model.faces[f + 1]],
                       vertices[model.faces[f + 2]]);
    // The tree refers to mesh_ and the side test to the tree, so the mesh must be complete first
    // and the three are built in this order.
    tree_.reset(new Tree(faces(mesh_).first, faces(mesh_).second, mesh_));
    tree_->accelerate_distance_queries();
    side_.reset(new CGAL::Side_of_triangle_mesh<Mesh, Kernel>(*tree_));
}

bool FrameQuery::Inside(const glm::vec3& m) const {
    // A point exactly on the surface is not on the bounded side and counts as outside.
    return (*side_)(Kernel::Point_3(m.x, m.y, m.z)) == CGAL::ON_BOUNDED_SIDE;
}

double FrameQuery::Distance(const glm::vec3& m) const {
    return std::sqrt(tree_->squared_distance(Kernel::Point_3(m.x, m.y, m.z)));
}

int FirstPointInside(const FrameQuery& query, const std::vector<glm::vec3>& world,
                     const glm::vec3& offset, bool skip_floor) {
    for (size_t i = 0; i < world.size(); ++i) {
        if (skip_floor && world[i].y <= kFloorY + 0.01f) continue;
        glm::vec3 m = WorldToModel(world[i], offset);
        if (glm::any(glm::lessThan(m, query.BoxMin())) ||
            glm::any(glm::greaterThan(m, query.BoxMax())))
            continue;
        // Returns the lowest index in the cloud, not the deepest or nearest point.
        if (query.Inside(m)) return static_cast<int>(i);
    }
    return -1;
}
