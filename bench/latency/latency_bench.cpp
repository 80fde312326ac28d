// Key-to-frame latency of an elephant step with the models of the working directory: the
// step's collision test plus the next DisplayFrame, as a user waits for them. Steps go left
// and right in turn, so the pose stays near the start. Run where shaders/ and models/ lie:
//   xvfb-run -a -s "-screen 0 1280x1280x24" build/bench/latency/latency_bench
#include <GL/glew.h>
// glew.h must come before any other GL header.
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "app/app_state.h"
#include "app/input.h"
#include "app/startup.h"
#include "app/window.h"
#include "cd/cd_state.h"
#include "model/model_state.h"
#include "render/display.h"
#include "render/render_state.h"

namespace {

// Argument 1: with the house's kept layers; 0: every pass drawn, for comparison in one run.
void StepAndDraw(benchmark::State& state) {
    const bool buildSetting = HouseCacheOn;
    HouseCacheOn = state.range(0) != 0;
    int code = 1;
    for (auto _ : state) {
        StepElephant(code);
        DisplayFrame();
        glFinish();
        code = 3 - code;
    }
    HouseCacheOn = buildSetting;
}
BENCHMARK(StepAndDraw)
    ->ArgName("cache")
    ->Arg(1)
    ->Arg(0)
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

}  // namespace

int main(int argc, char** argv) {
    if (!std::filesystem::exists(HHModelPath) || !std::filesystem::exists(ElephFirstFramePath)) {
        std::printf("no models in the working directory: nothing to measure\n");
        return 0;
    }
    OpenWindow(&argc, argv, "latency_bench");
    InitScene();
    DisplayFrame();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
