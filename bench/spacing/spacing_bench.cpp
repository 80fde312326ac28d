// Splat radii from the spacing on a generated survey-like cloud (rolling ground sampled at
// jittered grid spots, as an aerial scan is), 1 M to 20 M points: items per second are points
// per second. The one-thread run beside the default shows what the threads give.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "cloud/point_spacing.h"

namespace {

const std::vector<float>& Survey(int millions) {
    static std::map<int, std::vector<float>> clouds;
    std::vector<float>& cloud = clouds[millions];
    if (!cloud.empty()) return cloud;
    const int side = static_cast<int>(std::sqrt(millions * 1e6));
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> jitter(-0.4f, 0.4f);
    cloud.reserve(3 * size_t(side) * side);
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const float x = (i + jitter(rng)) * 0.05f, z = (j + jitter(rng)) * 0.05f;
            cloud.insert(cloud.end(), {x, 3.0f * std::sin(x * 0.05f) * std::cos(z * 0.07f), z});
        }
    return cloud;
}

void BM_SplatRadii(benchmark::State& state) {
    const std::vector<float>& cloud = Survey(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<float> radii = SplatRadiiFromSpacing(cloud, SplatRadiusRule(), 0.015f, nullptr,
                                                         static_cast<int>(state.range(1)));
        benchmark::DoNotOptimize(radii.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(cloud.size() / 3));
}

}  // namespace

BENCHMARK(BM_SplatRadii)
    ->ArgNames({"Mpoints", "threads"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({4, 0})
    ->Args({20, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
