/*
 * Scatters coloured, oriented points over the surfaces of a columned hall: floor, walls, steps,
 * columns and beams. MakeHouse sets up one Sampler, and four stages append to its output through
 * SampleRect and SampleCylinder. Those lay jittered grids, drop points in openings or outside the
 * reduced set, ask a colour function for the paint and pass the rest to Emit. Geometry and colours
 * are worked out with y up; only Emit swaps the axes. The stages share one random stream, so their
 * order affects the result.
 */
#include "house_cloud.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/glm.hpp>

namespace {

using glm::dvec3;

constexpr double kPi = 3.14159265358979323846;
constexpr double kFloorY = -19.95, kTopY = -8.0;
constexpr double kMinX = -170.0, kMaxX = -126.0, kMinZ = 104.0, kMaxZ = 152.0;
// The two rows lie symmetrically about x = -148, the line on which the doorway, the steps and the
// floor medallion are also centred.
constexpr double kColumnRowX[2] = {-157.5, -138.5};
// Seven columns at this pitch run from z = 108 to 150, inside the hall's 104 to 152.
constexpr double kFirstColumnZ = 108.0, kColumnPitch = 7.0;
constexpr int kColumnsPerRow = 7;
constexpr double kShaftRadius = 0.45, kPlinthHalf = 0.65, kPlinthTop = kFloorY + 0.4;
constexpr double kCapitalHalf = 0.6, kCapitalBottom = -9.0, kBeamBottom = -8.6;
constexpr double kBeamHalf = 0.3;
// These are the z positions of columns 1, 3 and 5 counted from 0, for example 108 + 3 * 7 = 129.
constexpr double kCrossBeamZ[3] = {115.0, 129.0, 143.0};

struct Rgb {
    double r, g, b;
};

typedef std::function<Rgb(const dvec3&)> ColorFunction;
typedef std::function<bool(const dvec3&)> KeepFunction;

struct Sampler {
    bool small;
    double spacing;
    uint64_t state;
    std::vector<HousePoint>* out;

