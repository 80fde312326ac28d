// cdtruth [--models DIR] [--tolerance T] POSES
// Prints the reference answer of every pose of the file POSES, one line each: the pose index
// counting from 0, 1 when the elephant touches the house and 0 when not, and the clearance
// (1e+30 when no house point is within 2 units of the elephant). Poses without a view are
// seen through the program's start view.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "reference/poses.h"

static int Usage() {
    std::fprintf(stderr, "usage: cdtruth [--models DIR] [--tolerance T] POSES\n");
    return 2;
}

int main(int argc, char** argv) {
    std::string models = "models";
    float tolerance = RefContactTolerance;
    const char* posesFile = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--models") == 0 && i + 1 < argc) {
            models = argv[++i];
        } else if (std::strcmp(argv[i], "--tolerance") == 0 && i + 1 < argc) {
            char* end = nullptr;
            tolerance = std::strtof(argv[++i], &end);
            if (*end != '\0' || !(tolerance >= 0.0f)) return Usage();
        } else if (!posesFile && argv[i][0] != '-') {
            posesFile = argv[i];
        } else {
            return Usage();
        }
    }
    if (!posesFile) return Usage();

    std::vector<RefPose> poses;
    if (!ReadRefPoses(posesFile, poses)) return Usage();
    RefScene scene;
    if (!LoadRefModels(models, scene)) return 1;
    float startView[16], projection[16];
    RefStartView(scene, startView);
    RefStartProjection(projection);

    for (size_t i = 0; i < poses.size(); ++i) {
        const RefPose& pose = poses[i];
        const RefAnswer answer =
            ComputeReference(scene, pose.frame, pose.model, pose.hasView ? pose.view : startView,
                             projection, tolerance);
        if (!answer.valid) {
            std::fprintf(stderr, "cdtruth: pose %zu: the models have no frame %d\n", i, pose.frame);
            return 1;
        }
        if (answer.clearance >= RefFarClearance) {
            std::printf("%zu %d 1e+30\n", i, answer.collide ? 1 : 0);
        } else {
            std::printf("%zu %d %.9g\n", i, answer.collide ? 1 : 0, answer.clearance);
        }
    }
    return 0;
}
