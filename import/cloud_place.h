// Where an imported point cloud goes in the world: one uniform scale and a translation that
// bring it into the box of the default house (x -170 ... -126, height -19.95 ... -8, depth
// 104 ... 152), its lowest dense layer of points (the floor of a scanned room, the ground of a
// street) at the bottom, and a spot where the elephant's fixed start pose stands free, on that
// floor and in the start view, as near the box's middle as the cloud allows.
#pragma once

#include <cstddef>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "cloud_points.h"
#include "up_axis.h"

constexpr float kWorldMinX = -170.0f, kWorldMaxX = -126.0f;
constexpr float kWorldFloorY = -19.95f, kWorldTopY = -8.0f;
constexpr float kWorldMinZ = 104.0f, kWorldMaxZ = 152.0f;

struct CloudOptions {
    UpAxis up{2, false};   // the file's up axis: z, as scans and the house file have it
    bool upGiven = false;  // up is the user's (--cloud-up), not the default
    double scale = 0;      // world units per file unit; 0 fits the cloud into the box
    bool floorGiven = false;
    double floor = 0;  // with floorGiven: the height (along the up axis) of the floor
};

struct CloudPlacement {
    glm::mat3 turn{1.0f};  // file axes to y up
    double scale = 1;
    glm::dvec3 translation{0};       // world = scale * turn * file + translation
    double floor = 0;                // file height that became the world floor
    bool floorFound = false;         // a dense layer was found (or the floor was given)
    size_t floorPoints = 0;          // points of that layer
    glm::dvec2 moved{0};             // x, z move from the centred placement that frees the start
    bool startFree = false;          // no point in the way of the elephant at the start pose
    bool startBeside = false;        // free only beside the cloud, not on its floor
    glm::vec3 boxMin{0}, boxMax{0};  // world box of the placed points
};

// The world box of the elephant's first frame at its fixed start pose.
struct StartSpace {
    glm::vec3 boxMin, boxMax;
};

// Leaves out the points that lie far from all others (further from the box of the cloud's
// bulk, all but 1% of the points at each end of each axis, than that box is large): a stray
// point at 1e38 would otherwise shrink the whole house to nothing in the box's fit. Clouds of
// 100 points or fewer are kept whole. Returns how many were left out.
size_t LeaveOutFarPoints(ImportedCloud* cloud);

// False with the option (or the fitted scale) and the reason in *error when the placement
// cannot be used: a given floor above all points or far below them, or a scale that takes the
// cloud beyond 1e5 world units from the origin (floats there are coarser than the collision
// test) or shrinks it under one splat.
bool PlaceCloud(const ImportedCloud& cloud, const CloudOptions& options, const StartSpace& elephant,
                CloudPlacement* placement, std::string* error);

// World positions (y up) of the cloud's points under the placement.
std::vector<float> PlacedPoints(const ImportedCloud& cloud, const CloudPlacement& placement);
