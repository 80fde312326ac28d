#include "up_guess.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <glm/glm.hpp>
#include <vector>

#include "cloud_floor.h"

namespace {

constexpr double kFloorShare = 0.1;     // a floor holds at least this share of the points
constexpr double kFloorBottom = 0.05;   // and starts this near the bottom of the heights
constexpr double kClear = 1.5;          // a floor holds this many times the points of any other
constexpr double kFlat = 0.3;           // a flat cloud or mesh: its thinnest side to the next
constexpr double kBulk = 0.01;          // a cloud's extent leaves out this share at each end
constexpr double kSlab = 0.03;          // of the height: a cloud's lowest points, its base
constexpr double kBaseCover = 0.25;     // a base covers this share of the cloud's footprint
constexpr double kBaseClear = 1.8;      // and this many times any other side's lowest points
constexpr size_t kBasePoints = 8;       // fewer lowest points than this are no base
constexpr double kMeshSlab = 0.01;      // of the height: a mesh's base lies this low
constexpr double kFacingDown = 0.97;    // a base face's normal against the up axis
constexpr double kMeshBase = 0.15;      // a mesh's base covers this share of its box's footprint
constexpr double kMeshBaseClear = 2.0;  // and this many times any other side's flat bottom

// The six directions an up axis can take, +x -x +y -y +z -z.
UpAxis Direction(int d) {
    return UpAxis{d / 2, d % 2 == 1};
}

// The plane across the up axis, "x-z" for y.
std::string Across(int axis) {
    const char a = static_cast<char>('x' + (axis == 0 ? 1 : 0));
    const char b = static_cast<char>('x' + (axis == 2 ? 1 : 2));
    return std::string(1, a) + "-" + b;
}

std::string Percent(double share) {
    char text[16];
    std::snprintf(text, sizeof text, "%.0f%%", 100.0 * share);
    return text;
}

// Heights along a direction: the coordinate, negated for a negative one.
std::vector<float> Heights(const std::vector<float>& positions, int d) {
    const UpAxis up = Direction(d);
    std::vector<float> heights(positions.size() / 3);
    for (size_t i = 0; i < heights.size(); ++i) {
        const float c = positions[3 * i + up.axis];
        heights[i] = up.negative ? -c : c;
    }
    return heights;
}

// The winner of six scores: its direction when it holds `clear` times every score of another
// axis. The score of the same axis's other direction (a ceiling for a floor) only decides the
// sign: when it is near the winner's, the axis is taken positive. -1 when nothing stands out.
int ClearWinner(const double score[6], double clear) {
    int best = 0;
    for (int d = 1; d < 6; ++d)
        if (score[d] > score[best]) best = d;
    if (!(score[best] > 0)) return -1;
    for (int d = 0; d < 6; ++d)
        if (d / 2 != best / 2 && score[d] * clear > score[best]) return -1;
    const int other = best ^ 1;
    if (score[other] * clear > score[best]) return best & ~1;
    return best;
}

// The thinnest of three extents when it is thin beside both others, else -1.
int FlatAxis(const double extent[3]) {
    int thin = 0;
    for (int k = 1; k < 3; ++k)
        if (extent[k] < extent[thin]) thin = k;
    const double next = std::min(extent[(thin + 1) % 3], extent[(thin + 2) % 3]);
    return next > 0 && extent[thin] <= kFlat * next ? thin : -1;
}

std::string Thickness(int axis, const double extent[3]) {
    const double next = std::min(extent[(axis + 1) % 3], extent[(axis + 2) % 3]);
    char text[96];
    std::snprintf(text, sizeof text, "flat along %c, %.2g of its next side", 'x' + axis,
                  extent[axis] / next);
    return text;
}

UpGuess Guessed(int d, const std::string& reason) {
    UpGuess guess;
    guess.up = Direction(d);
    guess.guessed = true;
    guess.reason = reason;
    return guess;
}

}  // namespace

