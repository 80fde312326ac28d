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

// The house points in the grown box of the frame placed by model, with their bounds.
static std::vector<Candidate> GatherCandidates(const RefScene& scene, const glm::dmat4& model,
                                               double scale, const float boxMin[3],
                                               const float boxMax[3], float tolerance) {
    glm::dvec3 worldMin, worldMax;
    GrownWorldBox(model, boxMin, boxMax, std::max<double>(RefExactMargin, tolerance), worldMin,
                  worldMax);
    const glm::dmat4 worldToShape = glm::inverse(model);
    std::vector<Candidate> candidates;
    if (!scene.models.houseGrid) return candidates;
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
    return candidates;
}

// The answer from the candidates, measured against shape (the frame's, in model space).
static RefAnswer MeasureCandidates(const RefFrameShape& shape,
                                   const std::vector<Candidate>& candidates,
                                   const glm::dmat4& model, double scale, const float boxMin[3],
                                   const float boxMax[3], float tolerance,
                                   RefPenetration* penetration) {
    RefAnswer answer;
    answer.valid = true;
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
    return MeasureCandidates(*shapeHeld,
                             GatherCandidates(scene, model, scale, boxMin, boxMax, tolerance),
                             model, scale, boxMin, boxMax, tolerance, penetration);
}

