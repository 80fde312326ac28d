#include "reference/start_pose.h"

#include <cstdio>

#include "render/camera.h"

RefAnswer StartPoseAnswer(const ModelSet& models) {
    const RefScene scene = MakeRefScene(models);
    float pose[16];
    MatrixToArray(StartElephPose(), pose);
    return ComputeReferenceAnywhere(scene, 1, pose, RefContactTolerance);
}

std::string StartPoseLine(bool collide, float clearance, bool far) {
    char text[96];
    if (far && !collide)
        std::snprintf(text, sizeof text, "start pose: stands free, no point within %.1f",
                      RefExactMargin);
    else
        std::snprintf(text, sizeof text, "start pose: %s, clearance %.3f",
                      collide ? "contact" : "stands free", clearance);
    return text;
}
