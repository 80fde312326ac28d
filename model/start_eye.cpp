#include "model/start_eye.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "model/model_geometry.h"

namespace {

constexpr float kNearPlane = 1.0f;
// Of a cloud of more points than this, every k-th is looked at, so that choosing the eye stays a
// matter of milliseconds at tens of millions of points.
constexpr size_t kLookedAt = 250000;
// Near points allowed, a share of those looked at: a few stray points do not move the eye.
constexpr double kNearShare = 0.0005;
// The elephant's picture is judged on a grid of cells over its box's rectangle on the screen: a
// cell is hidden when the splat of a point in front of the elephant covers part of it. A quarter
// may be hidden. A splat is taken as a disc of 1.5 times the cloud's mean spacing, which is
// about what the spacing's splat radii give (the default house: 0.24 for 0.225).
constexpr int kCells = 16;
constexpr float kSplatSpacings = 1.5f;
constexpr double kHiddenShare = 0.25;

// Whether a point is among those looked at, one in `stride`, chosen by its position alone.
bool LookedAt(const float* p, size_t stride) {
    if (stride == 1) return true;
    uint32_t bits[3];
    std::memcpy(bits, p, sizeof bits);
    uint64_t h = (static_cast<uint64_t>(bits[0]) * 0x9E3779B97F4A7C15ull) ^
                 (static_cast<uint64_t>(bits[1]) * 0xC2B2AE3D27D4EB4Full) ^
                 (static_cast<uint64_t>(bits[2]) * 0x165667B19E3779F9ull);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return h % stride == 0;
}

struct EyeMove {
    int back, up, side;  // elephant lengths back (+z), heights up (+y), lengths to the side (+x)
};

// What an eye sees of the points looked at.
struct EyeView {
    size_t near = 0;    // in view, closer than `reach` (an elephant length)
    double hidden = 0;  // share of the elephant's cells behind a splat in front of it
};

EyeView LookFrom(const std::vector<float>& points, const float eye[3], const float elephMin[3],
                 const float elephMax[3], float reach, float splat) {
    // The elephant's box on the screen, as directions x / ahead and y / ahead from the eye.
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f}, front = 1e30f;
    for (int corner = 0; corner < 8; ++corner) {
        float r[3];
        for (int a = 0; a < 3; ++a) r[a] = ((corner >> a) & 1 ? elephMax[a] : elephMin[a]) - eye[a];
        const float ahead = -r[2];
        front = std::min(front, ahead);
        for (int a = 0; a < 2; ++a) {
            lo[a] = std::min(lo[a], r[a] / ahead);
            hi[a] = std::max(hi[a], r[a] / ahead);
        }
    }
    bool hidden[kCells][kCells] = {};
    EyeView view;
    for (size_t i = 0; i + 2 < points.size(); i += 3) {
        const float ahead = eye[2] - points[i + 2];
        if (ahead < kNearPlane || ahead >= front) continue;
        const float x = (points[i] - eye[0]) / ahead, y = (points[i + 1] - eye[1]) / ahead;
        if (std::fabs(x) > 1.0f || std::fabs(y) > 1.0f) continue;
        if (ahead < reach) ++view.near;
        const float disc = splat / ahead;
        if (x + disc < lo[0] || x - disc >= hi[0] || y + disc < lo[1] || y - disc >= hi[1])
            continue;
        const float cellX = (hi[0] - lo[0]) / kCells, cellY = (hi[1] - lo[1]) / kCells;
        const int x0 = std::max(0, static_cast<int>(std::floor((x - disc - lo[0]) / cellX)));
        const int x1 =
            std::min(kCells - 1, static_cast<int>(std::floor((x + disc - lo[0]) / cellX)));
        const int y0 = std::max(0, static_cast<int>(std::floor((y - disc - lo[1]) / cellY)));
        const int y1 =
            std::min(kCells - 1, static_cast<int>(std::floor((y + disc - lo[1]) / cellY)));
        for (int cx = x0; cx <= x1; ++cx)
            for (int cy = y0; cy <= y1; ++cy) hidden[cx][cy] = true;
    }
    int count = 0;
    for (const auto& column : hidden)
        for (bool cell : column) count += cell;
    view.hidden = static_cast<double>(count) / (kCells * kCells);
    return view;
}

}  // namespace

