/*
 * Builds an elephant as an ordered list of simple solids plus a table of joint pivots, and
 * evaluates the signed field of the blended whole. MakeElephantShape fills both, with loops
 * producing the mirrored tusks, ears and legs. ShapeField then folds the parts in list order,
 * taking each distance from PartDistance and merging it with SmoothUnion. A blend acts on what was
 * merged earlier, so reordering the parts can change the skin.
 */
#include "elephant_shape.h"

#include <algorithm>
#include <cmath>

namespace {

using glm::dvec3;

double EllipsoidDistance(const ElephantPart& e, const dvec3& p) {
    // Bound of the distance to an ellipsoid: exact on the surface, smooth near it.
    dvec3 q = glm::transpose(e.axes) * (p - e.a);
    // k0 is 1 on the surface, and dividing by k1 brings the result back to length units. For a
    // sphere of radius 2 and a point 3 from its centre, k0 = 1.5 and k1 = 0.75, giving 1.5 * 0.5 /
    // 0.75 = 1.
    double k0 = glm::length(q / e.radii);
    double k1 = glm::length(q / (e.radii * e.radii));
    // k1 is zero at the centre, where the quotient would be 0 / 0; the nearest surface there is
    // the smallest semi-axis away.
    if (k1 == 0.0) return -std::min(e.radii.x, std::min(e.radii.y, e.radii.z));
    return k0 * (k0 - 1.0) / k1;
}

double RoundConeDistance(const dvec3& p, const dvec3& a, const dvec3& b, double r1, double r2) {
    // Exact distance to the hull of two spheres (a, r1) and (b, r2).
    dvec3 ba = b - a;
    double l2 = glm::dot(ba, ba);
    double rr = r1 - r2;
    double a2 = l2 - rr * rr;
    // The two ends must differ, because this divides by the squared axis length.
    double il2 = 1.0 / l2;
    dvec3 pa = p - a;
    double y = glm::dot(pa, ba);
    double z = y - l2;
    dvec3 xv = pa * l2 - ba * y;
    double x2 = glm::dot(xv, xv);
    double y2 = y * y * l2;
    double z2 = z * z * l2;
    // Comparing signed squares picks the region without taking roots: past b, before a, or the
    // slanted side between them. With equal radii k is 0 and the tests reduce to z > 0 and y < 0.
    double k = (rr > 0 ? 1.0 : (rr < 0 ? -1.0 : 0.0)) * rr * rr * x2;
    if ((z > 0 ? 1.0 : (z < 0 ? -1.0 : 0.0)) * a2 * z2 > k) return std::sqrt(x2 + z2) * il2 - r2;
    if ((y > 0 ? 1.0 : (y < 0 ? -1.0 : 0.0)) * a2 * y2 < k) return std::sqrt(x2 + y2) * il2 - r1;
    return (std::sqrt(x2 * a2 * il2) + y * rr) * il2 - r1;
}

double CappedCylinderDistance(const dvec3& p, const dvec3& a, const dvec3& b, double r) {
    dvec3 ba = b - a;
    dvec3 pa = p - a;
    double baba = glm::dot(ba, ba);
    double paba = glm::dot(pa, ba);
    // x is the radial overshoot scaled by baba, y the axial one scaled by the axis length, so y2
    // needs one more factor baba to match x2. Inside, the nearer surface counts; outside,
    // overshoots of 3 and 4 combine to 5.
    double x = glm::length(pa * baba - ba * paba) - r * baba;
    double y = std::abs(paba - baba * 0.5) - baba * 0.5;
    double x2 = x * x;
    double y2 = y * y * baba;
    double d =
        (std::max(x, y) < 0.0) ? -std::min(x2, y2) : ((x > 0.0 ? x2 : 0.0) + (y > 0.0 ? y2 : 0.0));
    return (d < 0 ? -1.0 : 1.0) * std::sqrt(std::abs(d)) / baba;
}

double SmoothUnion(double a, double b, double k) {
    if (k <= 0.0) return std::min(a, b);
    // h falls from 1 where the distances are equal to 0 where they differ by k or more. A width of
    // 0.18 therefore deepens the minimum by at most 0.045.
    double h = std::max(k - std::abs(a - b), 0.0) / k;
    return std::min(a, b) - h * h * k * 0.25;
}

glm::dmat3 TurnedAxes(double yaw_deg, double roll_deg) {
    // Local frame turned about y (yaw), then about the turned z axis (roll).
    double yw = glm::radians(yaw_deg), rl = glm::radians(roll_deg);
    // glm reads these values column by column, so each triple is the image of one local axis.
    glm::dmat3 yaw(std::cos(yw), 0, -std::sin(yw), 0, 1, 0, std::sin(yw), 0, std::cos(yw));
    glm::dmat3 roll(std::cos(rl), std::sin(rl), 0, -std::sin(rl), std::cos(rl), 0, 0, 0, 1);
    return yaw * roll;
}

ElephantPart Ellipsoid(dvec3 c, dvec3 radii, double blend, int bone,
                       glm::dmat3 axes = glm::dmat3(1.0)) {
    return ElephantPart{kPartEllipsoid, c, c, 0, 0, radii, axes, blend, bone};
}

ElephantPart RoundCone(dvec3 a, double ra, dvec3 b, double rb, double blend, int bone) {
    return ElephantPart{kPartRoundCone, a, b, ra, rb, dvec3(0), glm::dmat3(1.0), blend, bone};
}

ElephantPart RoundCylinder(dvec3 a, dvec3 b, double r, double rounding, double blend, int bone) {
    return ElephantPart{kPartRoundCylinder, a,     b,   r, rounding, dvec3(0),
                        glm::dmat3(1.0),    blend, bone};
}

}  // namespace

