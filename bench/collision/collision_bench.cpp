// collision_bench [--camera fitted|view] POSES [benchmark flags]
// Speed of RunCollisionTest per deciding stage on the poses of a pose file (as cdposes writes
// them), with one plain draw of the house's points as the unit, measured in the same run; then
// every pose once more through the GPU test and through the exact CPU reference (asked the
// question of the collision camera: anywhere, or in the display's view), side by side, with
// what each test did by stage: its waits for the GPU, its passes, the layer pixels each pass
// covered, the GPU time of its parts beside its wall time.
// Runs in the program's working directory (shaders/ and models/) and needs an X display.
#include <GL/glew.h>
// glew.h must come before any other GL header.
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "app/app_state.h"
#include "app/startup.h"
#include "app/window.h"
#include "cd/capture.h"
#include "cd/cd_state.h"
#include "cd/dispatch.h"
#include "cd/probe_line.h"
#include "model/model_state.h"
#include "reference/poses.h"
#include "reference/reference.h"
#include "render/binding.h"
#include "render/camera.h"
#include "render/pass.h"
#include "render/programs.h"
#include "render/render_state.h"

namespace {

std::vector<RefPose> Poses;
float PoseStartView[16];
std::map<CollisionStage, std::vector<size_t>> PosesByStage;
std::map<CollisionStage, std::vector<double>> SamplesByStage;
std::map<CollisionStage, std::vector<int>> PeelsByStage;
std::vector<double> HouseDrawSamples;

CollisionTestRecord TestPose(const RefPose& pose) {
    return RunProbePose(pose.frame, pose.model, pose.hasView ? pose.view : PoseStartView);
}

// The unit: the house's points once through the capture's visibility program, waited for.
// clang-format off
const PassState HouseVisibility = {&VisFrontProgram, TargetScene, {GL_COLOR_ATTACHMENT0}, false, 1.0f, DepthNearest, true, "rg", BlendOff, OwnReadNone};
// clang-format on

// The unit draws through the display's camera at the layer size, as a plain house draw of
// the program would, whatever camera the collision programs hold; they get theirs back after.
void HouseDraw(benchmark::State& state) {
    ApplyPass(HouseVisibility);
    glUniformMatrix4fv(glGetUniformLocation(ActiveProgram, "view_matrix"), 1, GL_FALSE, ViewMatrix);
    glUniformMatrix4fv(glGetUniformLocation(ActiveProgram, "projection_matrix"), 1, GL_FALSE,
                       ProjectionMatrix);
    SetUniformInt("WidthV", LayerWidth);
    SetUniformInt("HeightV", LayerHeight);
    SetUniformInt("WidthF", LayerWidth);
    SetUniformInt("HeightF", LayerHeight);
    for (auto _ : state) {
        ApplyPass(HouseVisibility);
        BindModel(HHObject);
        glFinish();
        const auto start = std::chrono::steady_clock::now();
        glDrawArrays(GL_POINTS, 0, ModelPointCount(HHObject));
        glFinish();
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        HouseDrawSamples.push_back(1000.0 * s);
    }
    SetSizeUniforms();
    ViewDirty = true;
    SetCollisionViewUniforms();
    SelectProgram(0);
}

void StageTests(benchmark::State& state, CollisionStage stage) {
    const std::vector<size_t>& poses = PosesByStage[stage];
    size_t next = 0;
    for (auto _ : state) {
        const CollisionTestRecord test = TestPose(Poses[poses[next++ % poses.size()]]);
        state.SetIterationTime(test.wallMs / 1000.0);
        SamplesByStage[stage].push_back(test.wallMs);
        PeelsByStage[stage].push_back(test.elephPeels + test.hhPeels);
    }
}

template <typename T>
T Median(std::vector<T> v) {
    if (v.empty()) return T();
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

double P90(std::vector<double> v) {
    if (v.empty()) return 0.0;
    const size_t at = std::min(v.size() - 1, static_cast<size_t>(0.9 * v.size()));
    std::nth_element(v.begin(), v.begin() + at, v.end());
    return v[at];
}

template <typename T>
T Max(const std::vector<T>& v) {
    return v.empty() ? T() : *std::max_element(v.begin(), v.end());
}

void PrintRow(const char* name, const std::vector<double>& ms, double unit) {
    std::printf("%-28s %10.3f %10.3f %10.3f %10.3f\n", name, Median(ms), P90(ms), Median(ms) / unit,
                P90(ms) / unit);
}

// Every pose through the GPU test and through the reference, which has built the trees of all
// frames first (it keeps them, as a long-running reference would after its first visits).
void CompareWithReference(double unit) {
    RefScene scene;
    if (!LoadRefModels("models/", scene)) return;
    float projection[16];
    std::memcpy(projection, ProjectionMatrix, sizeof(projection));
    for (int frame = 1; frame <= RefFrameCount; ++frame) {
        ComputeReferenceAnywhere(scene, frame, Poses.front().model);
    }
    std::vector<double> gpu, twoLayer, cpu;
    // What each test did, by the stage that decided it.
    struct StageFigures {
        std::vector<double> wall, wait, gpuCapture, gpuChecks, gpuFull;
        std::vector<int> waits, passes;
        std::vector<double> rectPixels;
    };
    std::map<CollisionStage, StageFigures> byStage;
    int failed = 0;
    for (const RefPose& pose : Poses) {
        const CollisionTestRecord test = TestPose(pose);
        failed += test.error ? 1 : 0;
        gpu.push_back(test.wallMs);
        if (test.stage != StageFull && test.stage != StageFullCap) twoLayer.push_back(test.wallMs);
        StageFigures& f = byStage[test.stage];
        f.wall.push_back(test.wallMs);
        f.wait.push_back(test.waitMs);
        f.waits.push_back(test.waits);
        f.passes.push_back(test.passes);
        f.rectPixels.push_back(static_cast<double>(test.rectPixels));
        if (test.gpu.capture >= 0.0) f.gpuCapture.push_back(test.gpu.capture);
        if (test.gpu.checks >= 0.0) f.gpuChecks.push_back(test.gpu.checks);
        if (test.gpu.full >= 0.0) f.gpuFull.push_back(test.gpu.full);
        const auto start = std::chrono::steady_clock::now();
        if (CollisionCameraFitted) {
            ComputeReferenceAnywhere(scene, pose.frame, pose.model);
        } else {
            ComputeReference(scene, pose.frame, pose.model, ViewMatrix, projection);
        }
        cpu.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::printf("\n%zu poses, %s collision camera, layers %d x %d, %d tests failed\n", Poses.size(),
                CollisionCameraFitted ? "fitted" : "view", CollisionLayerWidth,
                CollisionLayerHeight, failed);
    std::printf("%-28s %10s %10s %10s %10s\n", "", "median ms", "p90 ms", "median u", "p90 u");
    PrintRow("GPU test, every pose", gpu, unit);
    PrintRow("GPU test, two-layer decided", twoLayer, unit);
    PrintRow("exact CPU reference", cpu, unit);
    std::printf("GPU / CPU: median %.2f, p90 %.2f\n", Median(gpu) / Median(cpu),
                P90(gpu) / P90(cpu));
    std::printf("\nby stage (medians; GPU ms from timer queries, - where not measured)\n");
    std::printf("%-15s %5s %8s %8s %8s %8s %8s %6s %6s %7s %9s\n", "stage", "tests", "wall ms",
                "wait ms", "GPU cap", "GPU chk", "GPU full", "waits", "max", "passes", "rect px");
    auto gpuMedian = [](const std::vector<double>& v) { return v.empty() ? -1.0 : Median(v); };
    for (const auto& [stage, f] : byStage) {
        std::printf("%-15s %5zu %8.3f %8.3f %8.3f %8.3f %8.3f %6d %6d %7d %9.0f\n",
                    CollisionStageName(stage), f.wall.size(), Median(f.wall), Median(f.wait),
                    gpuMedian(f.gpuCapture), gpuMedian(f.gpuChecks), gpuMedian(f.gpuFull),
                    Median(f.waits), Max(f.waits), Median(f.passes), Median(f.rectPixels));
    }
}

// Every pose twice: with the splats as points (the program's common case) and with all of them
// as instanced quads (the limit taken as 0), the wall times side by side and the answers, which
// must agree.
void CompareSplatPaths() {
    const float limit = PointSizeLimit;
    std::vector<double> points;
    std::vector<double> quads;
    int differing = 0;
    for (const RefPose& pose : Poses) {
        PointSizeLimit = limit;
        const CollisionTestRecord asPoints = TestPose(pose);
        PointSizeLimit = 0.0f;
        const CollisionTestRecord asQuads = TestPose(pose);
        points.push_back(asPoints.wallMs);
        quads.push_back(asQuads.wallMs);
        differing += asPoints.answer != asQuads.answer || asPoints.stage != asQuads.stage ||
                     asPoints.error != asQuads.error;
    }
    PointSizeLimit = limit;
    std::printf(
        "\nsplats as points / as quads, %zu poses: median %.3f / %.3f ms (quads %.2f times "
        "the points), p90 %.3f / %.3f ms; %d answers differ\n",
        Poses.size(), Median(points), Median(quads), Median(quads) / Median(points), P90(points),
        P90(quads), differing);
}

// Every contact pose twice, with and without the penetration pass, interleaved: what the
// contact's depth and normal add to its test.
void ComparePenetrationCost() {
    std::vector<double> with, without;
    for (const RefPose& pose : Poses) {
        PenetrationMeasured = true;
        const CollisionTestRecord measured = TestPose(pose);
        PenetrationMeasured = false;
        const CollisionTestRecord plain = TestPose(pose);
        if (!measured.answer || !plain.answer) continue;
        with.push_back(measured.wallMs);
        without.push_back(plain.wallMs);
    }
    PenetrationMeasured = true;
    if (with.empty()) return;
    std::printf(
        "\npenetration depth and normal, %zu contact poses: median %.3f ms with, %.3f without "
        "(%.2f times), p90 %.3f / %.3f ms\n",
        with.size(), Median(with), Median(without), Median(with) / Median(without), P90(with),
        P90(without));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--camera") == 0 &&
        (std::strcmp(argv[2], "fitted") == 0 || std::strcmp(argv[2], "view") == 0)) {
        CollisionCameraFitted = std::strcmp(argv[2], "fitted") == 0;
        argv[1] = argv[3];
        argc = 2;
    }
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: collision_bench [--camera fitted|view] POSES [benchmark flags]\n");
        return 2;
    }
    if (!ReadRefPoses(argv[1], Poses)) return 1;
    OpenNamedWindow("collision_bench");
    InitScene();
    std::memcpy(PoseStartView, ViewMatrix, sizeof(PoseStartView));
    // As the program has them once it has been idle: every frame's elephant layers kept.
    KeepEveryElephFrame();

    // One pass over the poses sorts them by the stage that decides them.
    for (size_t i = 0; i < Poses.size(); ++i) {
        PosesByStage[TestPose(Poses[i]).stage].push_back(i);
    }
    benchmark::RegisterBenchmark("HouseDraw", HouseDraw)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    for (const auto& [stage, poses] : PosesByStage) {
        benchmark::RegisterBenchmark(
            (std::string("RunCollisionTest/") + CollisionStageName(stage)).c_str(), StageTests,
            stage)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(static_cast<int64_t>(std::max<size_t>(poses.size(), 5)));
    }
    benchmark::RunSpecifiedBenchmarks();

    const double unit = Median(HouseDrawSamples);
    std::printf("\nunit (one draw of the house's %d points): %.3f ms\n", HHPointCount, unit);
    std::printf("%-16s %6s %10s %8s %12s\n", "stage", "poses", "median ms", "units",
                "median peels");
    for (const auto& [stage, samples] : SamplesByStage) {
        const double median = Median(samples);
        std::printf("%-16s %6zu %10.3f %8.2f %12d\n", CollisionStageName(stage),
                    PosesByStage[stage].size(), median, median / unit, Median(PeelsByStage[stage]));
    }
    CompareWithReference(unit);
    CompareSplatPaths();
    ComparePenetrationCost();
    benchmark::Shutdown();
    return 0;
}