RefAnswer ComputeReferenceAnywhereOnce(const RefScene& scene, int frame,
                                       const float modelMatrix[16], float tolerance) {
    frame = RefStoredFrame(scene, frame);
    float boxMin[3], boxMax[3];
    const glm::dmat4 model(glm::make_mat4(modelMatrix));
    const double scale = SimilarityScale(model);
    if (!RefFrameBounds(scene, frame, boxMin, boxMax) || scale <= 0.0 ||
        RefFrameTreeStarted(scene, frame)) {
        return ComputeReferenceAnywhere(scene, frame, modelMatrix, tolerance);
    }
    const std::vector<Candidate> candidates =
        GatherCandidates(scene, model, scale, boxMin, boxMax, tolerance);
    RefAnswer answer;
    answer.valid = true;
    // No point near: the whole tree's answer too, whether the frame has a surface or not.
    if (candidates.empty()) return answer;
    // A point in the frame's box needs the inside test, which counts crossings with every
    // triangle.
    for (const Candidate& c : candidates)
        if (c.bound == 0.0) return ComputeReferenceAnywhere(scene, frame, modelMatrix, tolerance);

    // The triangles the shape keeps, and a clearance that some point reaches: the distance from
    // a point to a corner of a kept triangle, the least of those looked at.
    const std::vector<float>& v = RefFrames(scene)[frame - 1];
    const std::vector<int32_t>& t = RefTriangles(scene);
    const int32_t vertexCount = static_cast<int32_t>(v.size() / 3);
    std::vector<int32_t> kept;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const int32_t a = t[i], b = t[i + 1], c = t[i + 2];
        const bool inRange =
            a >= 0 && b >= 0 && c >= 0 && a < vertexCount && b < vertexCount && c < vertexCount;
        if (inRange && a != b && b != c && a != c) kept.insert(kept.end(), {a, b, c});
    }
    if (kept.empty()) return RefAnswer{true};  // no surface: as the whole tree answers
    // Any corner's distance from any point bounds the clearance: the corners are put in a grid
    // over the box, and each point looks at the cells around its own.
    const glm::dvec3 boxLo(boxMin[0], boxMin[1], boxMin[2]), boxHi(boxMax[0], boxMax[1], boxMax[2]);
    const int side = 64;
    const glm::dvec3 cell = glm::max((boxHi - boxLo) / double(side), glm::dvec3(1e-30));
    auto cornerCell = [&](int a, double x) {
        return std::clamp(static_cast<int>(std::floor((x - boxLo[a]) / cell[a])), 0, side - 1);
    };
    std::vector<uint32_t> cellStart(size_t(side) * side * side + 1, 0);
    auto cellIndex = [&](const double* p) {
        return (size_t(cornerCell(2, p[2])) * side + cornerCell(1, p[1])) * side +
               cornerCell(0, p[0]);
    };
    std::vector<uint8_t> used(size_t(vertexCount), 0);
    for (int32_t corner : kept) used[corner] = 1;
    for (int32_t i = 0; i < vertexCount; ++i) {
        if (!used[i]) continue;
        const double p[3] = {v[3 * i], v[3 * i + 1], v[3 * i + 2]};
        ++cellStart[cellIndex(p) + 1];
    }
    for (size_t c = 0; c + 1 < cellStart.size(); ++c) cellStart[c + 1] += cellStart[c];
    std::vector<int32_t> cellCorners(cellStart.back());
    {
        std::vector<uint32_t> fill(cellStart.begin(), cellStart.end() - 1);
        for (int32_t i = 0; i < vertexCount; ++i) {
            if (!used[i]) continue;
            const double p[3] = {v[3 * i], v[3 * i + 1], v[3 * i + 2]};
            cellCorners[fill[cellIndex(p)]++] = i;
        }
    }
    double reach = INFINITY;
    for (const Candidate& c : candidates) {
        int mid[3];
        for (int a = 0; a < 3; ++a) mid[a] = cornerCell(a, c.q[a]);
        for (int z = std::max(mid[2] - 1, 0); z <= std::min(mid[2] + 1, side - 1); ++z)
            for (int y = std::max(mid[1] - 1, 0); y <= std::min(mid[1] + 1, side - 1); ++y)
                for (int x = std::max(mid[0] - 1, 0); x <= std::min(mid[0] + 1, side - 1); ++x) {
                    const size_t k = (size_t(z) * side + y) * side + x;
                    for (uint32_t j = cellStart[k]; j < cellStart[k + 1]; ++j) {
                        const int32_t i = cellCorners[j];
                        const glm::dvec3 d = glm::dvec3(v[3 * i], v[3 * i + 1], v[3 * i + 2]) -
                                             glm::dvec3(c.q[0], c.q[1], c.q[2]);
                        reach = std::min(reach, glm::dot(d, d));
                    }
                }
    }
    if (!std::isfinite(reach)) {
        // No corner in any point's cells: the first point against every corner.
        for (int32_t corner : kept) {
            const glm::dvec3 d =
                glm::dvec3(v[3 * corner], v[3 * corner + 1], v[3 * corner + 2]) -
                glm::dvec3(candidates[0].q[0], candidates[0].q[1], candidates[0].q[2]);
            reach = std::min(reach, glm::dot(d, d));
        }
    }
    // In model space, grown far beyond the rounding of the distances compared below.
    reach = std::sqrt(reach) * (1.0 + 1e-6) + 1e-9;

    // The clearance is no larger than reach, so only a triangle within reach of some point can
    // give it, or give any point's distance that is not larger: keep the triangles whose box
    // lies within reach of a point. The points are looked up in a grid of cells reach wide.
    const glm::dvec3 lo = glm::dvec3(boxMin[0], boxMin[1], boxMin[2]) - reach;
    const glm::dvec3 span = glm::dvec3(boxMax[0], boxMax[1], boxMax[2]) + reach - lo;
    // At most 64 cells a side, so that a tiny reach cannot ask for millions of empty cells;
    // cells wider than reach only hold more points to compare.
    int cells[3];
    for (int a = 0; a < 3; ++a)
        cells[a] = static_cast<int>(std::clamp(std::ceil(span[a] / reach), 1.0, 64.0));
    auto cellOf = [&](int a, double x) {
        return std::clamp(static_cast<int>((x - lo[a]) / span[a] * cells[a]), 0, cells[a] - 1);
    };
    glm::dvec3 pointsMin(INFINITY), pointsMax(-INFINITY);  // of the points in the grid
    std::vector<std::vector<const Candidate*>> grid(size_t(cells[0]) * cells[1] * cells[2]);
    for (const Candidate& c : candidates) {
        // A point beyond the grown box cannot be within reach of a triangle.
        bool near = true;
        for (int a = 0; a < 3; ++a) near = near && c.q[a] >= lo[a] && c.q[a] <= lo[a] + span[a];
        if (!near) continue;
        pointsMin = glm::min(pointsMin, glm::dvec3(c.q[0], c.q[1], c.q[2]));
        pointsMax = glm::max(pointsMax, glm::dvec3(c.q[0], c.q[1], c.q[2]));
        const int x = cellOf(0, c.q[0]), y = cellOf(1, c.q[1]), z = cellOf(2, c.q[2]);
        grid[(size_t(z) * cells[1] + y) * cells[0] + x].push_back(&c);
    }
    std::vector<int32_t> near;
    for (size_t i = 0; i < kept.size(); i += 3) {
        glm::dvec3 tmin(INFINITY), tmax(-INFINITY);
        for (int k = 0; k < 3; ++k) {
            const int32_t corner = kept[i + k];
            const glm::dvec3 p(v[3 * corner], v[3 * corner + 1], v[3 * corner + 2]);
            tmin = glm::min(tmin, p);
            tmax = glm::max(tmax, p);
        }
        // Most triangles of a big mesh lie beyond reach of the points' own box.
        bool clear = false;
        for (int a = 0; a < 3; ++a)
            clear = clear || tmin[a] - reach > pointsMax[a] || tmax[a] + reach < pointsMin[a];
        if (clear) continue;
        int from[3], to[3];
        for (int a = 0; a < 3; ++a) {
            from[a] = cellOf(a, tmin[a] - reach);
            to[a] = cellOf(a, tmax[a] + reach);
        }
        bool found = false;
        for (int z = from[2]; z <= to[2] && !found; ++z)
            for (int y = from[1]; y <= to[1] && !found; ++y)
                for (int x = from[0]; x <= to[0] && !found; ++x)
                    for (const Candidate* c : grid[(size_t(z) * cells[1] + y) * cells[0] + x]) {
                        double squared = 0.0;
                        for (int a = 0; a < 3; ++a) {
                            const double d = std::max({tmin[a] - c->q[a], c->q[a] - tmax[a], 0.0});
                            squared += d * d;
                        }
                        if (squared <= reach * reach) {
                            found = true;
                            break;
                        }
                    }
        if (found) near.insert(near.end(), kept.begin() + i, kept.begin() + i + 3);
    }
    // Only the corners of those triangles, renumbered: the same points, in a shape of their own.
    std::vector<int32_t> renumbered(size_t(vertexCount), -1);
    std::vector<float> nearVertices;
    for (int32_t& corner : near) {
        if (renumbered[corner] < 0) {
            renumbered[corner] = static_cast<int32_t>(nearVertices.size() / 3);
            nearVertices.insert(nearVertices.end(), v.begin() + 3 * corner,
                                v.begin() + 3 * corner + 3);
        }
        corner = renumbered[corner];
    }
    const std::shared_ptr<RefFrameShape> shape =
        BuildRefFrameShape(nearVertices.data(), static_cast<int>(nearVertices.size() / 3),
                           near.data(), static_cast<int>(near.size() / 3));
    if (!shape || !RefShapeHasSurface(*shape))
        return ComputeReferenceAnywhere(scene, frame, modelMatrix, tolerance);
    return MeasureCandidates(*shape, candidates, model, scale, boxMin, boxMax, tolerance, nullptr);
}