ElephantShape MakeElephantShape(ModelDetail detail) {
    // The coarse mesh cannot resolve very thin parts, so the small variant thickens them.
    bool small = detail == ModelDetail::kSmall;
    double ear_half_thickness = small ? 0.065 : 0.04;
    double tail_radius = small ? 0.055 : 0.032;
    double tusk_radius = small ? 0.045 : 0.03;

    ElephantShape s;
    std::vector<ElephantPart>& parts = s.parts;

    // Torso: barrel, shoulders higher than the rump.
    parts.push_back(Ellipsoid({0, 0.10, -0.10}, {0.40, 0.43, 0.70}, 0.0, kBoneRoot));
    // The shoulders top out at 0.24 + 0.40 = 0.64, the rump below at 0.56 and the barrel at 0.53.
    parts.push_back(Ellipsoid({0, 0.24, 0.22}, {0.37, 0.40, 0.42}, 0.18, kBoneRoot));
    parts.push_back(Ellipsoid({0, 0.16, -0.48}, {0.37, 0.40, 0.38}, 0.15, kBoneRoot));

    // Head with a domed forehead.
    parts.push_back(Ellipsoid({0, 0.40, 0.76}, {0.25, 0.29, 0.27}, 0.14, kBoneHead));
    parts.push_back(Ellipsoid({0, 0.55, 0.80}, {0.19, 0.15, 0.17}, 0.08, kBoneHead));

    // Trunk: tapering segments hanging down and curling slightly forward at the tip.
    dvec3 t0(0, 0.30, 0.96), t1(0, 0.06, 1.10), t2(0, -0.24, 1.13), t3(0, -0.50, 1.10),
        t4(0, -0.60, 1.15);
    // Neighbouring segments share an end point and its radius, which keeps the trunk free of
    // steps. The last two also share a bone, so the curled tip stays rigid.
    parts.push_back(RoundCone(t0, 0.12, t1, 0.095, 0.06, kBoneTrunk1));
    parts.push_back(RoundCone(t1, 0.095, t2, 0.072, 0.03, kBoneTrunk2));
    parts.push_back(RoundCone(t2, 0.072, t3, 0.058, 0.03, kBoneTrunk3));
    parts.push_back(RoundCone(t3, 0.058, t4, 0.052, 0.02, kBoneTrunk3));

    // Tusks, curving forward and up at the tips, clear of the trunk.
    for (int side = -1; side <= 1; side += 2) {
        dvec3 root(side * 0.12, 0.22, 0.93), mid(side * 0.18, 0.04, 1.04),
            tip(side * 0.20, 0.0, 1.14);
        parts.push_back(RoundCone(root, tusk_radius, mid, tusk_radius * 0.8, 0.03, kBoneHead));
        // Zero blend makes this a hard union, so the tip keeps its thin shape.
        parts.push_back(RoundCone(mid, tusk_radius * 0.8, tip, tusk_radius * 0.45, 0.0, kBoneHead));
    }

    // Two large ears: thin discs standing out from the sides of the head, swept back.
    for (int side = -1; side <= 1; side += 2) {
        int bone = side > 0 ? kBoneEarLeft : kBoneEarRight;
        // The thin semi-axis is local x. Both angles change sign with the side, which makes the
        // ears mirror images; the yaw moves the rear edge outward.
        parts.push_back(Ellipsoid({side * 0.33, 0.38, 0.60}, {ear_half_thickness, 0.34, 0.27}, 0.06,
                                  bone, TurnedAxes(side * -28.0, side * 8.0)));
    }

    // Legs: pillar-like, flat soles at y = -0.8.
    const double leg_x = 0.22;
    const double leg_z[4] = {0.40, 0.40, -0.54, -0.54};
    for (int leg = 0; leg < 4; ++leg) {
        // Even legs take +x, matching the left and right order that LegUpperBone and LegLowerBone
        // expect.
        double x = (leg % 2 == 0) ? leg_x : -leg_x;
        double z = leg_z[leg];
        bool hind = leg >= 2;
        dvec3 hip(x, hind ? 0.10 : 0.04, z), knee(x, -0.42, z), sole(x, -0.80, z);
        parts.push_back(RoundCone(hip, hind ? 0.20 : 0.17, knee, 0.135, 0.10, LegUpperBone(leg)));
        // The shank starts with the knee radius of the cone above, and its flat end forms the
        // sole. The wider cylinder after it flares the foot.
        parts.push_back(RoundCylinder(knee, sole, 0.135, 0.04, 0.09, LegLowerBone(leg)));
        parts.push_back(
            RoundCylinder(dvec3(x, -0.66, z), sole, 0.15, 0.03, 0.07, LegLowerBone(leg)));
    }

    // Tail with a tuft.
    dvec3 c0(0, 0.36, -0.80), c1(0, 0.06, -1.00), c2(0, -0.24, -1.06);
    parts.push_back(RoundCone(c0, tail_radius * 1.3, c1, tail_radius, 0.04, kBoneTail1));
    parts.push_back(RoundCone(c1, tail_radius, c2, tail_radius * 0.8, 0.02, kBoneTail2));
    parts.push_back(Ellipsoid({0, -0.30, -1.07}, {tail_radius * 1.4, 0.08, tail_radius * 1.4}, 0.03,
                              kBoneTail2));

    // Each entry must be assigned here, since the array starts uninitialised. Parents have lower
    // indices than their children, so a pass in index order meets the parent first.
    ElephantBone* b = s.bones;
    b[kBoneRoot] = {-1, {0, 0.12, -0.10}};
    b[kBoneHead] = {kBoneRoot, {0, 0.40, 0.52}};
    b[kBoneTrunk1] = {kBoneHead, t0};
    b[kBoneTrunk2] = {kBoneTrunk1, t1};
    b[kBoneTrunk3] = {kBoneTrunk2, t2};
    b[kBoneEarLeft] = {kBoneHead, {0.24, 0.40, 0.70}};
    b[kBoneEarRight] = {kBoneHead, {-0.24, 0.40, 0.70}};
    b[kBoneTail1] = {kBoneRoot, c0};
    b[kBoneTail2] = {kBoneTail1, c1};
    for (int leg = 0; leg < 4; ++leg) {
        double x = (leg % 2 == 0) ? leg_x : -leg_x;
        // These pivots repeat the hip and knee points of the leg parts and must change with them,
        // or the legs would turn about points off their joints.
        b[LegUpperBone(leg)] = {kBoneRoot, {x, leg >= 2 ? 0.10 : 0.04, leg_z[leg]}};
        b[LegLowerBone(leg)] = {LegUpperBone(leg), {x, -0.42, leg_z[leg]}};
    }
    return s;
}

double PartDistance(const ElephantPart& part, const glm::dvec3& p) {
    switch (part.kind) {
        case kPartEllipsoid:
            return EllipsoidDistance(part, p);
        case kPartRoundCone:
            return RoundConeDistance(p, part.a, part.b, part.ra, part.rb);
        case kPartRoundCylinder: {
            // The core is shrunk by the rounding in radius and at both ends, then grown back by
            // the final subtraction. A shank of radius 0.135 and rounding 0.04 has a core of
            // radius 0.095 ending at y = -0.76, and its sole still lies at -0.80.
            dvec3 dir = glm::normalize(part.b - part.a);
            return CappedCylinderDistance(p, part.a + dir * part.rb, part.b - dir * part.rb,
                                          part.ra - part.rb) -
                   part.rb;
        }
    }
    // A value this large leaves the union unchanged.
    return 1e9;
}

double ShapeField(const ElephantShape& shape, const glm::dvec3& p) {
    // Starting far outside lets the first part replace this value; an empty part list counts as
    // outside everywhere.
    double field = 1e9;
    for (const ElephantPart& part : shape.parts)
        field = SmoothUnion(field, PartDistance(part, p), part.blend);
    return field;
}
