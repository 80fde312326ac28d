/*
 * Applies the fixed start pose to a frame to get its world box, and runs the CPU reference test
 * there.
 */
#include "start_check.h"

#include <glm/glm.hpp>

#include "render/camera.h"

StartSpace ElephantStartSpace(const std::vector<float>& frame) {
    const glm::mat4 pose = StartElephPose();
    // The box starts inverted so that the first vertex sets both corners; an empty frame returns
    // it still inverted.
    StartSpace space{glm::vec3(1e30f), glm::vec3(-1e30f)};
    for (size_t i = 0; i + 2 < frame.size(); i += 3) {
        const glm::vec3 w(pose * glm::vec4(frame[i], frame[i + 1], frame[i + 2], 1.0f));
        space.boxMin = glm::min(space.boxMin, w);
        space.boxMax = glm::max(space.boxMax, w);
    }
    return space;
}

RefAnswer StartPoseAnswer(const std::vector<float>& housePoints, const std::vector<float>& frame,
                          const std::vector<int32_t>& faces) {
    // The scene holds just this one frame, hence frame number 1 below.
    const RefScene scene = MakeRefScene(housePoints, {frame}, faces);
    float view[16], projection[16], pose[16];
    RefStartView(scene, view);
    RefStartProjection(projection);
    MatrixToArray(StartElephPose(), pose);
    return ComputeReference(scene, 1, pose, view, projection);
}
