#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "model/house_grid.h"
#include "reference/ref_shape.h"
#include "reference/ref_trees.h"
#include "reference/reference.h"

bool RefInFrustum(const double viewProjection[16], const double p[3]) {
    const double* m = viewProjection;
    double clip[4];
    for (int r = 0; r < 4; ++r) {
        clip[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
    }
    const double w = clip[3];
    for (int a = 0; a < 3; ++a) {
        if (clip[a] < -w || clip[a] > w) return false;
    }
    return true;
}

bool RefFrameBounds(const RefScene& scene, int frame, float boundsMin[3], float boundsMax[3]) {
    frame = RefStoredFrame(scene, frame);
    if (frame < 1 || frame > static_cast<int>(RefFrames(scene).size())) return false;
    const std::vector<float>& v = RefFrames(scene)[frame - 1];
    if (v.size() < 3) return false;
    for (int a = 0; a < 3; ++a) boundsMin[a] = boundsMax[a] = v[a];
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        for (int a = 0; a < 3; ++a) {
            boundsMin[a] = std::min(boundsMin[a], v[i + a]);
            boundsMax[a] = std::max(boundsMax[a], v[i + a]);
        }
    }
    return true;
}

// Scale factor when the linear part of m is a rotation times a uniform scale (possibly
// mirrored), else 0: only then are model-space distances world distances times one factor.
static double SimilarityScale(const glm::dmat4& m) {
    const glm::dvec3 c0(m[0]), c1(m[1]), c2(m[2]);
    const double s = glm::length(c0);
    if (s == 0.0) return 0.0;
    const double eps = 1e-5;
    const bool sameLength =
        std::abs(glm::length(c1) - s) <= eps * s && std::abs(glm::length(c2) - s) <= eps * s;
    const bool orthogonal = std::abs(glm::dot(c0, c1)) <= eps * s * s &&
                            std::abs(glm::dot(c0, c2)) <= eps * s * s &&
                            std::abs(glm::dot(c1, c2)) <= eps * s * s;
    const bool affine = m[0][3] == 0.0 && m[1][3] == 0.0 && m[2][3] == 0.0 && m[3][3] == 1.0;
    return sameLength && orthogonal && affine ? s : 0.0;
}

// World box of the placed frame: the box of its eight transformed model-box corners, grown so
// that every point left out is farther than the margin from the surface.
static void GrownWorldBox(const glm::dmat4& model, const float boxMin[3], const float boxMax[3],
                          double margin, glm::dvec3& worldMin, glm::dvec3& worldMax) {
    worldMin = glm::dvec3(INFINITY);
    worldMax = glm::dvec3(-INFINITY);
    for (int corner = 0; corner < 8; ++corner) {
        const glm::dvec4 c(corner & 1 ? boxMax[0] : boxMin[0], corner & 2 ? boxMax[1] : boxMin[1],
                           corner & 4 ? boxMax[2] : boxMin[2], 1.0);
        const glm::dvec4 w = model * c;
        worldMin = glm::min(worldMin, glm::dvec3(w) / w.w);
        worldMax = glm::max(worldMax, glm::dvec3(w) / w.w);
    }
    worldMin -= glm::dvec3(margin);
    worldMax += glm::dvec3(margin);
}

// Written so that a coordinate that is not a number is outside too.
static bool InBox(const double p[3], const glm::dvec3& boxMin, const glm::dvec3& boxMax) {
    return p[0] >= boxMin.x && p[0] <= boxMax.x && p[1] >= boxMin.y && p[1] <= boxMax.y &&
           p[2] >= boxMin.z && p[2] <= boxMax.z;
}

