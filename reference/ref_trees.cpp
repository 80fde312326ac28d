/*
 * Makes the reference scene and builds its frame shapes on demand, keeping them in a store that
 * threads share. A request maps the frame number to a stored frame, waits out a build of it under
 * way, and returns the kept shape or claims the build. The triangle soup is made once in the same
 * way and reused by the frames. One mutex guards the store's slots and flags, while the long
 * builds run outside it.
 */
#include "reference/ref_trees.h"

#include "reference/ref_shape.h"

RefScene MakeRefScene(ModelSet models) {
    RefScene scene;
    scene.models = std::move(models);
    scene.trees = std::make_shared<RefTreeStore>();
    const size_t frames = scene.models.elephFrames ? scene.models.elephFrames->size() : 0;
    scene.trees->shapes.resize(frames);
    scene.trees->building.assign(frames, false);
    return scene;
}

RefScene MakeRefScene(std::vector<float> housePoints, std::vector<std::vector<float>> frames,
                      std::vector<int32_t> triangles) {
    return MakeRefScene(
        MakeModelSet(std::move(housePoints), std::move(frames), std::move(triangles)));
}

// Replaces the house points and their grid together, so the two stay matched. Elephant frames,
// faces and built shapes are left as they are.
void RefSetHousePoints(RefScene& scene, std::vector<float> housePoints) {
    const ModelSet other = MakeModelSet(std::move(housePoints), {}, {});
    scene.models.housePoints = other.housePoints;
    scene.models.houseGrid = other.houseGrid;
}

template <typename T>
static const T& OrEmpty(const std::shared_ptr<const T>& p) {
    // Static, so the reference returned for a null pointer outlives the call.
    static const T empty;
    return p ? *p : empty;
}

const std::vector<float>& RefHousePoints(const RefScene& scene) {
    return OrEmpty(scene.models.housePoints);
}

const std::vector<std::vector<float>>& RefFrames(const RefScene& scene) {
    return OrEmpty(scene.models.elephFrames);
}

const std::vector<int32_t>& RefTriangles(const RefScene& scene) {
    return OrEmpty(scene.models.elephFaces);
}

// Maps a frame number to the one that is stored. With a single still frame, 1 to 48 all give 1,
// while 49 stays 49 and is then out of range for the store.
int RefStoredFrame(const RefScene& scene, int frame) {
    constexpr int programFrames = 48;
    const bool still = scene.models.elephStatic && RefFrames(scene).size() == 1;
    return still && frame >= 1 && frame <= programFrames ? 1 : frame;
}

std::shared_ptr<const RefShapeSoup> RefSceneSoup(const RefScene& scene,
                                                 const std::atomic<bool>* stop) {
    RefTreeStore* store = scene.trees.get();
    if (store == nullptr || RefFrames(scene).empty()) return nullptr;
    {
        std::unique_lock<std::mutex> hold(store->lock);
        store->built.wait(hold, [&] { return !store->makingSoup; });
        if (store->soup) return store->soup;
        if (stop != nullptr && *stop) return nullptr;
        // Claims the work before the lock is released, so later callers wait instead of making a
        // second soup.
        store->makingSoup = true;
    }
    const std::vector<int32_t>& t = RefTriangles(scene);
    std::shared_ptr<const RefShapeSoup> soup =
        MakeRefShapeSoup(static_cast<int>(RefFrames(scene)[0].size() / 3), t.data(),
                         static_cast<int>(t.size() / 3), stop);
    {
        std::lock_guard<std::mutex> hold(store->lock);
        // After a stop this stores null and clears the flag, so the next caller starts afresh.
        store->soup = soup;
        store->makingSoup = false;
    }
    store->built.notify_all();
    return soup;
}

std::shared_ptr<const RefFrameShape> RefFrameTree(const RefScene& scene, int frame,
                                                  const std::atomic<bool>* stop) {
    RefTreeStore* store = scene.trees.get();
    frame = RefStoredFrame(scene, frame);
    if (store == nullptr || frame < 1 || frame > static_cast<int>(store->shapes.size())) {
        return nullptr;
    }
    const size_t f = static_cast<size_t>(frame - 1);
    {
        std::unique_lock<std::mutex> hold(store->lock);
        // A build given up by another thread leaves the frame to whoever asks next.
        store->built.wait(hold, [&] { return !store->building[f]; });
        // Looked at before the stop, so a finished shape is returned even to a caller that has
        // been told to stop.
        if (store->shapes[f]) return store->shapes[f];
        if (stop != nullptr && *stop) return nullptr;
        store->building[f] = true;
    }
    const std::vector<float>& v = RefFrames(scene)[f];
    const std::vector<int32_t>& t = RefTriangles(scene);
    // Every frame has the faces of the first; one of another vertex count (which the program
    // refuses) gets a soup of its own.
    const int vertexCount = static_cast<int>(v.size() / 3);
    // Must be called without the store's lock held, since RefSceneSoup takes the same mutex. Null
    // here means stopped, and the shape then stays null too.
    const std::shared_ptr<const RefShapeSoup> soup = RefSceneSoup(scene, stop);
    std::shared_ptr<const RefFrameShape> shape;
    if (soup && soup->vertexCount == vertexCount) {
        shape = BuildRefFrameShape(v.data(), *soup, stop);
    } else if (soup) {
        shape = BuildRefFrameShape(v.data(), vertexCount, t.data(), static_cast<int>(t.size() / 3),
                                   stop);
    }
    {
        std::lock_guard<std::mutex> hold(store->lock);
        store->shapes[f] = shape;
        store->building[f] = false;
    }
    // Wakes all, because waiters for other frames and for the soup share this condition variable,
    // and a single wake-up could go to one that still has to wait.
    store->built.notify_all();
    return shape;
}

bool RefBuildFrameTree(const RefScene& scene, int frame, const std::atomic<bool>* stop) {
    return RefFrameTree(scene, frame, stop) != nullptr;
}

// Takes the lock only to read the slot and never waits for a build. A build that was given up
// counts as neither ready nor started.
static bool FrameState(const RefScene& scene, int frame, bool orBuilding) {
    RefTreeStore* store = scene.trees.get();
    frame = RefStoredFrame(scene, frame);
    if (store == nullptr || frame < 1 || frame > static_cast<int>(store->shapes.size())) {
        return false;
    }
    const size_t f = static_cast<size_t>(frame - 1);
    std::lock_guard<std::mutex> hold(store->lock);
    return store->shapes[f] != nullptr || (orBuilding && store->building[f]);
}

bool RefFrameTreeReady(const RefScene& scene, int frame) {
    return FrameState(scene, frame, false);
}

bool RefFrameTreeStarted(const RefScene& scene, int frame) {
    return FrameState(scene, frame, true);
}