    // splitmix64: a fixed seed gives the same cloud on every run.
    double Uniform() {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        // The shift leaves 53 bits, which a double holds exactly, so the result is at least 0 and
        // always below 1.
        return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
    }
};

// The small set keeps full density only where the elephant stands and walks to the first
// column, and every third row and column of the grid elsewhere.
bool InDenseZone(const dvec3& p) {
    // Height is not tested, so columns and beams above this patch of floor stay dense too.
    return p.x > -154 && p.x < -136 && p.z > 124 && p.z < 134;
}

void Emit(Sampler& s, const dvec3& p, const dvec3& n, Rgb c) {
    HousePoint hp;
    // y-up to the file's z-up: file y is the depth, file z the height.
    hp.position[0] = static_cast<float>(p.x);
    hp.position[1] = static_cast<float>(p.z);
    hp.position[2] = static_cast<float>(p.y);
    // Normals need the same swap as positions, or they would no longer stand perpendicular to
    // their surfaces.
    hp.normal[0] = static_cast<float>(n.x);
    hp.normal[1] = static_cast<float>(n.z);
    hp.normal[2] = static_cast<float>(n.y);
    // One draw shifts all three channels by the same amount, at most 6 either way, so the noise
    // changes brightness rather than tint.
    double grain = (s.Uniform() - 0.5) * 12.0;  // scanner colour noise
    double rgb[3] = {c.r + grain, c.g + grain, c.b + grain};
    for (int k = 0; k < 3; ++k)
        hp.color[k] = static_cast<uint8_t>(std::lround(std::clamp(rgb[k], 0.0, 255.0)));
    hp.color[3] = 255;
    s.out->push_back(hp);
}

// A rectangle origin + a * u + b * v, a in [0, u_len], b in [0, v_len], on a jittered grid.
// Edge rows are not jittered, so the rectangle's extent is met exactly.
void SampleRect(Sampler& s, dvec3 origin, dvec3 u, double u_len, dvec3 v, double v_len,
                dvec3 normal, const ColorFunction& color, const KeepFunction& keep = nullptr) {
    // Rounding up keeps the step no larger than the spacing, and the minimum of 1 gives even a
    // very short side both its edges. A side of 0.3 at spacing 0.14 gets 3 steps of 0.1, hence 4
    // rows.
    int nu = std::max(1, static_cast<int>(std::ceil(u_len / s.spacing)));
    int nv = std::max(1, static_cast<int>(std::ceil(v_len / s.spacing)));
    double du = u_len / nu, dv = v_len / nv;
    for (int j = 0; j <= nv; ++j) {
        for (int i = 0; i <= nu; ++i) {
            // Jitter stays within a quarter step either way, so neighbours in a row cannot swap
            // places. These draws come before the tests below, while Emit draws only for kept
            // points; changing what is dropped therefore shifts the random values of later points.
            double ju = (i > 0 && i < nu) ? (s.Uniform() - 0.5) * 0.5 * du : 0.0;
            double jv = (j > 0 && j < nv) ? (s.Uniform() - 0.5) * 0.5 * dv : 0.0;
            dvec3 p = origin + u * (i * du + ju) + v * (j * dv + jv);
            if (keep && !keep(p)) continue;
            // Keeping the last row and column as well preserves the far edges: with nu = 10 the
            // kept columns are 0, 3, 6, 9 and 10.
            bool coarse_keep = (i % 3 == 0 || i == nu) && (j % 3 == 0 || j == nv);
            if (s.small && !coarse_keep && !InDenseZone(p)) continue;
            Emit(s, p, normal, color(p));
        }
    }
}

// Side of a vertical cylinder with its axis through (cx, *, cz).
void SampleCylinder(Sampler& s, double cx, double cz, double radius, double y0, double y1,
                    const ColorFunction& color) {
    // The count excludes a closing point, since angle 2 * pi would repeat angle 0. A shaft of
    // radius 0.45 at spacing 0.14 gets 21 points per ring. Only the angle is jittered, so the end
    // rings lie exactly at y0 and y1.
    int na = std::max(6, static_cast<int>(std::ceil(2 * kPi * radius / s.spacing)));
    int nh = std::max(1, static_cast<int>(std::ceil((y1 - y0) / s.spacing)));
    for (int j = 0; j <= nh; ++j) {
        for (int i = 0; i < na; ++i) {
            double a = 2 * kPi * (i + (s.Uniform() - 0.5) * 0.5) / na;
            double y = y0 + (y1 - y0) * j / nh;
            dvec3 n(std::cos(a), 0, std::sin(a));
            dvec3 p(cx + radius * n.x, y, cz + radius * n.z);
            bool coarse_keep = i % 3 == 0 && (j % 3 == 0 || j == nh);
            if (s.small && !coarse_keep && !InDenseZone(p)) continue;
            Emit(s, p, n, color(p));
        }
    }
}

// The four vertical sides of an axis-aligned box centred on (cx, *, cz).
void SampleBoxSides(Sampler& s, double cx, double cz, double half_x, double half_z, double y0,
                    double y1, const ColorFunction& color) {
    // Top and bottom are left open; callers add the faces they need.
    double h = y1 - y0;
    dvec3 up(0, 1, 0);
    SampleRect(s, {cx - half_x, y0, cz + half_z}, {1, 0, 0}, 2 * half_x, up, h, {0, 0, 1}, color);
    SampleRect(s, {cx - half_x, y0, cz - half_z}, {1, 0, 0}, 2 * half_x, up, h, {0, 0, -1}, color);
    SampleRect(s, {cx + half_x, y0, cz - half_z}, {0, 0, 1}, 2 * half_z, up, h, {1, 0, 0}, color);
    SampleRect(s, {cx - half_x, y0, cz - half_z}, {0, 0, 1}, 2 * half_z, up, h, {-1, 0, 0}, color);
}

Rgb Mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Using floor keeps the result in the same direction below zero, which matters because the hall's
// x is negative: -147.75 gives 0.25, not -0.75.
double Fract(double x) {
    return x - std::floor(x);
}

// Floor mosaic: small two-tone tiles in the aisles; in the nave a red border, a field of
// terracotta and cream tiles with blue diamond insets, and a round medallion with a rose.
Rgb FloorColor(const dvec3& p) {
    const Rgb cream{226, 210, 172}, terracotta{178, 88, 56}, blue{42, 72, 128}, red{122, 40, 36},
        gold{212, 170, 62}, slate{92, 96, 106}, pale{202, 198, 188};
    // The nave starts one unit inside each column row, so the columns stand on the aisle pattern.
    bool nave = p.x > kColumnRowX[0] + 1.0 && p.x < kColumnRowX[1] - 1.0;
    if (!nave) {
        // Doubling the coordinates gives tiles half a unit wide. Masking with 1 tests parity
        // correctly for negative sums as well.
        int ti = static_cast<int>(std::floor(p.x * 2.0)),
            tj = static_cast<int>(std::floor(p.z * 2.0));
        return ((ti + tj) & 1) ? slate : pale;
    }
    double border = std::min(p.x - (kColumnRowX[0] + 1.0), (kColumnRowX[1] - 1.0) - p.x);
    // The band follows the two long sides only. At 0.05 from the edge it is gold, at 0.3 red and
    // at 0.55 gold again.
    if (border < 0.6) return border < 0.1 || border > 0.5 ? gold : red;
    dvec3 medallion(-148.0, 0.0, 117.0);
    double dx = p.x - medallion.x, dz = p.z - medallion.z;
    double r = std::sqrt(dx * dx + dz * dz);
    if (r < 5.0) {
        if (r < 0.8) return gold;
        if (r < 3.0) {
            // The cosine repeats twelve times round the circle, giving twelve petals. Red reaches
            // the full radius of 3 along a petal's axis, 1.9 where the cosine is 0, and nothing
            // midway between petals.
            double petal = std::cos(12.0 * std::atan2(dz, dx));
            return (r - 0.8) / 2.2 < 0.5 + 0.5 * petal ? red : cream;
        }
        // Rings are half a unit wide, so from r = 3 to 5 they run gold, blue, gold, blue.
        int ring = static_cast<int>((r - 3.0) / 0.5);
        return ring % 2 ? blue : gold;
    }
    double fx = Fract(p.x), fz = Fract(p.z);
    int ti = static_cast<int>(std::floor(p.x)), tj = static_cast<int>(std::floor(p.z));
    bool light = ((ti + tj) & 1) == 0;
    // Grout is tested before the tile colours, on the low x and low z edges; the neighbouring
    // tiles supply the other two lines.
    if (fx < 0.04 || fz < 0.04) return {150, 140, 120};  // grout
    // Summing the two offsets from the tile centre, instead of taking a round distance, makes the
    // inset a diamond.
    if (light && std::abs(fx - 0.5) + std::abs(fz - 0.5) < 0.22) return blue;
    return light ? cream : terracotta;
}

Rgb WallColor(const dvec3& p) {
    if (p.y < kFloorY + 1.4) return {150, 108, 78};                          // dado
    if (p.y > -9.6 && p.y < -9.0) return {168, 62, 50};                      // frieze
    // The shade stays between 0.1 and 0.9, so neither plaster colour appears pure.
    double shade = 0.5 + 0.4 * std::sin(p.x * 1.3 + p.z * 0.7 + p.y * 2.1);  // uneven plaster
    return Mix({218, 192, 150}, {190, 165, 126}, shade);
}

Rgb MarbleColor(const dvec3& p, double cx, double cz) {
    double a = std::atan2(p.z - cz, p.x - cx);
    // Flutes are only painted: the angle round the axis changes the colour, while the points stay
    // on a round shaft.
    double flute = 0.5 + 0.5 * std::cos(20.0 * a);  // twenty flutes
    double vein = 0.5 + 0.5 * std::sin(p.y * 3.0 + 4.0 * std::sin(a * 3.0 + p.y));
    return Mix(Mix({238, 233, 222}, {200, 196, 188}, flute * 0.6), {176, 168, 160}, vein * 0.3);
}

Rgb StoneColor(const dvec3&) {
    return {182, 176, 165};
}

Rgb WoodColor(const dvec3& p) {
    double grain = 0.5 + 0.5 * std::sin((p.x + p.z) * 9.0 + std::sin(p.y * 20.0) * 2.0);
    return Mix({112, 72, 42}, {86, 52, 30}, grain);
}

Rgb BrickColor(const dvec3& p) {
    double row = (p.y - kFloorY) / 0.2;
    // Odd courses shift by 0.2, half a brick. At 0.3 above the floor, row is 1.5, so course 1 is
    // shifted.
    double along = (p.x + (static_cast<int>(std::floor(row)) % 2) * 0.2) / 0.4;
    if (Fract(row) < 0.12 || Fract(along) < 0.06) return {190, 184, 170};  // mortar
    return {160, 80, 60};
}

bool SideWallKeeps(const dvec3& p) {
    // Six windows per side wall, one between each pair of columns.
    for (int k = 0; k < kColumnsPerRow - 1; ++k) {
        // Centres fall half a pitch past each column, from 111.5 to 146.5. Since x is not tested,
        // one function serves both side walls.
        double zc = kFirstColumnZ + kColumnPitch * (k + 0.5);
        if (std::abs(p.z - zc) < 1.2 && p.y > -15.5 && p.y < -11.0) return false;
    }
    return true;
}

bool FarWallKeeps(const dvec3& p) {
    // Arched doorway in the middle, two windows in the aisles and a round window above.
    if (std::abs(p.x + 148.0) < 2.0 && p.y < -14.45) return false;
    // A circle of radius 2 centred at the top of the straight opening adds the arch, which peaks
    // at y = -12.45. The round window above starts at -11.7, leaving a strip of wall between them.
    double ax = p.x + 148.0, ay = p.y + 14.45;
    if (ax * ax + ay * ay < 4.0) return false;
    for (double xc : {-164.0, -132.0})
        if (std::abs(p.x - xc) < 1.5 && p.y > -16.0 && p.y < -11.0) return false;
    double ox = p.x + 148.0, oy = p.y + 10.5;
    return ox * ox + oy * oy >= 1.2 * 1.2;
}

constexpr double kStepsMinX = -156.0, kStepsMaxX = -140.0, kStepDepth = 0.9, kStepRise = 0.2;
constexpr int kStepCount = 3;

// Cuts the floor away beneath the steps, up to z = 104 + 3 * 0.9 = 106.7, where the first riser
// stands.
bool OutsideSteps(const dvec3& p) {
    return !(p.x > kStepsMinX && p.x < kStepsMaxX && p.z < kMinZ + kStepCount * kStepDepth);
}

void SampleFloorAndWalls(Sampler& s) {
    dvec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    double height = kTopY - kFloorY;
    // Floor and wall normals point into the hall; of the low wall's faces, only the inner one
    // does.
    SampleRect(s, {kMinX, kFloorY, kMinZ}, x, kMaxX - kMinX, z, kMaxZ - kMinZ, y, FloorColor,
               OutsideSteps);
    SampleRect(s, {kMinX, kFloorY, kMinZ}, z, kMaxZ - kMinZ, y, height, x, WallColor,
               SideWallKeeps);
    SampleRect(s, {kMaxX, kFloorY, kMinZ}, z, kMaxZ - kMinZ, y, height, -x, WallColor,
               SideWallKeeps);
    SampleRect(s, {kMinX, kFloorY, kMinZ}, x, kMaxX - kMinX, y, height, z, WallColor, FarWallKeeps);
    // Low brick wall closing the near end of the hall: inner face, top, outer face.
    const double low_top = kFloorY + 1.2, thickness = 0.3;
    // The height 1.2 here and on the outer face must match low_top, or the top face would separate
    // from the sides.
    SampleRect(s, {kMinX, kFloorY, kMaxZ - thickness}, x, kMaxX - kMinX, y, 1.2, -z, BrickColor);
    SampleRect(s, {kMinX, low_top, kMaxZ - thickness}, x, kMaxX - kMinX, z, thickness, y,
               BrickColor);
    SampleRect(s, {kMinX, kFloorY, kMaxZ}, x, kMaxX - kMinX, y, 1.2, z, BrickColor);
}

void SampleSteps(Sampler& s) {
    dvec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    for (int k = 0; k < kStepCount; ++k) {
        // Step 0 is the lowest and reaches furthest into the hall; the fronts lie at z = 106.7,
        // 105.8 and 104.9. Each tread ends where the next riser begins, and the last one ends at
        // the wall.
        double front = kMinZ + (kStepCount - k) * kStepDepth;
        double y0 = kFloorY + k * kStepRise, y1 = y0 + kStepRise;
        double tread_depth = k + 1 < kStepCount ? kStepDepth : front - kMinZ;
        SampleRect(s, {kStepsMinX, y0, front}, x, kStepsMaxX - kStepsMinX, y, kStepRise, z,
                   StoneColor);
        SampleRect(s, {kStepsMinX, y1, front - tread_depth}, x, kStepsMaxX - kStepsMinX, z,
                   tread_depth, y, [](const dvec3& p) {
                       // Darkens a strip about 0.1 deep along the front of each tread: a remainder
                       // of 0.85 is dark, 0.4 is plain stone.
                       return p.z > kMinZ + 0.1 && std::fmod(p.z - kMinZ, kStepDepth) > 0.8
                                  ? Rgb{140, 135, 126}
                                  : StoneColor(p);
                   });
        // The side faces run all the way back to the wall, so the stacked layers close both ends
        // of the stair.
        SampleRect(s, {kStepsMinX, y0, kMinZ}, z, front - kMinZ, y, kStepRise, -x, StoneColor);
        SampleRect(s, {kStepsMaxX, y0, kMinZ}, z, front - kMinZ, y, kStepRise, x, StoneColor);
    }
}

void SampleColumns(Sampler& s) {
    dvec3 x(1, 0, 0), z(0, 0, 1), down(0, -1, 0), up(0, 1, 0);
    for (double cx : kColumnRowX) {
        for (int k = 0; k < kColumnsPerRow; ++k) {
            double cz = kFirstColumnZ + kColumnPitch * k;
            // Trims the plinth top and the capital underside to the part outside the shaft, so no
            // points of these faces lie hidden within it.
            auto outside_shaft = [cx, cz](const dvec3& p) {
                double dx = p.x - cx, dz = p.z - cz;
                return dx * dx + dz * dz > kShaftRadius * kShaftRadius;
            };
            SampleBoxSides(s, cx, cz, kPlinthHalf, kPlinthHalf, kFloorY, kPlinthTop, StoneColor);
            SampleRect(s, {cx - kPlinthHalf, kPlinthTop, cz - kPlinthHalf}, x, 2 * kPlinthHalf, z,
                       2 * kPlinthHalf, up, StoneColor, outside_shaft);
            // The colour function receives only a position, so the lambda carries the axis that
            // MarbleColor measures its angle from.
            SampleCylinder(s, cx, cz, kShaftRadius, kPlinthTop, kCapitalBottom,
                           [cx, cz](const dvec3& p) { return MarbleColor(p, cx, cz); });
            SampleBoxSides(s, cx, cz, kCapitalHalf, kCapitalHalf, kCapitalBottom, kBeamBottom,
                           StoneColor);
            SampleRect(s, {cx - kCapitalHalf, kCapitalBottom, cz - kCapitalHalf}, x,
                       2 * kCapitalHalf, z, 2 * kCapitalHalf, down, StoneColor, outside_shaft);
        }
    }
}

// Beams seen from below: underside and both sides, along each column row and across the hall.
void SampleBeams(Sampler& s) {
    dvec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // Beams fill the space from the capitals up to the wall tops, 0.6 high; their upper faces are
    // not sampled.
    double h = kTopY - kBeamBottom;
    for (double cx : kColumnRowX) {
        SampleRect(s, {cx - kBeamHalf, kBeamBottom, kMinZ}, z, kMaxZ - kMinZ, x, 2 * kBeamHalf, -y,
                   WoodColor);
        SampleRect(s, {cx - kBeamHalf, kBeamBottom, kMinZ}, z, kMaxZ - kMinZ, y, h, -x, WoodColor);
        SampleRect(s, {cx + kBeamHalf, kBeamBottom, kMinZ}, z, kMaxZ - kMinZ, y, h, x, WoodColor);
    }
    for (double cz : kCrossBeamZ) {
        SampleRect(s, {kMinX, kBeamBottom, cz - kBeamHalf}, x, kMaxX - kMinX, z, 2 * kBeamHalf, -y,
                   WoodColor);
        SampleRect(s, {kMinX, kBeamBottom, cz - kBeamHalf}, x, kMaxX - kMinX, y, h, -z, WoodColor);
        SampleRect(s, {kMinX, kBeamBottom, cz + kBeamHalf}, x, kMaxX - kMinX, y, h, z, WoodColor);
    }
}

}  // namespace

// density must be positive. It scales the number of points, not the spacing: a value of 4 halves
// the spacing in both directions, for roughly four times the points.
std::vector<HousePoint> MakeHouse(ModelDetail detail, int density) {
    std::vector<HousePoint> points;
    bool small = detail == ModelDetail::kSmall;
    // sqrt(1) is exactly 1, so density 1 keeps the spacing, and with it every point, unchanged.
    double spacing = (small ? 0.2 : 0.14) / std::sqrt(static_cast<double>(density));
    // The sampler holds only a pointer to points, so the vector must outlive the four calls that
    // append to it.
    Sampler s{small, spacing, 0x5eed5eed12345678ull, &points};
    SampleFloorAndWalls(s);
    SampleSteps(s);
    SampleColumns(s);
    SampleBeams(s);
    return points;
}
