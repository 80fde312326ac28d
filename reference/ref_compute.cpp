#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "reference/ref_shape.h"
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
    if (frame < 1 || frame > static_cast<int>(scene.elephFrames.size())) return false;
    const std::vector<float>& v = scene.elephFrames[frame - 1];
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

static const RefFrameShape& FrameShape(RefScene& scene, int frame) {
    scene.shapes.resize(scene.elephFrames.size());
    std::shared_ptr<RefFrameShape>& shape = scene.shapes[frame - 1];
    if (!shape) {
        const std::vector<float>& v = scene.elephFrames[frame - 1];
        shape = BuildRefFrameShape(v.data(), static_cast<int>(v.size() / 3),
                                   scene.elephTriangles.data(),
                                   static_cast<int>(scene.elephTriangles.size() / 3));
    }
    return *shape;
}

RefAnswer ComputeReference(RefScene& scene, int frame, const float modelMatrix[16],
                           const float viewMatrix[16], const float projectionMatrix[16],
                           float tolerance) {
    RefAnswer answer;
    float boxMin[3], boxMax[3];
    if (!RefFrameBounds(scene, frame, boxMin, boxMax)) return answer;
    answer.valid = true;

    const glm::dmat4 model(glm::make_mat4(modelMatrix));
    const glm::dmat4 viewProjection =
        glm::dmat4(glm::make_mat4(projectionMatrix)) * glm::dmat4(glm::make_mat4(viewMatrix));

    // Measure in model space against the frame's kept tree when the pose is a similarity;
    // otherwise place the vertices in the world and build a tree for this call.
    const double scale = SimilarityScale(model);
    std::shared_ptr<RefFrameShape> worldShape;
    glm::dmat4 worldToShape(1.0);
    double shapeToWorld = 1.0;
    if (scale > 0.0) {
        worldToShape = glm::inverse(model);
        shapeToWorld = scale;
    } else {
        std::vector<float> placed(scene.elephFrames[frame - 1]);
        for (size_t i = 0; i + 2 < placed.size(); i += 3) {
            const glm::dvec4 p = model * glm::dvec4(placed[i], placed[i + 1], placed[i + 2], 1);
            for (int a = 0; a < 3; ++a) placed[i + a] = static_cast<float>(p[a] / p.w);
        }
        worldShape = BuildRefFrameShape(placed.data(), static_cast<int>(placed.size() / 3),
                                        scene.elephTriangles.data(),
                                        static_cast<int>(scene.elephTriangles.size() / 3));
    }
    const RefFrameShape& shape =
        worldShape ? static_cast<const RefFrameShape&>(*worldShape) : FrameShape(scene, frame);
    if (!RefShapeHasSurface(shape)) return answer;

    // World box of the placed frame: the box of its eight transformed model-box corners,
    // grown so that every point left out is farther than the margin from the surface.
    const double margin = std::max<double>(RefExactMargin, tolerance);
    glm::dvec3 worldMin(INFINITY), worldMax(-INFINITY);
    for (int corner = 0; corner < 8; ++corner) {
        const glm::dvec4 c(corner & 1 ? boxMax[0] : boxMin[0], corner & 2 ? boxMax[1] : boxMin[1],
                           corner & 4 ? boxMax[2] : boxMin[2], 1.0);
        const glm::dvec4 w = model * c;
        worldMin = glm::min(worldMin, glm::dvec3(w) / w.w);
        worldMax = glm::max(worldMax, glm::dvec3(w) / w.w);
    }
    worldMin -= glm::dvec3(margin);
    worldMax += glm::dvec3(margin);

    double best = RefFarClearance;
    const std::vector<float>& points = scene.housePoints;
    const int count = static_cast<int>(points.size() / 3);
    for (int i = 0; i < count; ++i) {
        const double p[3] = {points[3 * i], points[3 * i + 1], points[3 * i + 2]};
        if (p[0] < worldMin.x || p[0] > worldMax.x || p[1] < worldMin.y || p[1] > worldMax.y ||
            p[2] < worldMin.z || p[2] > worldMax.z) {
            continue;
        }
        if (!RefInFrustum(glm::value_ptr(viewProjection), p)) continue;
        const glm::dvec4 q = worldToShape * glm::dvec4(p[0], p[1], p[2], 1.0);
        const double qs[3] = {q.x, q.y, q.z};
        const double distance = RefShapeSignedDistance(shape, qs) * shapeToWorld;
        ++answer.measuredPoints;
        if (distance < 0.0) ++answer.insidePoints;
        if (distance < best) {
            best = distance;
            answer.nearestPoint = i;
        }
    }
    answer.clearance = static_cast<float>(best);
    answer.collide = answer.nearestPoint >= 0 && best <= tolerance;
    return answer;
}
