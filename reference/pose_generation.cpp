#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <random>

#include "reference/poses.h"

void RefPoseMatrix(const float translation[3], float yawDegrees, float model[16]) {
    const glm::mat4 identity(1.0f);
    const glm::mat4 m =
        glm::translate(identity, glm::vec3(translation[0], translation[1], translation[2])) *
        glm::rotate(identity, glm::radians(yawDegrees), glm::vec3(0.0f, 1.0f, 0.0f)) *
        glm::scale(identity, glm::vec3(RefPoseScale));
    const float* values = glm::value_ptr(m);
    for (int i = 0; i < 16; ++i) model[i] = values[i];
}

bool RefPoseInFrustum(const RefScene& scene, int frame, const float model[16], const float view[16],
                      const float projection[16]) {
    float boxMin[3], boxMax[3];
    if (!RefFrameBounds(scene, frame, boxMin, boxMax)) return false;
    const glm::dmat4 m(glm::make_mat4(model));
    const glm::dmat4 viewProjection =
        glm::dmat4(glm::make_mat4(projection)) * glm::dmat4(glm::make_mat4(view));
    // The frustum is convex, so the box is inside when its eight corners are.
    for (int corner = 0; corner < 8; ++corner) {
        const glm::dvec4 c(corner & 1 ? boxMax[0] : boxMin[0], corner & 2 ? boxMax[1] : boxMin[1],
                           corner & 4 ? boxMax[2] : boxMin[2], 1.0);
        const glm::dvec4 w = m * c;
        const double p[3] = {w.x / w.w, w.y / w.w, w.z / w.w};
        if (!RefInFrustum(glm::value_ptr(viewProjection), p)) return false;
    }
    return true;
}

// Uniform in [0, 1) from the top 24 bits, so the poses of a seed do not depend on how the
// standard library maps the generator onto distributions.
static float NextUnit(std::mt19937& rng) {
    return static_cast<float>(rng() >> 8) / 16777216.0f;
}

static float NextIn(std::mt19937& rng, float low, float high) {
    return low + (high - low) * NextUnit(rng);
}

struct PlacedPose {
    int frame;
    float yaw;
    float translation[3];
};

static void MakePose(const PlacedPose& placed, RefPose& pose) {
    pose.frame = placed.frame;
    RefPoseMatrix(placed.translation, placed.yaw, pose.model);
}

// Whether the pose lies where the region asks: wholly in the frustum, or not wholly in it.
static bool InRegion(RefScene& scene, const PlacedPose& placed, const float view[16],
                     const float projection[16], RefPoseRegion region) {
    RefPose pose;
    MakePose(placed, pose);
    const bool inView = RefPoseInFrustum(scene, placed.frame, pose.model, view, projection);
    return region == RefPoseRegion::kInView ? inView : !inView;
}

static bool RandomFreePlace(RefScene& scene, const float view[16], const float projection[16],
                            RefPoseRegion region, std::mt19937& rng, PlacedPose& placed) {
    float boundsMin[3], boundsMax[3], center[3];
    RefHouseBounds(scene, boundsMin, boundsMax, center);
    const int frames = static_cast<int>(RefFrames(scene).size());
    for (int attempt = 0; attempt < 100000; ++attempt) {
        placed.frame = 1 + static_cast<int>(rng() % static_cast<uint32_t>(frames));
        placed.yaw = NextIn(rng, 0.0f, 360.0f);
        for (int a = 0; a < 3; ++a) placed.translation[a] = NextIn(rng, boundsMin[a], boundsMax[a]);
        if (InRegion(scene, placed, view, projection, region)) return true;
    }
    return false;
}

// Walks the pose along direction until its clearance reaches target from above. The clearance
// changes by at most the distance moved, so a step of (clearance - target) never passes the
// target: the walk is sphere tracing against the house points. Poses in view see the house
// through the frustum; poses out of view are measured against all of it, since the elephant
// that leaves the view still collides.
static bool WalkToTarget(RefScene& scene, const float view[16], const float projection[16],
                         RefPoseRegion region, const float direction[3], float target,
                         PlacedPose& placed) {
    float boundsMin[3], boundsMax[3], center[3];
    RefHouseBounds(scene, boundsMin, boundsMax, center);
    RefPose pose;
    for (int step = 0; step < 300; ++step) {
        for (int a = 0; a < 3; ++a) {
            const float t = placed.translation[a];
            if (t < boundsMin[a] || t > boundsMax[a]) return false;  // left the hall
        }
        MakePose(placed, pose);
        const bool inView = region == RefPoseRegion::kInView;
        if (inView && !RefPoseInFrustum(scene, placed.frame, pose.model, view, projection)) {
            return false;
        }
        const RefAnswer answer =
            inView ? ComputeReference(scene, placed.frame, pose.model, view, projection)
                   : ComputeReferenceAnywhere(scene, placed.frame, pose.model);
        const float clearance =
            answer.clearance >= RefFarClearance ? RefExactMargin : answer.clearance;
        if (clearance - target <= 0.05f) {
            return answer.clearance >= -RefNearBand && answer.clearance <= RefNearBand &&
                   (inView || InRegion(scene, placed, view, projection, region));
        }
        for (int a = 0; a < 3; ++a) placed.translation[a] += direction[a] * (clearance - target);
    }
    return false;
}

bool GenerateRefPoses(RefScene& scene, const float view[16], const float projection[16], int count,
                      uint32_t seed, std::vector<RefPose>& poses, RefPoseRegion region) {
    poses.clear();
    if (RefFrames(scene).empty()) return false;
    std::mt19937 rng(seed);
    for (int i = 0; i < count; ++i) {
        PlacedPose placed;
        bool found = false;
        for (int attempt = 0; attempt < 500 && !found; ++attempt) {
            if (!RandomFreePlace(scene, view, projection, region, rng, placed)) return false;
            if (i % 2 == 0) {
                found = true;
                break;
            }
            const float target = NextIn(rng, -0.8f * RefNearBand, 0.8f * RefNearBand);
            const float z = NextIn(rng, -1.0f, 1.0f);
            const float phi = NextIn(rng, 0.0f, 6.28318531f);
            const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            const float direction[3] = {r * std::cos(phi), r * std::sin(phi), z};
            found = WalkToTarget(scene, view, projection, region, direction, target, placed);
        }
        if (!found) return false;
        RefPose pose;
        MakePose(placed, pose);
        poses.push_back(pose);
    }
    return true;
}
