// The elephant's distance volumes, one per animation frame, for the penetration pass: built on
// the CPU from the frame's vertices (ElephFramePositions, ElephFaces) the first time a test of
// that frame needs one, or ahead of time on worker threads (StartElephVolumes), and kept as
// R16F 3-D textures. Written only here; the textures are bound on ElephVolumeUnit.
#pragma once

#include <GL/glew.h>

// Samples along the longest side of a frame's volume: 64 give about 0.6% of the elephant's
// length between samples, a tenth of the tolerance at the default scale.
constexpr int ElephVolumeSide = 64;

struct ElephVolumeView {
    GLuint texture = 0;
    int size[3] = {0, 0, 0};
    float origin[3] = {0.0f, 0.0f, 0.0f};  // model space of sample (0, 0, 0)
    float spacing = 0.0f;                  // model units between samples
};

// The frame's volume, built (or waited for) now when it is not yet kept; false when the frame
// has no surface to measure (no faces, or a coordinate that is not finite).
bool ElephVolume(int frame, ElephVolumeView* view);
// Starts building every frame's volume on worker threads, so that no test waits for one: the
// program calls it once the models are loaded. Tests and tools build only the frames they use.
void StartElephVolumes();
// Forgets every volume: whatever changes the elephant's vertices in place calls it (after
// updating ElephFramePositions).
void ForgetElephVolumes();
// Bytes the kept volumes take on the GPU.
long long ElephVolumeBytes();
