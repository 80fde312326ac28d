// Key-to-frame latency of an elephant step with the models of the working directory: the
// step's collision test plus the next DisplayFrame, as a user waits for them. Steps go left
// and right in turn, so the pose stays near the start. With the exact answer on, every step
// also asks the worker thread, as the program does; off, the same build without it. Last, a
// walk of 50 steps prints the worker's answer times. Run where shaders/ and models/ lie:
//   xvfb-run -a -s "-screen 0 1280x1280x24" build/bench/latency/latency_bench
#include <GL/glew.h>
// glew.h must come before any other GL header.
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "app/exact_worker.h"
#include "app/input.h"
#include "app/startup.h"
#include "app/status_line.h"
#include "app/window.h"
#include "cd/cd_state.h"
#include "model/model_state.h"
#include "render/display.h"
#include "render/render_state.h"

namespace {

// Arguments: the house's kept layers (1) or every pass drawn (0), and the exact answer asked
// of the worker after each step (1) or not (0), for comparison in one run.
void StepAndDraw(benchmark::State& state) {
    const bool cacheSetting = HouseCacheOn;
    const bool exactSetting = ExactAnswerOn;
    HouseCacheOn = state.range(0) != 0;
    ExactAnswerOn = exactSetting && state.range(1) != 0;
    int code = 1;
    for (auto _ : state) {
        StepElephant(code);
        DrawProgramFrame();
        glFinish();
        code = 3 - code;
    }
    HouseCacheOn = cacheSetting;
    ExactAnswerOn = exactSetting;
}
BENCHMARK(StepAndDraw)
    ->ArgNames({"cache", "exact"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void DrawOnly(benchmark::State& state) {
    for (auto _ : state) {
        DisplayFrame();
        glFinish();
    }
}
BENCHMARK(DrawOnly)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The worker's time per answer (tree building of a new frame included) and the time from the
// request to the answer's arrival on this thread, over a walk of 50 steps that waits for each.
// The first walk starts as soon as the start pose is answered, while the builders may still be
// at the trees; the second finds them all built.
void ReportExactWalk(const char* label) {
    std::vector<double> compute;
    std::vector<double> arrival;
    for (int step = 0; step < 50; ++step) {
        WalkElephant();
        RunPendingTest();
        const auto asked = std::chrono::steady_clock::now();
        while (!TakeCurrentExactAnswer())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        arrival.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked)
                .count());
        compute.push_back(CurrentStatus().exactMs);
    }
    auto quantile = [](std::vector<double> v, double q) {
        std::sort(v.begin(), v.end());
        return v[static_cast<size_t>(q * (v.size() - 1) + 0.5)];
    };
    std::printf(
        "exact answers over a 50-step walk (%s): worker median %.2f ms, p90 %.2f ms; "
        "request to arrival median %.2f ms, p90 %.2f ms\n",
        label, quantile(compute, 0.5), quantile(compute, 0.9), quantile(arrival, 0.5),
        quantile(arrival, 0.9));
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::filesystem::exists(HHModelPath) || !std::filesystem::exists(ElephFirstFramePath)) {
        std::printf("no models in the working directory: nothing to measure\n");
        return 0;
    }
    OpenWindow(&argc, argv, "latency_bench");
    InitScene();
    if (ExactAnswerOn) {
        StartExactWorker();
        // The steps stay near the start pose: its frame's tree is built before measuring.
        NotePoseReset();
        while (!TakeCurrentExactAnswer()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    DisplayFrame();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (ExactAnswerOn) {
        ReportExactWalk("from start-up");
        ReportExactWalk("trees kept");
    }
    return 0;
}
