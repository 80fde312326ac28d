// The exact-answer worker on the small models, without GL: a burst of requests is answered
// once, for its last pose; an answer computed for a pose that was moved on from is never
// published; stopping it, or the process's exit, with a request in flight ends cleanly; every
// frame's tree is built without being asked, and a stop gives up the builds still to come,
// and the frames' shared soup while it is being oriented.
#include "app/exact_worker.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "reference/poses.h"
#include "reference/ref_shape.h"
#include "reference/ref_trees.h"
#include "reference/reference.h"

namespace {

constexpr float FloorY = -19.95f;
constexpr float SoleDrop = 1.6f;

// The elephant over the nave floor, soles `sink` below it (negative: above).
std::vector<float> PoseMatrix(float sink) {
    std::vector<float> m(16);
    const float t[3] = {-148.0f, FloorY + SoleDrop - sink, 125.0f};
    RefPoseMatrix(t, 90.0f, m.data());
    return m;
}

bool LoadSmallModels(RefScene& scene) {
    return LoadRefModels("models/", scene);
}

ExactAnswer WaitForAnswer() {
    ExactAnswer answer;
    while (!TakeExactAnswer(&answer)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return answer;
}

TEST(ExactWorker, BurstIsAnsweredOnceForItsLastPose) {
    // The scene is held back until the whole burst has been asked, so every request but the
    // last is replaced before the worker can take it.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    StartExactWorker([released](RefScene& scene) {
        released.wait();
        return LoadSmallModels(scene);
    });
    constexpr int Burst = 12;
    for (int i = 1; i <= Burst; ++i) {
        RequestExactAnswer(i, 1, PoseMatrix(0.5f - 0.1f * i).data());
    }
    release.set_value();
    const ExactAnswer answer = WaitForAnswer();
    StopExactWorker();

    RefScene scene;
    ASSERT_TRUE(LoadSmallModels(scene));
    const RefAnswer last =
        ComputeReferenceAnywhere(scene, 1, PoseMatrix(0.5f - 0.1f * Burst).data());
    const RefAnswer first = ComputeReferenceAnywhere(scene, 1, PoseMatrix(0.4f).data());
    EXPECT_EQ(answer.poseId, static_cast<uint64_t>(Burst));
    EXPECT_EQ(ExactComputations(), 1);
    ASSERT_TRUE(answer.valid);
    EXPECT_EQ(answer.collide, last.collide);
    EXPECT_FLOAT_EQ(answer.clearance, last.clearance);
    // The poses differ enough that an answer of another one would show.
    EXPECT_NE(first.collide, last.collide);
}

