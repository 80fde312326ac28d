// Start-up cost with the models of the working directory: the whole InitScene, and its three
// big parts (the program set, the 48 elephant frames, the house) timed on their own.
// Run it where shaders/ and models/ lie, under an X server:
//   xvfb-run -a -s "-screen 0 1280x1280x24" build/bench/startup/startup_bench
#include <GL/glew.h>
// glew.h must come before any other GL header.
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "app/app_state.h"
#include "app/startup.h"
#include "app/window.h"
#include "cd/cd_state.h"
#include "model/model_state.h"
#include "model/models.h"
#include "render/programs.h"
#include "render/render_state.h"

namespace {

// Every run starts from the loader's seeds, as a fresh process would.
void ResetModelState() {
    ElephVertexCount = 0;
    ElephFaceCount = 0;
    HHPointCount = 0;
}

template <void (*Work)()>
void Timed(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ResetModelState();
        glFinish();
        state.ResumeTiming();
        Work();
        glFinish();
    }
}

void House() {
    PrepareHH();
    UploadHH();
    ReleaseHHHostArrays();
}

BENCHMARK(Timed<InitScene>)
    ->Name("InitScene")
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond)
    ->ReportAggregatesOnly(true);
BENCHMARK(Timed<BuildPrograms>)
    ->Name("BuildPrograms")
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond)
    ->ReportAggregatesOnly(true);
BENCHMARK(Timed<CreateElephBuffers>)
    ->Name("CreateElephBuffers")
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond)
    ->ReportAggregatesOnly(true);
BENCHMARK(Timed<House>)
    ->Name("PrepareHH+UploadHH")
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    if (!std::filesystem::exists(HHModelPath) || !std::filesystem::exists(ElephFirstFramePath)) {
        std::printf("no models in the working directory: nothing to measure\n");
        return 0;
    }
    OpenWindow(&argc, argv, "startup_bench");
    glewExperimental = GL_TRUE;
    glewInit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
