// Poses of the elephant for checking collision answers, one a line in text files: the
// animation frame (1 to 48), the 16 floats of the model matrix column-major, then optionally
// the 16 floats of the view matrix (without them, the program's start view). A '#' ends the
// numbers: what follows it on the line is a note (cdwalk writes its answers there).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reference/reference.h"

struct RefPose {
    int frame = 1;
    float model[16] = {};
    bool hasView = false;
    float view[16] = {};
};

// Scale of every generated pose, as in the program's start pose.
constexpr float RefPoseScale = 2.0f;
// Near poses end with a clearance in [-RefNearBand, RefNearBand].
constexpr float RefNearBand = 0.5f;

// One pose from a line of 17 or 33 numbers before any '#': a frame that is an integer in 1 to 48, then finite
// floats. False for anything else, with the reason in *problem when given.
bool ParseRefPose(const std::string& line, RefPose& pose, std::string* problem = nullptr);
// The line of a pose (no line end), exact: floats are written with 9 significant digits.
std::string FormatRefPose(const RefPose& pose);
// All poses of a file; empty lines and lines starting with '#' are skipped. False, with the
// line number and the reason on standard error, when the file is unreadable or a line is
// malformed.
bool ReadRefPoses(const std::string& path, std::vector<RefPose>& poses);

// Model matrix translate(t) * rotate(yaw degrees about world y) * scale(RefPoseScale).
void RefPoseMatrix(const float translation[3], float yawDegrees, float model[16]);

// True when the placed frame's model-space box lies wholly inside the view frustum.
bool RefPoseInFrustum(const RefScene& scene, int frame, const float model[16], const float view[16],
                      const float projection[16]);

// Where generated poses put the elephant: wholly in the view frustum, or partly or wholly
// outside it (for the question "anywhere", whose answer must not depend on the view).
enum class RefPoseRegion { kInView, kOutOfView };

// count poses seen through view and projection, the same for the same seed: random frame, yaw
// and place inside the house's bounds, the elephant where region asks. Odd-numbered poses
// (1, 3, ...) are near a house surface: walked from a free pose along a random direction until
// the clearance reaches a random target in the near band (out of view, the clearance of
// ComputeReferenceAnywhere). False, with fewer poses, when no such pose was found in a bounded
// number of attempts.
bool GenerateRefPoses(RefScene& scene, const float view[16], const float projection[16], int count,
                      uint32_t seed, std::vector<RefPose>& poses,
                      RefPoseRegion region = RefPoseRegion::kInView);
