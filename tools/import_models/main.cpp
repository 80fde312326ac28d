// import_models: makes a model set for the program from any mesh and any point cloud.
//   import_models --mesh FILE [--frames DIR_OR_PATTERN] --cloud FILE [--out DIR]
//                 [--up AXIS] [--yaw DEG] [--cloud-up AXIS] [--scale S] [--floor H]
//                 [--units [--mesh-scale S]]
// Reads everything first (through the program's import, as layercd --mesh/--cloud does) and
// writes only when all of it is usable; prints what it did, and the start pose's answer that
// the program gives on the set.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "import/import_run.h"
#include "import/set_write.h"
#include "model/model_set.h"
#include "reference/start_pose.h"
#include "render/camera.h"
#include "render/render_state.h"

namespace {

int Usage(const char* problem) {
    if (problem) std::fprintf(stderr, "import_models: %s\n", problem);
    std::fputs(
        "usage: import_models --mesh FILE [--frames DIR_OR_PATTERN] --cloud FILE [--out DIR]\n"
        "                     [--up AXIS] [--yaw DEG] [--cloud-up AXIS] [--scale S] [--floor H]\n"
        "                     [--units [--mesh-scale S]]\n"
        "  --out DIR        where the model set goes (default models)\n",
        stderr);
    std::fputs(kImportOptionsUsage, stderr);
    return 2;
}

int Fail(const std::string& error) {
    std::fprintf(stderr, "import_models: %s\n", error.c_str());
    std::fprintf(stderr, "import_models: nothing written\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    std::string outDir = "models";
    ImportRequest request;
    request.startPose = StartElephPose();
    request.splatRadiusCap = CheckerRatio;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") return Usage(nullptr);
        if (option == "--units") {
            request.units = true;
            continue;
        }
        if (i + 1 >= argc) return Usage(("missing value after " + option).c_str());
        const char* value = argv[++i];
        std::string problem;
        if (option == "--out") {
            outDir = value;
            continue;
        }
        const int taken = TakeImportOption(option, value, &request, &problem);
        if (taken < 0) return Usage(problem.c_str());
        if (taken == 0) return Usage(("bad option or value: " + option + " " + value).c_str());
    }
    if (request.meshPath.empty() && request.framesSpec.empty())
        return Usage("give --mesh or --frames");
    if (request.cloudPath.empty()) return Usage("give --cloud");

    std::string error;
    if (!MayWriteSet(outDir, &error)) return Fail(error);
    ImportedModels models;
    if (!ImportModels(request, &models, &error)) return Fail(error);

    // The set as the program will hold it once it has read the files back: the same floats.
    const ImportedElephant& elephant = models.elephant;
    // A mesh of one pose is written once and read back as a static elephant: one frame.
    const bool still = elephant.positions.size() == 1;
    std::vector<std::vector<float>> frames;
    for (int f = 0; f < (still ? 1 : kImportFrameCount); ++f)
        frames.push_back(elephant.positions[elephant.frameSource[f]]);
    ModelSet set =
        MakeModelSet(models.housePoints, std::move(frames), elephant.faces, models.radii);
    set.elephStatic = still;
    const RefAnswer answer = StartPoseAnswer(set);
    ImportStage(models, "start pose checked");
    const bool far = answer.clearance >= RefFarClearance;
    std::printf("%s\n", StartPoseLine(answer.collide, answer.clearance, far).c_str());
    if (answer.collide)
        std::printf(
            "start pose: WARNING: the elephant touches the cloud (%d points inside); try "
            "--floor, --scale or --cloud-up\n",
            answer.insidePoints);

    size_t bytes = 0;
    int stale = 0;
    if (!WriteImportedSet(outDir, elephant, models.housePoints, models.colors, models.radii, &bytes,
                          &error, &stale))
        return Fail(error);
    ImportStage(models, "set written");
    if (stale)
        std::printf("removed %d temporary director%s of killed runs from %s\n", stale,
                    stale == 1 ? "y" : "ies", outDir.c_str());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (elephant.positions.size() == 1) {
        std::printf(
            "wrote %s: HangHausPolished.ply and elephant/elephant-01.ply (a static elephant), "
            "%.1f MB, in %.1f s\n",
            outDir.c_str(), bytes / 1e6, seconds);
    } else {
        std::printf(
            "wrote %s: HangHausPolished.ply and elephant/elephant-01 ... %d.ply, %.1f MB, in "
            "%.1f s\n",
            outDir.c_str(), kImportFrameCount, bytes / 1e6, seconds);
    }
    return 0;
}
