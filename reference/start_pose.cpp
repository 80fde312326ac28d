#include "reference/start_pose.h"

#include <cmath>
#include <cstdio>

#include "render/camera.h"

// Whether a clearance lies so near the contact tolerance, or a rounding step of the line's
// three decimals, that its last bits could change the line.
static bool OnAnEdge(float clearance) {
    const double margin = 1e-5;
    const double thousandths = clearance * 1000.0;
    return std::abs(clearance - RefContactTolerance) <= margin ||
           std::abs(thousandths - std::floor(thousandths) - 0.5) <= margin * 1000.0;
}

RefAnswer StartPoseAnswer(const ModelSet& models) {
    const RefScene scene = MakeRefScene(models);
    float pose[16];
    MatrixToArray(StartElephPose(), pose);
    // One question of a scene made for it: a tree of only the triangles near the points
    // (seconds less on a big mesh) gives the program's answer, up to the last bits of the
    // clearance; where those could show in the line, the whole tree answers.
    const RefAnswer answer = ComputeReferenceAnywhereOnce(scene, 1, pose, RefContactTolerance);
    if (answer.clearance >= RefFarClearance || !OnAnEdge(answer.clearance)) return answer;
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