namespace {

// The penetration of the points inside, added one by one in the order of their indices, so
// that the grid query and the scan sum them alike to the last bit.
class PenetrationSum {
public:
    // toWorld takes a vector of the shape's space into the world, where distances are
    // shapeToWorld times the shape's.
    PenetrationSum(const glm::dmat3& toWorld, double shapeToWorld)
        : toWorld_(toWorld), shapeToWorld_(shapeToWorld) {}
    // A point q inside, its closest surface point and its distance to it (shape space).
    void Add(const double q[3], const double closest[3], double distance) {
        depth_ = std::max(depth_, distance * shapeToWorld_);
        sum_ += toWorld_ * glm::dvec3(q[0] - closest[0], q[1] - closest[1], q[2] - closest[2]);
    }
    void Write(RefPenetration& penetration) const {
        penetration = RefPenetration();
        penetration.depth = static_cast<float>(depth_);
        const double length = glm::length(sum_);
        if (!(length > 0.0)) return;
        for (int a = 0; a < 3; ++a) penetration.normal[a] = static_cast<float>(sum_[a] / length);
    }

private:
    glm::dmat3 toWorld_;
    double shapeToWorld_;
    double depth_ = 0.0;
    glm::dvec3 sum_{0.0};
};

}  // namespace

RefAnswer ComputeReference(const RefScene& scene, int frame, const float modelMatrix[16],
                           const float viewMatrix[16], const float projectionMatrix[16],
                           float tolerance, RefPenetration* penetration) {
    if (penetration) *penetration = RefPenetration();
    frame = RefStoredFrame(scene, frame);
    RefAnswer answer;
    float boxMin[3], boxMax[3];
    if (!RefFrameBounds(scene, frame, boxMin, boxMax)) return answer;
    answer.valid = true;

    const glm::dmat4 model(glm::make_mat4(modelMatrix));
    const bool useFrustum = viewMatrix != nullptr && projectionMatrix != nullptr;
    const glm::dmat4 viewProjection = useFrustum ? glm::dmat4(glm::make_mat4(projectionMatrix)) *
                                                       glm::dmat4(glm::make_mat4(viewMatrix))
                                                 : glm::dmat4(1.0);

    // Measure in model space against the frame's kept tree when the pose is a similarity;
    // otherwise place the vertices in the world and build a tree for this call.
    const double scale = SimilarityScale(model);
    std::shared_ptr<const RefFrameShape> shapeHeld;
    glm::dmat4 worldToShape(1.0);
    glm::dmat3 shapeToWorldVector(1.0);
    double shapeToWorld = 1.0;
    const std::vector<int32_t>& triangles = RefTriangles(scene);
    if (scale > 0.0) {
        worldToShape = glm::inverse(model);
        shapeToWorldVector = glm::dmat3(model);
        shapeToWorld = scale;
        shapeHeld = RefFrameTree(scene, frame);
    } else {
        std::vector<float> placed(RefFrames(scene)[frame - 1]);
        for (size_t i = 0; i + 2 < placed.size(); i += 3) {
            const glm::dvec4 p = model * glm::dvec4(placed[i], placed[i + 1], placed[i + 2], 1);
            for (int a = 0; a < 3; ++a) placed[i + a] = static_cast<float>(p[a] / p.w);
        }
        const std::shared_ptr<const RefShapeSoup> soup = RefSceneSoup(scene);
        const int vertexCount = static_cast<int>(placed.size() / 3);
        shapeHeld = soup && soup->vertexCount == vertexCount
                        ? BuildRefFrameShape(placed.data(), *soup)
                        : BuildRefFrameShape(placed.data(), vertexCount, triangles.data(),
                                             static_cast<int>(triangles.size() / 3));
    }
    if (!shapeHeld || !RefShapeHasSurface(*shapeHeld)) return answer;
    const RefFrameShape& shape = *shapeHeld;

    glm::dvec3 worldMin, worldMax;
    GrownWorldBox(model, boxMin, boxMax, std::max<double>(RefExactMargin, tolerance), worldMin,
                  worldMax);

    double best = RefFarClearance;
    PenetrationSum sum(shapeToWorldVector, shapeToWorld);
    const std::vector<float>& points = RefHousePoints(scene);
    const int count = static_cast<int>(points.size() / 3);
    for (int i = 0; i < count; ++i) {
        const double p[3] = {points[3 * i], points[3 * i + 1], points[3 * i + 2]};
        if (!InBox(p, worldMin, worldMax)) continue;
        if (useFrustum && !RefInFrustum(glm::value_ptr(viewProjection), p)) continue;
        const glm::dvec4 q = worldToShape * glm::dvec4(p[0], p[1], p[2], 1.0);
        const double qs[3] = {q.x, q.y, q.z};
        double distance;
        if (penetration) {
            // The signed distance as RefShapeSignedDistance gives it, with the closest point.
            double closest[3];
            const double away = RefShapeClosestPoint(shape, qs, closest);
            const int side = RefShapeSide(shape, qs);
            if (side < 0) sum.Add(qs, closest, away);
            distance = (side < 0 ? -away : side == 0 ? 0.0 : away) * shapeToWorld;
        } else {
            distance = RefShapeSignedDistance(shape, qs) * shapeToWorld;
        }
        ++answer.measuredPoints;
        if (distance < 0.0) ++answer.insidePoints;
        if (distance < best) {
            best = distance;
            answer.nearestPoint = i;
        }
    }
    answer.clearance = static_cast<float>(best);
    answer.collide = answer.nearestPoint >= 0 && best <= tolerance;
    if (penetration) sum.Write(*penetration);
    return answer;
}