TEST(ExactWorker, AnswerOfAPoseMovedOnFromIsDropped) {
    // While pose 1 is computed the user moves on to pose 2; pose 2's answer is held back
    // until the test has looked for pose 1's.
    const std::vector<float> second = PoseMatrix(-0.7f);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    StartExactWorker(LoadSmallModels, [&second, released](uint64_t poseId) {
        if (poseId == 1) RequestExactAnswer(2, 1, second.data());
        if (poseId == 2) released.wait();
    });
    RequestExactAnswer(1, 1, PoseMatrix(0.3f).data());
    while (ExactComputations() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ExactAnswer early;
    const bool earlyTaken = TakeExactAnswer(&early);
    release.set_value();
    const ExactAnswer answer = WaitForAnswer();
    StopExactWorker();
    EXPECT_FALSE(earlyTaken) << "answer of pose " << early.poseId;
    EXPECT_EQ(answer.poseId, 2u);
    EXPECT_EQ(ExactComputations(), 2);
    EXPECT_FALSE(answer.collide);
}

TEST(ExactWorker, StopsWithARequestInFlightAndStartsAgain) {
    StartExactWorker(LoadSmallModels);
    RequestExactAnswer(1, 1, PoseMatrix(0.3f).data());
    StopExactWorker();
    ExactAnswer stale;
    TakeExactAnswer(&stale);  // whatever came before the stop is gone with the next start
    StartExactWorker(LoadSmallModels);
    RequestExactAnswer(7, 1, PoseMatrix(0.3f).data());
    const ExactAnswer answer = WaitForAnswer();
    StopExactWorker();
    EXPECT_EQ(answer.poseId, 7u);
    EXPECT_TRUE(answer.collide);
    // The answer carries the pose's depth and normal: the soles sunk 0.3 into the floor.
    RefScene scene;
    ASSERT_TRUE(LoadSmallModels(scene));
    RefPenetration penetration;
    ComputeReferenceAnywhere(scene, 1, PoseMatrix(0.3f).data(), RefContactTolerance, &penetration);
    EXPECT_GT(answer.depth, 0.1f);
    EXPECT_EQ(answer.depth, penetration.depth);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(answer.normal[a], penetration.normal[a]) << a;
}

// Polls until ready() holds; false when it never did within a bound far beyond any build,
// so that a missing builder fails here rather than hanging the suite.
template <typename Ready>
bool Eventually(Ready ready) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

int TreesReady(const RefScene& scene) {
    int ready = 0;
    for (int f = 1; f <= RefFrameCount; ++f) ready += RefFrameTreeReady(scene, f) ? 1 : 0;
    return ready;
}

// The worker's scene is a copy of this one, so the trees it builds show here.
ExactSceneLoader Sharing(const RefScene& shared) {
    return [shared](RefScene& scene) {
        scene = shared;
        return true;
    };
}

TEST(ExactWorker, BuildsEveryFramesTreeWithoutBeingAsked) {
    RefScene shared;
    ASSERT_TRUE(LoadSmallModels(shared));
    StartExactWorker(Sharing(shared));
    const bool all = Eventually([&shared] { return TreesReady(shared) == RefFrameCount; });
    StopExactWorker();
    EXPECT_TRUE(all) << TreesReady(shared) << " of " << RefFrameCount << " trees built";
    EXPECT_EQ(ExactComputations(), 0);  // no answer was asked for
}

// 48 frames of a sphere of 80,000 triangles: a tenth of a second or more per tree, so that
// the builder has most frames left when the stop comes.
RefScene BigSphereFrames() {
    constexpr int Rings = 200, Segments = 200;
    std::vector<float> vertices;
    std::vector<int32_t> triangles;
    for (int r = 0; r <= Rings; ++r) {
        const double theta = M_PI * r / Rings;
        for (int s = 0; s < Segments; ++s) {
            const double phi = 2 * M_PI * s / Segments;
            vertices.insert(vertices.end(), {static_cast<float>(std::sin(theta) * std::cos(phi)),
                                             static_cast<float>(std::cos(theta)),
                                             static_cast<float>(std::sin(theta) * std::sin(phi))});
        }
    }
    for (int r = 0; r < Rings; ++r) {
        for (int s = 0; s < Segments; ++s) {
            const int a = r * Segments + s, b = r * Segments + (s + 1) % Segments;
            triangles.insert(triangles.end(), {a, a + Segments, b, b, a + Segments, b + Segments});
        }
    }
    return MakeRefScene({2.5f, 0, 0}, std::vector<std::vector<float>>(RefFrameCount, vertices),
                        triangles);
}

TEST(ExactWorker, StopGivesUpTheTreesStillToBuild) {
    const RefScene shared = BigSphereFrames();
    StartExactWorker(Sharing(shared));
    const bool started = Eventually([&shared] { return TreesReady(shared) > 0; });
    StopExactWorker();
    const int built = TreesReady(shared);
    EXPECT_TRUE(started);
    EXPECT_LT(built, RefFrameCount / 2) << "the stop waited for the builder's work";
    // A build given up leaves nothing half made: the frame is built whole when asked again.
    int missing = 1;
    while (missing <= RefFrameCount && RefFrameTreeReady(shared, missing)) ++missing;
    ASSERT_LE(missing, RefFrameCount);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const RefAnswer answer = ComputeReferenceAnywhere(shared, missing, identity);
    EXPECT_TRUE(answer.valid);
    EXPECT_NEAR(answer.clearance, 1.5f, 1e-3f);
}

// The builders orient the frames' shared soup once per scene (the step that took most of a
// tree's build), and a stop abandons that step part way instead of waiting for it: the stop
// of a closing window then waits only for a tree build's shorter steps.
TEST(ExactWorker, FramesShareOneSoupThatAStopAbandons) {
    const RefScene shared = BigSphereFrames();
    const std::atomic<bool> stopped(true);
    EXPECT_EQ(RefSceneSoup(shared, &stopped), nullptr) << "a stop set first abandons the soup";
    const std::shared_ptr<const RefShapeSoup> soup = RefSceneSoup(shared);
    ASSERT_NE(soup, nullptr);
    EXPECT_EQ(RefSceneSoup(shared), soup) << "one soup for every frame of the scene";
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int frame : {1, RefFrameCount}) {
        const RefAnswer answer = ComputeReferenceAnywhere(shared, frame, identity);
        EXPECT_TRUE(answer.valid);
        EXPECT_NEAR(answer.clearance, 1.5f, 1e-3f) << "frame " << frame;
    }
}

TEST(ExactWorker, ProcessExitsCleanlyWithARequestInFlight) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // exit() while the worker loads or computes: a thread left running would abort.
        StartExactWorker(LoadSmallModels);
        RequestExactAnswer(1, 1, PoseMatrix(0.3f).data());
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

}  // namespace
