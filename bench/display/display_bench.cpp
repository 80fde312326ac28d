// Cost of the displayed frame on the default models, in units of one plain draw of the house's
// points (the house front pass alone) measured in the same run, and the share of each pass;
// and the cost of drawing only the house points near the elephant against that unit. The
// frame's own passes run one at a time, each closed by glFinish, so each one's time is its own.
#include <GL/glew.h>
// After GLEW, which must precede every other GL header.
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/app_state.h"
#include "app/startup.h"
#include "app/window.h"
#include "cd/cd_state.h"
#include "model/model_state.h"
#include "model/models.h"
#include "render/binding.h"
#include "render/camera.h"
#include "render/display.h"
#include "render/near_house.h"
#include "render/pass.h"
#include "render/programs.h"
#include "render/render_state.h"
#include "render/targets.h"

namespace {

const DisplayStep* const Passes = DisplaySteps;
constexpr int PassCount = DisplayStepCount;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Seconds() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// The unit: one draw of the house's points with the front-pass program and its state.
// clang-format off
const PassState HouseFront = {&HHVisProgram, TargetScene, {GL_COLOR_ATTACHMENT0}, true, 1.0f, DepthNearest, true, "rg", BlendOff, OwnReadNone};
// clang-format on

double PlainHouseDrawMs() {
    ApplyPass(HouseFront);
    BindModel(HHObject);
    glFinish();
    const double start = Seconds();
    glDrawArrays(GL_POINTS, 0, HHPointCount);
    glFinish();
    const double ms = 1000.0 * (Seconds() - start);
    SelectProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ms;
}

void BM_PlainHouseDraw(benchmark::State& state) {
    std::vector<double> samples;
    for (auto _ : state) {
        const double ms = PlainHouseDrawMs();
        state.SetIterationTime(ms / 1000.0);
        samples.push_back(ms);
    }
    state.counters["median_ms"] = Median(samples);
    state.counters["points"] = HHPointCount;
}
BENCHMARK(BM_PlainHouseDraw)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

// What the collision test could draw of the house at the elephant's start pose: the house
// points of the grid cells that meet the elephant's world box, grown by what can still touch
// it (the checkers' tolerance, the house's largest ball and the elephant's ball in world units).
void NearElephantBox(float lo[3], float hi[3]) {
    for (int a = 0; a < 3; ++a) {
        lo[a] = 1e30f;
        hi[a] = -1e30f;
    }
    for (int v = 0; v < ElephVertexCount; ++v) {
        const float* p = &ElephPositions[3 * static_cast<size_t>(v)];
        for (int a = 0; a < 3; ++a) {
            const float w = ElephModelMatrix[a] * p[0] + ElephModelMatrix[4 + a] * p[1] +
                            ElephModelMatrix[8 + a] * p[2] + ElephModelMatrix[12 + a];
            lo[a] = std::min(lo[a], w);
            hi[a] = std::max(hi[a], w);
        }
    }
    const float scale = std::sqrt(ElephModelMatrix[0] * ElephModelMatrix[0] +
                                  ElephModelMatrix[1] * ElephModelMatrix[1] +
                                  ElephModelMatrix[2] * ElephModelMatrix[2]);
    const float houseBall = *std::max_element(HHSplatRadii.begin(), HHSplatRadii.end());
    const float elephBall = scale * *std::max_element(ElephRadii.begin(), ElephRadii.end());
    const float margin = CheckerRatio + houseBall + elephBall;
    for (int a = 0; a < 3; ++a) {
        lo[a] -= margin;
        hi[a] += margin;
    }
}

// The near points with the front-pass program and its state, look-up of the cells included.
double NearHouseDrawMs(const float lo[3], const float hi[3], int* drawn) {
    ApplyPass(HouseFront);
    glFinish();
    const double start = Seconds();
    *drawn = DrawHHNear(lo, hi);
    glFinish();
    const double ms = 1000.0 * (Seconds() - start);
    SelectProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ms;
}

void BM_NearHouseDraw(benchmark::State& state) {
    float lo[3];
    float hi[3];
    NearElephantBox(lo, hi);
    std::vector<double> near;
    std::vector<double> plain;
    int drawn = 0;
    for (auto _ : state) {
        const double ms = NearHouseDrawMs(lo, hi, &drawn);
        state.SetIterationTime(ms / 1000.0);
        near.push_back(ms);
        state.PauseTiming();
        plain.push_back(PlainHouseDrawMs());
        state.ResumeTiming();
    }
    std::vector<HouseGridRange> ranges;
    HouseGridRanges(HHGrid, lo, hi, &ranges);
    state.counters["median_ms"] = Median(near);
    state.counters["house_draw_ms"] = Median(plain);
    state.counters["near_in_house_draws"] = Median(near) / Median(plain);
    state.counters["points"] = drawn;
    state.counters["point_share"] = static_cast<double>(drawn) / HHPointCount;
    state.counters["runs"] = static_cast<double>(ranges.size());
    state.counters["box_x"] = hi[0] - lo[0];
    state.counters["box_y"] = hi[1] - lo[1];
    state.counters["box_z"] = hi[2] - lo[2];
    state.counters["cell"] = HHGrid.cellSize;
    state.counters["cells"] = static_cast<double>(HHGrid.cellStart.size() - 1);
    // Host cell starts and indices; the GPU holds only the drawn runs' indices.
    state.counters["grid_bytes"] =
        4.0 * static_cast<double>(HHGrid.cellStart.size() + HHGrid.indices.size());
}
BENCHMARK(BM_NearHouseDraw)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A frame after a move, with the house's kept layers (argument 1) or with every pass (0). The
// moves go back and forth by a step, so the scene stays where it starts.
void FramesAfterMoves(benchmark::State& state, void (*move)(float step)) {
    const bool buildSetting = HouseCacheOn;
    HouseCacheOn = state.range(0) != 0;
    std::vector<double> frames;
    std::vector<double> units;
    float step = StepSize;
    for (auto _ : state) {
        state.PauseTiming();
        move(step);
        step = -step;
        state.ResumeTiming();
        const double start = Seconds();
        DisplayFrame();
        const double ms = 1000.0 * (Seconds() - start);
        state.SetIterationTime(ms / 1000.0);
        frames.push_back(ms);
        state.PauseTiming();
        units.push_back(PlainHouseDrawMs());
        state.ResumeTiming();
    }
    HouseCacheOn = buildSetting;
    const double frame = Median(frames);
    const double unit = Median(units);
    state.counters["median_ms"] = frame;
    state.counters["house_draw_ms"] = unit;
    state.counters["frame_in_house_draws"] = frame / unit;
}

// As an elephant step leaves it for the display: a new model matrix, drawn with each draw.
void MoveElephant(float step) {
    ElephModelMatrix[12] += step;
}

// As a camera move does: a new view, uploaded to the display programs.
void MoveCamera(float step) {
    ViewMatrix[12] += step;
    SetDisplayViewUniforms();
}

// A redisplay with nothing moved: with the cache it draws only the elephant and the merge.
void StandStill(float) {}

void BM_DisplayFrame(benchmark::State& state) {
    FramesAfterMoves(state, StandStill);
}
BENCHMARK(BM_DisplayFrame)
    ->ArgName("cache")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

void BM_FrameAfterElephantMove(benchmark::State& state) {
    FramesAfterMoves(state, MoveElephant);
}
BENCHMARK(BM_FrameAfterElephantMove)
    ->ArgName("cache")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

void BM_FrameAfterCameraMove(benchmark::State& state) {
    FramesAfterMoves(state, MoveCamera);
}
BENCHMARK(BM_FrameAfterCameraMove)
    ->ArgName("cache")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// A frame with every pass, its splats drawn as points (where the context's limit allows, as the
// program draws them) or all as instanced quads (the limit taken as 0), in turns in one run.
void BM_FrameSplatsAsQuads(benchmark::State& state) {
    const bool buildSetting = HouseCacheOn;
    HouseCacheOn = false;
    const float limit = PointSizeLimit;
    std::vector<double> points;
    std::vector<double> quads;
    for (auto _ : state) {
        PointSizeLimit = 0.0f;
        glFinish();
        double start = Seconds();
        DisplayFrame();
        glFinish();
        const double quadMs = 1000.0 * (Seconds() - start);
        state.SetIterationTime(quadMs / 1000.0);
        quads.push_back(quadMs);
        state.PauseTiming();
        PointSizeLimit = limit;
        glFinish();
        start = Seconds();
        DisplayFrame();
        glFinish();
        points.push_back(1000.0 * (Seconds() - start));
        state.ResumeTiming();
    }
    PointSizeLimit = limit;
    HouseCacheOn = buildSetting;
    state.counters["quads_ms"] = Median(quads);
    state.counters["points_ms"] = Median(points);
    state.counters["quads_in_points"] = Median(quads) / Median(points);
}
BENCHMARK(BM_FrameSplatsAsQuads)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Every pass on its own, in frame order; the counters give each pass's share of their sum.
void BM_FramePasses(benchmark::State& state) {
    std::vector<double> times[PassCount];
    for (auto _ : state) {
        double total = 0;
        for (int p = 0; p < PassCount; ++p) {
            const double start = Seconds();
            Passes[p].run();
            glFinish();
            const double ms = 1000.0 * (Seconds() - start);
            times[p].push_back(ms);
            total += ms;
        }
        state.SetIterationTime(total / 1000.0);
    }
    double medians[PassCount];
    double sum = 0;
    for (int p = 0; p < PassCount; ++p) sum += medians[p] = Median(times[p]);
    for (int p = 0; p < PassCount; ++p) {
        state.counters[std::string(Passes[p].name) + " %"] = 100.0 * medians[p] / sum;
    }
    state.counters["sum_ms"] = sum;
}
BENCHMARK(BM_FramePasses)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

bool FileExists(const char* path) {
    struct stat info;
    return stat(path, &info) == 0;
}

void IgnoreDisplay() {}

GLint64 BufferBytes(GLuint buffer) {
    if (buffer == 0) return 0;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    GLint size = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return size;
}

// What the house holds on the GPU per point, as the buffers report it: its streams, and with
// them the level of detail's ranks and the near draws' runs of the last collision test (their
// indices and, when a draw needed them, their splats).
void PrintHouseGpuBytes() {
    if (HHPointCount <= 0) return;
    GLint64 streams = 0;
    for (GLuint buffer : HHBuffers) streams += BufferBytes(buffer);
    const HouseRunBuffers& near = NearHouseOfTest.runs;
    const GLint64 all = streams + BufferBytes(HHLodRankBuffer) + BufferBytes(near.elements) +
                        BufferBytes(near.splats);
    std::printf("house GPU bytes per point: %.1f\n", static_cast<double>(streams) / HHPointCount);
    std::printf("house GPU bytes per point, grid and level of detail included: %.1f\n",
                static_cast<double>(all) / HHPointCount);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!FileExists(HHModelPath) || !FileExists(ElephFirstFramePath)) {
        std::printf(
            "display_bench: skipped, no default models here (%s, %s); run it in the "
            "repository root after make_models --out models\n",
            HHModelPath, ElephFirstFramePath);
        return 0;
    }
    OpenNamedWindow("display_bench");
    glutDisplayFunc(IgnoreDisplay);
    InitScene();
    glutMainLoopEvent();
    DisplayFrame();  // warm-up: shader compilation on first use, buffer uploads
    PrintHouseGpuBytes();
    std::fflush(stdout);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
