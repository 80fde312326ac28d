#include "cd/eleph_volumes.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "model/distance_volume.h"
#include "model/model_state.h"
#include "model/models.h"
#include "render/render_state.h"

namespace {

// What the builders share: their own copy of the meshes (so that a worker never reads the
// program's arrays while the main thread changes or frees them) and each frame's volume.
// `state` 0: not started, 1: being built, 2: built (volume valid or empty). Guarded by `lock`.
struct VolumeJobs {
    std::vector<std::vector<float>> positions;
    std::vector<int32_t> faces;
    float margin = 0.0f;
    std::atomic<bool> stop{false};  // the program is ending: workers take no further frame
    std::mutex lock;
    std::condition_variable built;
    int state[48] = {};
    DistanceVolume volume[48];
};

struct VolumeTextures {
    std::shared_ptr<VolumeJobs> jobs;  // the meshes the textures below come from
    GLuint texture[48] = {};
    ElephVolumeView view[48];
    bool uploaded[48] = {};
    std::vector<std::thread> workers;
    ~VolumeTextures() {
        if (jobs) jobs->stop = true;
        for (std::thread& worker : workers) worker.join();
    }
};

VolumeTextures& Volumes() {
    static VolumeTextures volumes;
    return volumes;
}

// Builds the frame's volume unless another thread has claimed it; true when this call built it.
bool BuildIfUnclaimed(VolumeJobs& jobs, int index) {
    {
        std::lock_guard<std::mutex> hold(jobs.lock);
        if (jobs.state[index] != 0) return false;
        jobs.state[index] = 1;
    }
    DistanceVolume volume;
    const std::vector<float>& positions = jobs.positions[index];
    if (!positions.empty()) {
        BuildDistanceVolume(positions.data(), static_cast<int>(positions.size() / 3),
                            jobs.faces.data(), static_cast<int>(jobs.faces.size() / 3), jobs.margin,
                            ElephVolumeSide, &volume);
    }
    {
        std::lock_guard<std::mutex> hold(jobs.lock);
        jobs.volume[index] = std::move(volume);
        jobs.state[index] = 2;
    }
    jobs.built.notify_all();
    return true;
}

// The jobs for the meshes the program holds now, made on first use after every forget.
VolumeJobs& CurrentJobs() {
    VolumeTextures& volumes = Volumes();
    if (!volumes.jobs) {
        auto jobs = std::make_shared<VolumeJobs>();
        jobs->positions = ElephFramePositions;
        // A static elephant keeps frame 1 alone, which stands for every frame.
        jobs->positions.resize(48, ElephStatic && !ElephFramePositions.empty()
                                       ? ElephFramePositions[0]
                                       : std::vector<float>());
        jobs->faces = ElephFaces;
        // Far enough around the mesh for every house point the tests measure (the collision
        // margin in model units at the start scale is well below a tenth of the mesh).
        float longest = 0.0f;
        for (int f = 0; f < 48; ++f) {
            for (int a = 0; a < 3; ++a) {
                longest = std::max(longest, ElephFrameBoundsMax[f][a] - ElephFrameBoundsMin[f][a]);
            }
        }
        jobs->margin = 0.1f * longest;
        volumes.jobs = jobs;
    }
    return *volumes.jobs;
}

}  // namespace

bool ElephVolume(int frame, ElephVolumeView* view) {
    if (frame < 1 || frame > 48) return false;
    VolumeTextures& volumes = Volumes();
    // A static elephant's frames are all frame 1: one volume serves them.
    const int index = ElephStatic ? 0 : frame - 1;
    if (!volumes.uploaded[index]) {
        VolumeJobs& jobs = CurrentJobs();
        BuildIfUnclaimed(jobs, index);
        std::unique_lock<std::mutex> hold(jobs.lock);
        jobs.built.wait(hold, [&] { return jobs.state[index] == 2; });
        const DistanceVolume& volume = jobs.volume[index];
        ElephVolumeView made;
        if (!volume.distance.empty()) {
            if (volumes.texture[index] == 0) glGenTextures(1, &volumes.texture[index]);
            glActiveTexture(GL_TEXTURE0 + ElephVolumeUnit);
            glBindTexture(GL_TEXTURE_3D, volumes.texture[index]);
            glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            // Half floats filter on every GL this runs on (32-bit floats need an extension on ES).
            glTexImage3D(GL_TEXTURE_3D, 0, GL_R16F, volume.size[0], volume.size[1], volume.size[2],
                         0, GL_RED, GL_FLOAT, volume.distance.data());
            glActiveTexture(GL_TEXTURE0);
            made.texture = volumes.texture[index];
            std::copy(volume.size, volume.size + 3, made.size);
            std::copy(volume.origin, volume.origin + 3, made.origin);
            made.spacing = volume.spacing;
        }
        volumes.view[index] = made;
        volumes.uploaded[index] = true;
    }
    *view = volumes.view[index];
    return view->texture != 0;
}

void StartElephVolumes() {
    VolumeTextures& volumes = Volumes();
    if (!volumes.workers.empty()) return;
    std::shared_ptr<VolumeJobs> jobs = (CurrentJobs(), volumes.jobs);
    // One core stays with the program's own frames.
    const unsigned count = std::max(1u, std::min(8u, std::thread::hardware_concurrency() - 1));
    for (unsigned w = 0; w < count; ++w) {
        volumes.workers.emplace_back([jobs] {
            for (int index = 0; index < 48 && !jobs->stop; ++index) BuildIfUnclaimed(*jobs, index);
        });
    }
}

void ForgetElephVolumes() {
    VolumeTextures& volumes = Volumes();
    // Running workers finish the frame in hand on their own copy, which is dropped with them.
    if (volumes.jobs) volumes.jobs->stop = true;
    for (std::thread& worker : volumes.workers) worker.detach();
    volumes.workers.clear();
    volumes.jobs.reset();
    std::fill(volumes.uploaded, volumes.uploaded + 48, false);
    for (ElephVolumeView& view : volumes.view) view = ElephVolumeView();
}

long long ElephVolumeBytes() {
    const VolumeTextures& volumes = Volumes();
    long long bytes = 0;
    for (const ElephVolumeView& view : volumes.view) {
        if (view.texture != 0) bytes += 2LL * view.size[0] * view.size[1] * view.size[2];
    }
    return bytes;
}
