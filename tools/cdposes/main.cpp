// cdposes [--models DIR] [--view] [--out-of-view] N SEED
// Writes N elephant poses, one a line, to standard output: the animation frame, the 16 floats
// of the model matrix column-major and, with --view, the 16 floats of the view matrix. The
// poses are seen through the program's start view; the same seed gives the same poses. The
// elephant is wholly in view, or with --out-of-view partly or wholly outside it (the near
// poses then measured against every house point, as cdtruth --anywhere does).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "reference/poses.h"

static int Usage() {
    std::fprintf(stderr, "usage: cdposes [--models DIR] [--view] [--out-of-view] N SEED\n");
    return 2;
}

int main(int argc, char** argv) {
    std::string models = "models";
    bool writeView = false;
    RefPoseRegion region = RefPoseRegion::kInView;
    const char* numbers[2] = {nullptr, nullptr};
    int numberCount = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--models") == 0 && i + 1 < argc) {
            models = argv[++i];
        } else if (std::strcmp(argv[i], "--view") == 0) {
            writeView = true;
        } else if (std::strcmp(argv[i], "--out-of-view") == 0) {
            region = RefPoseRegion::kOutOfView;
        } else if (numberCount < 2 && argv[i][0] != '-') {
            numbers[numberCount++] = argv[i];
        } else {
            return Usage();
        }
    }
    if (numberCount != 2) return Usage();
    char* end = nullptr;
    const long count = std::strtol(numbers[0], &end, 10);
    if (*end != '\0' || count < 0) return Usage();
    const unsigned long seed = std::strtoul(numbers[1], &end, 10);
    if (*end != '\0') return Usage();

    RefScene scene;
    if (!LoadRefModels(models, scene)) return 1;
    float view[16], projection[16];
    RefStartView(scene, view);
    RefStartProjection(projection);

    std::vector<RefPose> poses;
    const bool complete = GenerateRefPoses(scene, view, projection, static_cast<int>(count),
                                           static_cast<uint32_t>(seed), poses, region);
    for (RefPose& pose : poses) {
        pose.hasView = writeView;
        std::copy(view, view + 16, pose.view);
        std::printf("%s\n", FormatRefPose(pose).c_str());
    }
    if (!complete) {
        std::fprintf(stderr, "cdposes: found only %zu of %ld poses\n", poses.size(), count);
        return 1;
    }
    return 0;
}
