// The elephant as an implicit solid: smooth-blended parts (negative inside), each attached to
// one bone of a small skeleton that the gallop animation turns about its pivots.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "model_detail.h"

enum ElephantPartKind { kPartEllipsoid, kPartRoundCone, kPartRoundCylinder };

struct ElephantPart {
    ElephantPartKind kind;
    glm::dvec3 a, b;   // centre (ellipsoid) or the two ends of the axis
    double ra, rb;     // radii at a and b (round cone), radius and edge rounding (cylinder)
    glm::dvec3 radii;  // ellipsoid semi-axes along the columns of `axes`
    glm::dmat3 axes;   // ellipsoid orientation: columns are its local x, y, z in model space
    double blend;      // smooth-union width with everything added before this part
    int bone;
};

enum ElephantBoneId {
    kBoneRoot,
    kBoneHead,
    kBoneTrunk1,
    kBoneTrunk2,
    kBoneTrunk3,
    kBoneEarLeft,
    kBoneEarRight,
    kBoneTail1,
    kBoneTail2,
    kBoneLegUpper,  // four legs follow, upper and lower per leg: 9 + 2 * leg (+ 1 for lower)
    kBoneCount = kBoneLegUpper + 8,
};

// Legs in the order front left, front right, hind left, hind right (+x is the elephant's left).
inline int LegUpperBone(int leg) {
    return kBoneLegUpper + 2 * leg;
}
inline int LegLowerBone(int leg) {
    return kBoneLegUpper + 2 * leg + 1;
}

struct ElephantBone {
    int parent;  // -1 for the root
    glm::dvec3 pivot;
};

struct ElephantShape {
    std::vector<ElephantPart> parts;
    ElephantBone bones[kBoneCount];
};

ElephantShape MakeElephantShape(ModelDetail detail);

double PartDistance(const ElephantPart& part, const glm::dvec3& p);

// Field of the whole solid: below zero inside, zero on the skin.
double ShapeField(const ElephantShape& shape, const glm::dvec3& p);
