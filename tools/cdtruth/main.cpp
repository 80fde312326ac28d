// cdtruth [--models DIR] [--tolerance T] [--anywhere [--check]] [--time] POSES
// Prints the reference answer of every pose of the file POSES, one line each: the pose index
// counting from 0, 1 when the elephant touches the house and 0 when not, and the clearance
// (1e+30 when no house point is within 2 units of the elephant); then the depth of the house
// points inside the elephant and the contact normal, the direction in which moving the
// elephant takes it out of them fastest (x y z in world space; depth 0 and normal 0 0 0 when no
// counted point is inside). Poses without a view are seen through the program's start view.
//   --anywhere  every house point counts, seen or not: the view of a pose plays no part.
//   --check     with --anywhere, also scans every point one by one and fails, naming the pose,
//               when the two answers differ in anything (depth and normal included).
//   --time      puts the milliseconds of the pose's query (the frame's tree already built, the
//               depth and normal included) after the clearance.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "reference/poses.h"

static int Usage() {
    std::fprintf(stderr,
                 "usage: cdtruth [--models DIR] [--tolerance T] [--anywhere [--check]] [--time] "
                 "POSES\n");
    return 2;
}

// An answer with the penetration of its pose.
struct Truth {
    RefAnswer answer;
    RefPenetration penetration;
};

static bool SameAnswer(const Truth& x, const Truth& y) {
    const RefAnswer &a = x.answer, &b = y.answer;
    const RefPenetration &p = x.penetration, &q = y.penetration;
    return a.valid == b.valid && a.collide == b.collide && a.clearance == b.clearance &&
           a.nearestPoint == b.nearestPoint && a.measuredPoints == b.measuredPoints &&
           a.insidePoints == b.insidePoints && p.depth == q.depth && p.normal[0] == q.normal[0] &&
           p.normal[1] == q.normal[1] && p.normal[2] == q.normal[2];
}

static void PrintAnswer(const char* label, const Truth& t) {
    const RefAnswer& a = t.answer;
    const RefPenetration& p = t.penetration;
    std::fprintf(stderr,
                 "  %s: collide %d clearance %.9g nearest %d measured %d inside %d depth %.9g "
                 "normal %.9g %.9g %.9g\n",
                 label, a.collide ? 1 : 0, a.clearance, a.nearestPoint, a.measuredPoints,
                 a.insidePoints, p.depth, p.normal[0], p.normal[1], p.normal[2]);
}

int main(int argc, char** argv) {
    std::string models = "models";
    float tolerance = RefContactTolerance;
    bool anywhere = false, check = false, timed = false;
    const char* posesFile = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--models") == 0 && i + 1 < argc) {
            models = argv[++i];
        } else if (std::strcmp(argv[i], "--tolerance") == 0 && i + 1 < argc) {
            char* end = nullptr;
            tolerance = std::strtof(argv[++i], &end);
            if (*end != '\0' || !(tolerance >= 0.0f)) return Usage();
        } else if (std::strcmp(argv[i], "--anywhere") == 0) {
            anywhere = true;
        } else if (std::strcmp(argv[i], "--check") == 0) {
            check = true;
        } else if (std::strcmp(argv[i], "--time") == 0) {
            timed = true;
        } else if (!posesFile && argv[i][0] != '-') {
            posesFile = argv[i];
        } else {
            return Usage();
        }
    }
    if (!posesFile || (check && !anywhere)) return Usage();

    std::vector<RefPose> poses;
    if (!ReadRefPoses(posesFile, poses)) return Usage();
    RefScene scene;
    if (!LoadRefModels(models, scene)) return 1;
    float startView[16], projection[16];
    RefStartView(scene, startView);
    RefStartProjection(projection);

    int differing = 0;
    for (size_t i = 0; i < poses.size(); ++i) {
        const RefPose& pose = poses[i];
        auto query = [&] {
            Truth t;
            t.answer = anywhere ? ComputeReferenceAnywhere(scene, pose.frame, pose.model, tolerance,
                                                           &t.penetration)
                                : ComputeReference(scene, pose.frame, pose.model,
                                                   pose.hasView ? pose.view : startView, projection,
                                                   tolerance, &t.penetration);
            return t;
        };
        // The first pose of a frame builds its tree (and the first of all the house grid):
        // a query before the timed one keeps that out of the time.
        if (timed) query();
        const auto start = std::chrono::steady_clock::now();
        const Truth truth = query();
        const RefAnswer& answer = truth.answer;
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (!answer.valid) {
            std::fprintf(stderr, "cdtruth: pose %zu: the models have no frame %d\n", i, pose.frame);
            return 1;
        }
        if (check) {
            Truth scanned;
            scanned.answer = ComputeReference(scene, pose.frame, pose.model, nullptr, nullptr,
                                              tolerance, &scanned.penetration);
            if (!SameAnswer(truth, scanned)) {
                std::fprintf(stderr, "cdtruth: pose %zu: the grid and the scan differ\n", i);
                PrintAnswer("grid", truth);
                PrintAnswer("scan", scanned);
                ++differing;
            }
        }
        if (answer.clearance >= RefFarClearance) {
            std::printf("%zu %d 1e+30", i, answer.collide ? 1 : 0);
        } else {
            std::printf("%zu %d %.9g", i, answer.collide ? 1 : 0, answer.clearance);
        }
        if (timed) std::printf(" %.3f", ms);
        const RefPenetration& p = truth.penetration;
        std::printf(" %.9g %.9g %.9g %.9g\n", p.depth, p.normal[0], p.normal[1], p.normal[2]);
    }
    if (differing > 0) {
        std::fprintf(stderr, "cdtruth: %d of %zu poses differ between the grid and the scan\n",
                     differing, poses.size());
        return 1;
    }
    return 0;
}
