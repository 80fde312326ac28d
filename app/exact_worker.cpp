#include "app/exact_worker.h"

bool ExactAnswerOn = LAYERCD_EXACT != 0;
float ExactTolerance = 0.05f;

#if LAYERCD_EXACT

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "model/model_set.h"
#include "reference/reference.h"

static_assert(RefContactTolerance == 0.05f, "ExactTolerance starts at the reference's default");

namespace {

struct Request {
    uint64_t poseId = 0;
    int frame = 1;
    float model[16] = {};
    float tolerance = RefContactTolerance;
};

std::mutex Lock;
std::condition_variable Wake;
std::thread Worker;
bool Running = false;
bool Stopping = false;
bool HasPending = false;
Request Pending;
uint64_t NewestPose = 0;  // the pose of the newest request
int NewestFrame = 1;      // and its frame, where the tree builder goes on from
bool HasPublished = false;
ExactAnswer Published;
std::atomic<int> Computations{0};
// Set by StopExactWorker before it joins: read between the steps of every tree build.
std::atomic<bool> StopNow{false};

// Builds the frames' trees, the frames after the newest request's first (a walk goes on frame
// by frame), until every frame is built or being built, or the worker stops. Several builders
// share the frames: each takes one that nobody has started.
void BuildTrees(const RefScene& scene) {
    const int frames = static_cast<int>(RefFrames(scene).size());
    for (;;) {
        int from = 1;
        {
            std::lock_guard<std::mutex> hold(Lock);
            from = NewestFrame;
        }
        int next = 0;
        for (int k = 0; k < frames && next == 0; ++k) {
            const int f = (from + k) % frames + 1;
            if (!RefFrameTreeStarted(scene, f)) next = f;
        }
        if (next == 0 || StopNow) return;
        RefBuildFrameTree(scene, next, &StopNow);
    }
}

// Builders beside the worker: the cores the machine can spare, up to four (48 trees of the
// default elephant take about 12 s of one core); one on a machine of three cores or fewer.
int BuilderCount() {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::max(1, std::min(4, cores - 2));
}

void RunWorker(ExactSceneLoader loader, ExactComputedHook computed) {
    // The scene is shared with the tree builder only: the key handlers never touch it or wait
    // for it, and its models are read, never written.
    RefScene scene;
    const bool loaded = loader ? loader(scene) : (scene = MakeRefScene(ProgramModelSet()), true);
    std::vector<std::thread> builders;
    for (int i = 0; loaded && !StopNow && i < BuilderCount(); ++i)
        builders.emplace_back(BuildTrees, std::cref(scene));
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> hold(Lock);
            Wake.wait(hold, [] { return Stopping || HasPending; });
            if (Stopping) break;
            request = Pending;
            HasPending = false;
        }
        const auto start = std::chrono::steady_clock::now();
        ExactAnswer answer;
        answer.poseId = request.poseId;
        // The frame's tree, unless the builder has it already (or is at it: then waited for);
        // a stop gives up the build, and the answer with it.
        if (loaded && !RefBuildFrameTree(scene, request.frame, &StopNow) && StopNow) break;
        if (loaded) {
            RefPenetration penetration;
            const RefAnswer ref = ComputeReferenceAnywhere(scene, request.frame, request.model,
                                                           request.tolerance, &penetration);
            answer.valid = ref.valid;
            answer.depth = penetration.depth;
            for (int a = 0; a < 3; ++a) answer.normal[a] = penetration.normal[a];
            answer.collide = ref.collide;
            answer.far = ref.clearance == RefFarClearance;
            answer.clearance = answer.far ? RefExactMargin : ref.clearance;
        }
        answer.ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        ++Computations;
        if (computed) computed(request.poseId);
        std::lock_guard<std::mutex> hold(Lock);
        // A pose moved on from while this one was computed is no longer shown anywhere.
        if (request.poseId != NewestPose) continue;
        Published = answer;
        HasPublished = true;
    }
    for (std::thread& builder : builders) builder.join();
}

}  // namespace

void StartExactWorker(ExactSceneLoader loader, ExactComputedHook computed) {
    static bool exitRegistered = false;
    std::lock_guard<std::mutex> hold(Lock);
    if (Running) return;
    Running = true;
    Stopping = false;
    HasPending = false;
    HasPublished = false;
    NewestPose = 0;
    NewestFrame = 1;
    Computations = 0;
    StopNow = false;
    // Closing the window ends the process through exit(): the worker must be joined before
    // the statics it uses go away.
    if (!exitRegistered) {
        std::atexit(StopExactWorker);
        exitRegistered = true;
    }
    Worker = std::thread(RunWorker, std::move(loader), std::move(computed));
}

void RequestExactAnswer(uint64_t poseId, int frame, const float modelMatrix[16]) {
    {
        std::lock_guard<std::mutex> hold(Lock);
        if (!Running) return;
        Pending.poseId = poseId;
        Pending.frame = frame;
        for (int i = 0; i < 16; ++i) Pending.model[i] = modelMatrix[i];
        Pending.tolerance = ExactTolerance;
        HasPending = true;
        NewestPose = poseId;
        NewestFrame = frame;
        // An answer of an older pose that nobody took yet is stale from now on.
        HasPublished = false;
    }
    Wake.notify_one();
}

bool TakeExactAnswer(ExactAnswer* answer) {
    std::lock_guard<std::mutex> hold(Lock);
    if (!HasPublished) return false;
    *answer = Published;
    HasPublished = false;
    return true;
}

void StopExactWorker() {
    {
        std::lock_guard<std::mutex> hold(Lock);
        if (!Running) return;
        Stopping = true;
        HasPending = false;
        StopNow = true;
    }
    Wake.notify_one();
    if (Worker.joinable()) Worker.join();
    std::lock_guard<std::mutex> hold(Lock);
    Running = false;
}

int ExactComputations() {
    return Computations;
}

#else

void StartExactWorker(ExactSceneLoader, ExactComputedHook) {}
void RequestExactAnswer(uint64_t, int, const float*) {}
bool TakeExactAnswer(ExactAnswer*) {
    return false;
}
void StopExactWorker() {}
int ExactComputations() {
    return 0;
}

#endif