namespace {

// A house point in the grown box, in model space, with a lower bound of its world distance to
// the surface: its distance to the frame's box, which holds the surface.
struct Candidate {
    double bound;
    int32_t point;
    double q[3];
};

// Keeps the smallest distance; of equal ones the lowest point index, as a scan in index order.
void Consider(double distance, int32_t point, double& best, int& nearest) {
    if (distance < best || (distance == best && point < nearest)) {
        best = distance;
        nearest = point;
    }
}

}  // namespace

RefAnswer ComputeReferenceAnywhere(const RefScene& scene, int frame, const float modelMatrix[16],
                                   float tolerance, RefPenetration* penetration) {
    if (penetration) *penetration = RefPenetration();
    frame = RefStoredFrame(scene, frame);
    RefAnswer answer;
    float boxMin[3], boxMax[3];
    if (!RefFrameBounds(scene, frame, boxMin, boxMax)) return answer;
    const glm::dmat4 model(glm::make_mat4(modelMatrix));
    const double scale = SimilarityScale(model);
    if (scale <= 0.0) {
        return ComputeReference(scene, frame, modelMatrix, nullptr, nullptr, tolerance,
                                penetration);
    }
    answer.valid = true;
    const std::shared_ptr<const RefFrameShape> shapeHeld = RefFrameTree(scene, frame);
    if (!shapeHeld || !RefShapeHasSurface(*shapeHeld)) return answer;
    const RefFrameShape& shape = *shapeHeld;

    glm::dvec3 worldMin, worldMax;
    GrownWorldBox(model, boxMin, boxMax, std::max<double>(RefExactMargin, tolerance), worldMin,
                  worldMax);
    const glm::dmat4 worldToShape = glm::inverse(model);
    std::vector<Candidate> candidates;
    if (scene.models.houseGrid) {
        // The grid's cells take float corners: round them outward, so that no point of the
        // double box is left out.
        float lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::nextafter(static_cast<float>(worldMin[a]), -INFINITY);
            hi[a] = std::nextafter(static_cast<float>(worldMax[a]), INFINITY);
        }
        const HouseGrid& grid = *scene.models.houseGrid;
        const std::vector<float>& points = RefHousePoints(scene);
        std::vector<HouseGridRange> ranges;
        HouseGridRanges(grid, lo, hi, &ranges);
        for (const HouseGridRange& r : ranges) {
            for (uint32_t k = r.first; k < r.first + r.count; ++k) {
                const uint32_t i = grid.indices[k];
                const double p[3] = {points[3 * i], points[3 * i + 1], points[3 * i + 2]};
                if (!InBox(p, worldMin, worldMax)) continue;
                const glm::dvec4 q = worldToShape * glm::dvec4(p[0], p[1], p[2], 1.0);
                double outside = 0.0;
                for (int a = 0; a < 3; ++a) {
                    const double d = std::max({boxMin[a] - q[a], q[a] - boxMax[a], 0.0});
                    outside += d * d;
                }
                candidates.push_back(
                    {std::sqrt(outside) * scale, static_cast<int32_t>(i), {q.x, q.y, q.z}});
            }
        }
    }
    answer.measuredPoints = static_cast<int>(candidates.size());

    // Inside the surface only points in the frame's box can be, and they alone can give a
    // negative clearance; the side test runs for them only.
    double best = RefFarClearance;
    int nearest = -1;
    std::vector<const Candidate*> inside, outside;
    outside.reserve(candidates.size());
    for (const Candidate& c : candidates) {
        const int side = c.bound == 0.0 ? RefShapeSide(shape, c.q) : 1;
        if (side < 0) {
            inside.push_back(&c);
        } else if (side == 0) {
            Consider(0.0, c.point, best, nearest);
        } else {
            outside.push_back(&c);
        }
    }
    answer.insidePoints = static_cast<int>(inside.size());
    // The two distances of a point (to the box, to the surface in the tree's search) are
    // computed differently: a point is left out only when it is farther by this much, far
    // beyond their rounding.
    const double slack = 1e-6;
    if (penetration) {
        // Every point inside is measured, in the order of the indices as the scan sums them.
        std::sort(inside.begin(), inside.end(),
                  [](const Candidate* a, const Candidate* b) { return a->point < b->point; });
        PenetrationSum sum(glm::dmat3(model), scale);
        for (const Candidate* c : inside) {
            double closest[3];
            const double distance = RefShapeClosestPoint(shape, c->q, closest);
            sum.Add(c->q, closest, distance);
            Consider(-distance * scale, c->point, best, nearest);
        }
        sum.Write(*penetration);
    } else {
        // Deepest in the box first: a point inside the surface is no deeper than it is in the
        // box, and one whose surface is nearer than the depth so far cannot deepen the
        // clearance.
        std::vector<double> depth(inside.size());
        std::vector<int> order(inside.size());
        for (size_t i = 0; i < inside.size(); ++i) {
            const Candidate& c = *inside[i];
            double d = INFINITY;
            for (int a = 0; a < 3; ++a) d = std::min({d, c.q[a] - boxMin[a], boxMax[a] - c.q[a]});
            depth[i] = d * scale;
            order[i] = static_cast<int>(i);
        }
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            return depth[a] > depth[b] ||
                   (depth[a] == depth[b] && inside[a]->point < inside[b]->point);
        });
        for (int i : order) {
            const Candidate& c = *inside[i];
            if (best < 0.0) {
                if (depth[i] * (1.0 + slack) + slack < -best) break;
                const double radius = -best / scale * (1.0 - slack) - slack;
                if (radius > 0.0 && RefShapeNear(shape, c.q, radius)) continue;
            }
            Consider(-RefShapeDistance(shape, c.q) * scale, c.point, best, nearest);
        }
    }
    // Points outside the surface, nearest box first: once the box alone is farther than the
    // best clearance, so is every point left; before that, a point is measured only when some
    // triangle is near enough to give a clearance no larger than the best.
    if (!(best < 0.0)) {
        std::sort(outside.begin(), outside.end(), [](const Candidate* a, const Candidate* b) {
            return a->bound < b->bound || (a->bound == b->bound && a->point < b->point);
        });
        for (const Candidate* c : outside) {
            const bool bounded = best < RefFarClearance;
            if (bounded && c->bound > best * (1.0 + slack) + slack) break;
            if (bounded && !RefShapeNear(shape, c->q, best / scale * (1.0 + slack) + slack)) {
                continue;
            }
            Consider(RefShapeDistance(shape, c->q) * scale, c->point, best, nearest);
        }
    }
    answer.nearestPoint = nearest;
    answer.clearance = static_cast<float>(best);
    answer.collide = nearest >= 0 && best <= tolerance;
    return answer;
}
