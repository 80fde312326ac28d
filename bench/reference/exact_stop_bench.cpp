// How long closing the program waits for the exact worker: StopExactWorker at a few moments
// after the worker has its scene (the default models in models/), several runs each, and the
// time one frame's tree takes to build alone. Prints milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

#include "app/exact_worker.h"
#include "reference/reference.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    RefScene models;
    if (!LoadRefModels("models/", models)) {
        std::fprintf(stderr, "exact_stop_bench: no models in models/\n");
        return 1;
    }
    for (const int afterMs : {10, 100, 300, 1000}) {
        std::printf("stop %4d ms after start:", afterMs);
        for (int run = 0; run < runs; ++run) {
            // A fresh scene over the same models each run, so that no tree is built yet.
            const RefScene fresh = MakeRefScene(models.models);
            std::promise<void> loaded;
            std::future<void> ready = loaded.get_future();
            StartExactWorker([&fresh, &loaded](RefScene& scene) {
                scene = fresh;
                loaded.set_value();
                return true;
            });
            ready.wait();
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
            const auto start = Clock::now();
            StopExactWorker();
            std::printf(" %6.1f", Ms(Clock::now() - start));
        }
        std::printf("\n");
    }
    std::printf("one tree alone (frames 1-%d):", runs);
    const RefScene fresh = MakeRefScene(models.models);
    for (int frame = 1; frame <= runs; ++frame) {
        const auto start = Clock::now();
        RefBuildFrameTree(fresh, frame);
        std::printf(" %6.1f", Ms(Clock::now() - start));
    }
    std::printf("\n");
    const RefScene all = MakeRefScene(models.models);
    const auto start = Clock::now();
    for (int frame = 1; frame <= RefFrameCount; ++frame) RefBuildFrameTree(all, frame);
    std::printf("all %d trees on one thread: %.0f ms\n", RefFrameCount, Ms(Clock::now() - start));
    return 0;
}
