// The frames' trees of a scene, shared by every copy of it and by every thread that asks:
// each frame is built by one thread at a time, the others wait for it.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "reference/reference.h"

struct RefFrameShape;
struct RefShapeSoup;

struct RefTreeStore {
    std::mutex lock;
    std::condition_variable built;  // notified when a build ends, done or given up
    // Per frame, guarded by lock: the shape once built (null before), and whether a thread is
    // building it now.
    std::vector<std::shared_ptr<const RefFrameShape>> shapes;
    std::vector<bool> building;
    // The frames' soup, the same for every frame (made once, by the first build that needs
    // it), and whether a thread is making it now; guarded by lock.
    std::shared_ptr<const RefShapeSoup> soup;
    bool makingSoup = false;
};

// The scene's soup, made when missing (waiting for another thread's); null when the scene has
// no frame or the making gave up because *stop turned true.
std::shared_ptr<const RefShapeSoup> RefSceneSoup(const RefScene& scene,
                                                 const std::atomic<bool>* stop = nullptr);

// The frame's shape, built when missing (waiting for another thread's build); null when the
// scene has no such frame or the build gave up because *stop turned true.
std::shared_ptr<const RefFrameShape> RefFrameTree(const RefScene& scene, int frame,
                                                  const std::atomic<bool>* stop = nullptr);