UpGuess GuessCloudUp(const ImportedCloud& cloud, const std::string& format) {
    UpGuess guess;
    guess.up = UpAxis{2, false};
    if (format == "LAS") {
        guess.guessed = true;
        guess.reason = "LAS files are z up by definition";
        return guess;
    }
    if (cloud.cameraImage) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "a depth camera's image, %zu x %zu, every point in front of it; its y "
                      "points down",
                      cloud.imageWidth, cloud.imageHeight);
        return Guessed(3, text);
    }
    const size_t n = PointCount(cloud);
    if (n < kBasePoints) {
        guess.reason = "too few points to tell";
        return guess;
    }
    // A floor: the lowest dense layer along a direction, at the bottom of it.
    double floorShare[6];
    double extent[3];
    for (int d = 0; d < 6; ++d) {
        const std::vector<float> heights = Heights(cloud.positions, d);
        if (d % 2 == 0)
            extent[d / 2] =
                static_cast<double>(Quantile(heights, 1 - kBulk)) - Quantile(heights, kBulk);
        FloorLayer layer;
        const bool found = FindFloor(heights, &layer);
        const double share = static_cast<double>(layer.points) / n;
        floorShare[d] =
            found && layer.position <= kFloorBottom && share >= kFloorShare ? share : 0.0;
    }
    const int floor = ClearWinner(floorShare, kClear);
    if (floor >= 0)
        return Guessed(floor, "a floor layer across " + Across(floor / 2) + " holds " +
                                  Percent(floorShare[floor]) + " of the points");
    // Its lowest points along each direction, and how much of the cloud's footprint across
    // that direction they cover: an object standing on its base covers much of it there, and
    // only small caps on its other sides.
    double cover[6];
    for (int d = 0; d < 6; ++d) {
        const std::vector<float> heights = Heights(cloud.positions, d);
        const int axis = d / 2, u = (axis + 1) % 3, v = (axis + 2) % 3;
        const float top = Quantile(heights, 0.002f) + static_cast<float>(kSlab * extent[axis]);
        std::vector<float> us, vs;
        for (size_t i = 0; i < n; ++i) {
            if (heights[i] > top) continue;
            us.push_back(cloud.positions[3 * i + u]);
            vs.push_back(cloud.positions[3 * i + v]);
        }
        cover[d] = 0;
        if (us.size() < kBasePoints || !(extent[u] > 0) || !(extent[v] > 0)) continue;
        const double wu = static_cast<double>(Quantile(us, 0.95)) - Quantile(us, 0.05);
        const double wv = static_cast<double>(Quantile(vs, 0.95)) - Quantile(vs, 0.05);
        cover[d] = std::min(1.0, wu / extent[u]) * std::min(1.0, wv / extent[v]);
    }
    // Flat: a terrain tile or a floor alone. Its base (the ground's underside) says the sign
    // only when one side clearly has it.
    const int flat = FlatAxis(extent);
    if (flat >= 0) {
        const int d = 2 * flat + (cover[2 * flat + 1] > kBaseClear * cover[2 * flat] ? 1 : 0);
        return Guessed(d, "no floor layer; the cloud is " + Thickness(flat, extent));
    }
    double base[6];
    for (int d = 0; d < 6; ++d) base[d] = cover[d] >= kBaseCover ? cover[d] : 0.0;
    int standing = -1;
    for (int d = 0; d < 6; ++d) {
        if (base[d] == 0) continue;
        bool clear = true;
        for (int e = 0; e < 6; ++e) clear = clear && (e == d || cover[e] * kBaseClear <= cover[d]);
        if (clear) standing = d;
    }
    if (standing >= 0)
        return Guessed(standing, "no floor layer; its lowest points along " +
                                     UpAxisName(Direction(standing)) + " cover " +
                                     Percent(cover[standing]) + " of its footprint across " +
                                     Across(standing / 2) + ", a base");
    guess.reason = "no floor layer, flat side or base stands out";
    return guess;
}

UpGuess GuessMeshUp(const ImportedMesh& mesh, const std::string& path) {
    UpGuess guess;  // y, the default
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".gltf" || extension == ".glb") {
        guess.guessed = true;
        guess.reason = "glTF is y up by definition";
        return guess;
    }
    if (extension == ".stl" || extension == ".amf")
        return Guessed(4, "STL and AMF files are z up by the convention of 3D printing");
    const size_t n = VertexCount(mesh);
    if (n == 0) return guess;
    glm::dvec3 lo(1e300), hi(-1e300);
    for (size_t i = 0; i < n; ++i) {
        const glm::dvec3 p(mesh.positions[3 * i], mesh.positions[3 * i + 1],
                           mesh.positions[3 * i + 2]);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const double extent[3] = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
    const int flat = FlatAxis(extent);
    // A mesh as flat as a terrain lies flat; which side is up its faces do not say.
    if (flat >= 0) return Guessed(2 * flat, "the mesh is " + Thickness(flat, extent));
    // A flat base: faces turned down along a direction at the bottom of it, their area
    // against the box's footprint across it.
    double base[6] = {0, 0, 0, 0, 0, 0};
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        glm::dvec3 p[3];
        for (int k = 0; k < 3; ++k) {
            const int32_t v = mesh.triangles[t + k];
            p[k] = glm::dvec3(mesh.positions[3 * v], mesh.positions[3 * v + 1],
                              mesh.positions[3 * v + 2]);
        }
        const glm::dvec3 cross = glm::cross(p[1] - p[0], p[2] - p[0]);
        const double twiceArea = glm::length(cross);
        if (!(twiceArea > 0)) continue;
        // The winding is the file's, inward or outward: a face at the bottom counts either way.
        const glm::dvec3 normal = cross / twiceArea;
        for (int d = 0; d < 6; ++d) {
            const int axis = d / 2;
            const double s = d % 2 ? -1.0 : 1.0;
            if (std::fabs(normal[axis]) < kFacingDown) continue;
            const double bottom = d % 2 ? hi[axis] : lo[axis];
            bool low = true;
            for (int k = 0; k < 3; ++k)
                low = low && s * (p[k][axis] - bottom) <= kMeshSlab * extent[axis];
            if (low) base[d] += 0.5 * twiceArea;
        }
    }
    for (int d = 0; d < 6; ++d) {
        const int axis = d / 2;
        const double footprint = extent[(axis + 1) % 3] * extent[(axis + 2) % 3];
        base[d] = footprint > 0 ? base[d] / footprint : 0.0;
    }
    int standing = -1;
    for (int d = 0; d < 6; ++d) {
        if (base[d] < kMeshBase) continue;
        bool clear = true;
        for (int e = 0; e < 6; ++e)
            clear = clear && (e == d || base[e] * kMeshBaseClear <= base[d]);
        if (clear) standing = d;
    }
    if (standing >= 0)
        return Guessed(standing, "it stands on a flat base across " + Across(standing / 2) + ", " +
                                     Percent(std::min(1.0, base[standing])) +
                                     " of its box's footprint");
    guess.reason = "no flat side or base stands out";
    return guess;
}
