// cdprobe [--models DIR] [--window WxH] [--camera fitted|view] POSES
// Runs the GPU collision test on every pose of the file POSES, as a key handler would after a
// move, and prints one line per pose: the pose index counting from 0, the answer (1 collide,
// 0 not), the stage that decided it (front-checker, front-rejector, back-checker,
// back-rejector, frontback, full, full-cap, nothing-near, or error when a pass did not run:
// then the status is 1 at the end), the number of peels of the full
// test, the test's wall time in ms and the number of house points each house pass drew, then
// for a contact the GPU's penetration depth (world units; negative: minus the clearance where
// no point lies inside) and contact normal x y z, the direction in which moving the elephant
// reduces the penetration fastest ("0 0 0 0" for any other answer, "- - - -" for a contact the
// test measured no depth for). Runs in the working directory of the program (shaders/ and
// models/);
// --models DIR takes the models from DIR instead; --window WxH resizes the window to W x H
// (through the program's reshape callback) before the first pose, so the answers can be
// compared across window sizes. --camera chooses the collision camera whatever the build's
// default: fitted around the elephant, or the display's view. The collision layer size goes
// to standard error. Needs an X display (Xvfb will do).
#include <GL/glew.h>
// glew.h must come before any other GL header.
#include <GL/freeglut.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/startup.h"
#include "app/window.h"
#include "cd/dispatch.h"
#include "cd/probe_line.h"
#include "model/model_state.h"
#include "reference/poses.h"
#include "render/render_state.h"

namespace fs = std::filesystem;

static int Usage() {
    std::fprintf(stderr,
                 "usage: cdprobe [--models DIR] [--window WxH] [--camera fitted|view] POSES\n");
    return 2;
}

// The program reads shaders/ and models/ from its working directory: for another model set,
// a scratch directory links both.
static bool EnterModelDir(const std::string& models, std::string& scratch) {
    char pattern[] = "/tmp/cdprobe-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return false;
    scratch = pattern;
    std::error_code error;
    fs::create_directory_symlink(fs::absolute("shaders"), scratch + "/shaders", error);
    if (!error) fs::create_directory_symlink(fs::absolute(models), scratch + "/models", error);
    if (!error) fs::current_path(scratch, error);
    if (error) std::fprintf(stderr, "cdprobe: %s\n", error.message().c_str());
    return !error;
}

// "WxH" with both sides from 1 to 8192.
static bool ParseSize(const char* text, int* width, int* height) {
    char tail = '\0';
    return std::sscanf(text, "%dx%d%c", width, height, &tail) == 2 && *width >= 1 &&
           *width <= 8192 && *height >= 1 && *height <= 8192;
}

int main(int argc, char** argv) {
    std::string models;
    const char* posesFile = nullptr;
    int windowWidth = 0;
    int windowHeight = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--models") == 0 && i + 1 < argc) {
            models = argv[++i];
        } else if (std::strcmp(argv[i], "--window") == 0 && i + 1 < argc) {
            if (!ParseSize(argv[++i], &windowWidth, &windowHeight)) return Usage();
        } else if (std::strcmp(argv[i], "--camera") == 0 && i + 1 < argc) {
            const std::string camera = argv[++i];
            if (camera != "fitted" && camera != "view") return Usage();
            CollisionCameraFitted = camera == "fitted";
        } else if (posesFile == nullptr && argv[i][0] != '-') {
            posesFile = argv[i];
        } else {
            return Usage();
        }
    }
    if (posesFile == nullptr) return Usage();
    std::vector<RefPose> poses;
    if (!ReadRefPoses(posesFile, poses)) return Usage();

    std::string scratch;
    if (!models.empty() && !EnterModelDir(models, scratch)) return 1;

    OpenNamedWindow("cdprobe");
    InitScene();
    if (HHPointCount == 0 || ElephVertexCount == 0) {
        std::fprintf(stderr, "cdprobe: the models did not load\n");
        return 1;
    }
    if (windowWidth > 0 && !ResizeWindow(windowWidth, windowHeight)) {
        std::fprintf(stderr, "cdprobe: the window did not take the size %dx%d\n", windowWidth,
                     windowHeight);
        return 1;
    }

    std::fprintf(stderr, "cdprobe: %s collision camera, layers %d x %d\n",
                 CollisionCameraFitted ? "fitted" : "view", CollisionLayerWidth,
                 CollisionLayerHeight);
    float startView[16];
    std::memcpy(startView, ViewMatrix, sizeof(startView));
    int failed = 0;
    for (size_t i = 0; i < poses.size(); ++i) {
        const RefPose& pose = poses[i];
        const CollisionTestRecord test =
            RunProbePose(pose.frame, pose.model, pose.hasView ? pose.view : startView);
        failed += test.error ? 1 : 0;
        std::fputs(CollisionProbeLine(i, test).c_str(), stdout);
    }
    if (!scratch.empty()) {
        fs::current_path("/");
        fs::remove_all(scratch);
    }
    if (failed > 0) {
        std::fprintf(stderr, "cdprobe: %d of %zu tests failed and gave no answer\n", failed,
                     poses.size());
        return 1;
    }
    return 0;
}
