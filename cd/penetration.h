// Penetration depth and contact normal of a collision test: one pass draws every near house
// point once and measures it against the tested frame's distance volume (cd/eleph_volumes.h);
// the blending sums the points' findings into a small target that the test reads back right
// after its checks, in the same wait.
#pragma once

#include <string>

struct CollisionPose;

struct Penetration {
    bool measured = false;  // the pass ran and some near point reached it
    // How deep the deepest near house point lies inside the elephant, in world units; negative
    // when none lies inside: then minus the clearance of the nearest.
    float depth = 0.0f;
    // The unit direction (world space) in which moving the elephant carries its surface past
    // the points inside fastest: their depth-weighted way out, summed. (0, 0, 0) with no point
    // inside, or where the ways out cancel.
    float normal[3] = {0.0f, 0.0f, 0.0f};
};

// Issues the pass for the pose (its frame's volume built first when need be). Returns the
// passes issued: 0 when the frame has no volume (no surface to measure).
int IssuePenetration(const CollisionPose& pose);
// Reads the pass's sums back. False, with the reason in *error, when the pass issued drew no
// point although near points were drawn: its silence must not read as "no depth".
bool ReadPenetration(Penetration* penetration, std::string* error);
