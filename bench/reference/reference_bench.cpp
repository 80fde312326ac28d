// Milliseconds per pose of the exact reference, in the view and anywhere (also with the depth
// and normal): on a house of about 270,000 points with an elephant-sized mesh of 20,480
// triangles at scale 2, and on the default models when the working directory has them.
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Subdivision_method_3/subdivision_methods_3.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/boost/graph/generators.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "reference/poses.h"

namespace {

// A hall 60 x 15 x 60 with points every 0.2 units on floor, ceiling and walls.
std::vector<float> Hall() {
    std::vector<float> points;
    auto add = [&points](float x, float y, float z) { points.insert(points.end(), {x, y, z}); };
    const float step = 0.2f;
    for (int i = 0; i <= 300; ++i) {
        const float a = -30 + step * i;
        for (int j = 0; j <= 300; ++j) {
            add(a, 0, -60 + step * j);
            add(a, 15, -60 + step * j);
        }
        for (int j = 1; j < 75; ++j) {
            add(a, step * j, -60);
            add(a, step * j, 0);
            add(-30, step * j, -60 + (a + 30));
            add(30, step * j, -60 + (a + 30));
        }
    }
    return points;
}

// A unit sphere of 20,480 triangles stands in for an elephant frame.
RefScene WithElephant(std::vector<float> house) {
    using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
    Mesh mesh;
    CGAL::make_icosahedron(mesh, Kernel::Point_3(0, 0, 0), 1.0);
    CGAL::Subdivision_method_3::Loop_subdivision(mesh, CGAL::parameters::number_of_iterations(5));
    std::vector<float> vertices;
    std::vector<int32_t> triangles;
    for (Mesh::Vertex_index v : mesh.vertices()) {
        const Kernel::Point_3& p = mesh.point(v);
        const double length = std::sqrt(p.x() * p.x() + p.y() * p.y() + p.z() * p.z());
        for (int a = 0; a < 3; ++a) vertices.push_back(static_cast<float>(p[a] / length));
    }
    for (Mesh::Face_index f : mesh.faces()) {
        for (Mesh::Vertex_index v : vertices_around_face(mesh.halfedge(f), mesh)) {
            triangles.push_back(static_cast<int32_t>(v.idx()));
        }
    }
    return MakeRefScene(std::move(house), std::vector<std::vector<float>>(RefFrameCount, vertices),
                        triangles);
}

RefScene& Scene() {
    static RefScene scene = WithElephant(Hall());
    return scene;
}

// Height of the elephant's centre above the floor: 2.0 stands on it, 1.8 sinks in.
void BM_ReferencePerPose(benchmark::State& state) {
    RefScene& scene = Scene();
    float view[16], projection[16];
    RefStartView(scene, view);
    RefStartProjection(projection);
    const float height = static_cast<float>(state.range(0)) / 10.0f;
    const float translation[3] = {1.0f, height, -25.0f};
    float model[16];
    RefPoseMatrix(translation, 30.0f, model);
    ComputeReference(scene, 1, model, view, projection);  // builds the frame's tree once
    RefAnswer answer;
    for (auto _ : state) {
        answer = ComputeReference(scene, 1, model, view, projection);
        benchmark::DoNotOptimize(answer);
    }
    state.counters["measured"] = answer.measuredPoints;
    state.counters["points"] = static_cast<double>(RefHousePoints(scene).size() / 3);
}
BENCHMARK(BM_ReferencePerPose)->Arg(18)->Arg(22)->Arg(60)->Unit(benchmark::kMillisecond);

// The same poses, asked anywhere: the grid query.
void BM_AnywherePerPose(benchmark::State& state) {
    RefScene& scene = Scene();
    const float height = static_cast<float>(state.range(0)) / 10.0f;
    const float translation[3] = {1.0f, height, -25.0f};
    float model[16];
    RefPoseMatrix(translation, 30.0f, model);
    ComputeReferenceAnywhere(scene, 1, model);  // builds the frame's tree and the grid once
    RefAnswer answer;
    for (auto _ : state) {
        answer = ComputeReferenceAnywhere(scene, 1, model);
        benchmark::DoNotOptimize(answer);
    }
    state.counters["measured"] = answer.measuredPoints;
}
BENCHMARK(BM_AnywherePerPose)->Arg(18)->Arg(22)->Arg(60)->Unit(benchmark::kMillisecond);

// The same, with the depth and normal of the points inside: every one of them measured.
void BM_AnywherePenetrationPerPose(benchmark::State& state) {
    RefScene& scene = Scene();
    const float height = static_cast<float>(state.range(0)) / 10.0f;
    const float translation[3] = {1.0f, height, -25.0f};
    float model[16];
    RefPoseMatrix(translation, 30.0f, model);
    RefPenetration penetration;
    ComputeReferenceAnywhere(scene, 1, model, RefContactTolerance, &penetration);
    RefAnswer answer;
    for (auto _ : state) {
        answer = ComputeReferenceAnywhere(scene, 1, model, RefContactTolerance, &penetration);
        benchmark::DoNotOptimize(answer);
        benchmark::DoNotOptimize(penetration);
    }
    state.counters["inside"] = answer.insidePoints;
    state.counters["depth"] = penetration.depth;
}
BENCHMARK(BM_AnywherePenetrationPerPose)->Arg(18)->Arg(22)->Arg(60)->Unit(benchmark::kMillisecond);

// The first pose of a frame also builds that frame's tree.
void BM_ReferenceFirstPoseOfAFrame(benchmark::State& state) {
    RefScene& scene = Scene();
    float view[16], projection[16];
    RefStartView(scene, view);
    RefStartProjection(projection);
    const float translation[3] = {1.0f, 2.2f, -25.0f};
    float model[16];
    RefPoseMatrix(translation, 30.0f, model);
    for (auto _ : state) {
        scene = MakeRefScene(scene.models);  // no tree kept
        benchmark::DoNotOptimize(ComputeReference(scene, 1, model, view, projection));
    }
}
BENCHMARK(BM_ReferenceFirstPoseOfAFrame)->Unit(benchmark::kMillisecond);

// The default models of models/ in the working directory with `count` poses of `seed` from
// the start view, once per benchmark; false (and the benchmark skipped) without the models.
bool DefaultModelPoses(benchmark::State& state, RefScene& scene, std::vector<RefPose>& poses,
                       float view[16], float projection[16], int count, uint32_t seed) {
    if (!poses.empty()) return true;
    if (!LoadRefModels("models", scene)) {
        state.SkipWithError("no models/ in the working directory (make_models --out models)");
        return false;
    }
    RefStartView(scene, view);
    RefStartProjection(projection);
    GenerateRefPoses(scene, view, projection, count, seed, poses);
    return true;
}

// The default models in models/ of the working directory, when they are there: a cycle of
// generated poses, every frame's tree already built.
void BM_ReferenceDefaultModels(benchmark::State& state) {
    static RefScene scene;
    static std::vector<RefPose> poses;
    static float view[16], projection[16];
    const bool first = poses.empty();
    if (!DefaultModelPoses(state, scene, poses, view, projection, 16, 1)) return;
    if (first) {
        for (const RefPose& p : poses) ComputeReference(scene, p.frame, p.model, view, projection);
    }
    size_t next = 0;
    for (auto _ : state) {
        const RefPose& p = poses[next++ % poses.size()];
        benchmark::DoNotOptimize(ComputeReference(scene, p.frame, p.model, view, projection));
    }
    state.counters["points"] = static_cast<double>(RefHousePoints(scene).size() / 3);
}
BENCHMARK(BM_ReferenceDefaultModels)->Unit(benchmark::kMillisecond);

// Median and 90th percentile of the per-pose milliseconds over the poses of cdposes 200 7,
// in the view, anywhere and anywhere with the depth and normal, each pose timed alone after its
// frame's tree is built; the iteration time is that of one pass over all poses with both queries.
void BM_DefaultModelsPosePercentiles(benchmark::State& state) {
    static RefScene scene;
    static std::vector<RefPose> poses;
    static float view[16], projection[16];
    const bool first = poses.empty();
    if (!DefaultModelPoses(state, scene, poses, view, projection, 200, 7)) return;
    if (first) {
        for (const RefPose& p : poses) ComputeReferenceAnywhere(scene, p.frame, p.model);
    }
    auto ms = [](auto&& query) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(query());
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    // With the depth and normal too, as the program's exact answer asks; the poses with a
    // point inside, where that costs more, also apart.
    std::vector<double> inView, anywhere, withDepth, insideAnywhere, insideWithDepth;
    for (auto _ : state) {
        for (const RefPose& p : poses) {
            inView.push_back(
                ms([&] { return ComputeReference(scene, p.frame, p.model, view, projection); }));
            anywhere.push_back(
                ms([&] { return ComputeReferenceAnywhere(scene, p.frame, p.model); }));
            RefPenetration penetration;
            withDepth.push_back(ms([&] {
                return ComputeReferenceAnywhere(scene, p.frame, p.model, RefContactTolerance,
                                                &penetration);
            }));
            if (penetration.depth > 0.0f) {
                insideAnywhere.push_back(anywhere.back());
                insideWithDepth.push_back(withDepth.back());
            }
        }
    }
    auto percentile = [](std::vector<double> v, double q) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[std::min(v.size() - 1, static_cast<size_t>(q * v.size()))];
    };
    state.counters["view_median_ms"] = percentile(inView, 0.5);
    state.counters["view_p90_ms"] = percentile(inView, 0.9);
    state.counters["anywhere_median_ms"] = percentile(anywhere, 0.5);
    state.counters["anywhere_p90_ms"] = percentile(anywhere, 0.9);
    state.counters["view_over_anywhere"] = percentile(inView, 0.5) / percentile(anywhere, 0.5);
    state.counters["depth_median_ms"] = percentile(withDepth, 0.5);
    state.counters["depth_p90_ms"] = percentile(withDepth, 0.9);
    state.counters["depth_over_anywhere"] = percentile(withDepth, 0.5) / percentile(anywhere, 0.5);
    state.counters["inside_poses"] = static_cast<double>(insideWithDepth.size());
    state.counters["inside_depth_over_anywhere"] =
        percentile(insideWithDepth, 0.5) / std::max(percentile(insideAnywhere, 0.5), 1e-9);
    state.counters["poses"] = static_cast<double>(poses.size());
}
BENCHMARK(BM_DefaultModelsPosePercentiles)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