void FramedStartEye(const float boundsMin[3], const float boundsMax[3], const float center[3],
                    float eye[3]) {
    float framedMin[3], framedMax[3], framedCenter[3];
    FramedBounds(boundsMin, boundsMax, center, framedMin, framedMax, framedCenter);
    const float depth = framedMax[2] - framedMin[2];
    eye[0] = framedCenter[0] - 0.02f * depth;
    eye[1] = framedCenter[1];
    eye[2] = framedCenter[2] + 0.25f * depth;
}

bool BoxInStartView(const float eye[3], const float boxMin[3], const float boxMax[3]) {
    for (int corner = 0; corner < 8; ++corner) {
        float r[3];
        for (int a = 0; a < 3; ++a) r[a] = ((corner >> a) & 1 ? boxMax[a] : boxMin[a]) - eye[a];
        const float ahead = -r[2];
        if (ahead < 1.5f || ahead > 90.0f) return false;
        if (std::fabs(r[0]) > 0.9f * ahead || std::fabs(r[1]) > 0.9f * ahead) return false;
    }
    return true;
}

std::vector<StartEyePlace> StartEyePlaces(const float first[3], const float elephMin[3],
                                          const float elephMax[3]) {
    const float length = std::max(elephMax[0] - elephMin[0], elephMax[2] - elephMin[2]);
    const float height = elephMax[1] - elephMin[1];
    // Nearest first: by squared length, then fewer steps back, up, and to the left first.
    std::vector<EyeMove> moves;
    for (int back : {0, 1, 2, 3, 4, 6, 8})
        for (int up : {0, 1, 2, 3, 4})
            for (int side : {0, -1, 1, -2, 2}) moves.push_back({back, up, side});
    std::stable_sort(moves.begin(), moves.end(), [](const EyeMove& a, const EyeMove& b) {
        return a.back * a.back + a.up * a.up + a.side * a.side <
               b.back * b.back + b.up * b.up + b.side * b.side;
    });
    std::vector<StartEyePlace> places;
    for (const EyeMove& move : moves) {
        // No move is added to the first choice, so that its eye stays exactly what it was.
        const StartEyePlace place{{move.side ? first[0] + move.side * length : first[0],
                                   move.up ? first[1] + move.up * height : first[1],
                                   move.back ? first[2] + move.back * length : first[2]}};
        if (BoxInStartView(place.eye, elephMin, elephMax)) places.push_back(place);
    }
    return places;
}

void StartEye(const std::vector<float>& housePoints, const float boundsMin[3],
              const float boundsMax[3], const float center[3], const float elephMin[3],
              const float elephMax[3], float eye[3]) {
    float first[3];
    FramedStartEye(boundsMin, boundsMax, center, first);
    std::copy(first, first + 3, eye);
    const size_t count = housePoints.size() / 3;
    const size_t stride = std::max<size_t>(1, (count + kLookedAt - 1) / kLookedAt);
    std::vector<float> selection;
    if (stride > 1) {
        for (size_t i = 0; i + 2 < housePoints.size(); i += 3)
            if (LookedAt(&housePoints[i], stride))
                selection.insert(selection.end(), &housePoints[i], &housePoints[i] + 3);
    }
    const std::vector<float>& looked = stride > 1 ? selection : housePoints;
    const size_t lookedAt = looked.size() / 3;
    const double allowed = std::max(1.0, kNearShare * static_cast<double>(lookedAt));
    const float length = std::max(elephMax[0] - elephMin[0], elephMax[2] - elephMin[2]);
    // The mean spacing of points spread over the surface of their box.
    double surface = 0;
    for (int a = 0; a < 3; ++a) {
        const double side = std::max(0.0f, boundsMax[a] - boundsMin[a]);
        const double other = std::max(0.0f, boundsMax[(a + 1) % 3] - boundsMin[(a + 1) % 3]);
        surface += 2.0 * side * other;
    }
    const float splat =
        count > 0 ? kSplatSpacings * static_cast<float>(std::sqrt(surface / count)) : 0.0f;
    double best = 0;
    bool found = false;
    for (const StartEyePlace& place : StartEyePlaces(first, elephMin, elephMax)) {
        const EyeView view = LookFrom(looked, place.eye, elephMin, elephMax, length, splat);
        // 1 or less is a good eye: few points close by and most of the elephant in sight. Of
        // eyes that are not, one without points close by comes first, since their discs fill
        // the view, and then the one that sees most of the elephant.
        const double crowd = static_cast<double>(view.near) / allowed;
        const double badness = crowd > 1.0 ? 1e6 * crowd : view.hidden / kHiddenShare;
        if (!found || badness < best) {
            found = true;
            best = badness;
            std::copy(place.eye, place.eye + 3, eye);
        }
        if (badness <= 1.0) return;
    }
}
