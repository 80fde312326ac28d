#include "cloud_place.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cloud_floor.h"
#include "model/start_eye.h"

namespace {

constexpr float kCell = 0.25f;           // world units of the free-spot grid
constexpr float kMargin = 0.25f;         // free space around the elephant's box, world units
constexpr float kSoleGap = 0.05f;        // points this far below the soles are floor
constexpr float kSupportDepth = 0.6f;    // floor points count down to this below the floor
constexpr double kSupportShare = 0.6;    // of the cells under the elephant that need floor
constexpr double kBulkShare = 0.01;      // points beyond each end of the bulk, per axis
constexpr double kFarReach = 1.0;        // bulk sizes beyond the bulk where points are far
constexpr double kWorldReach = 1e5;      // beyond it a float's step exceeds 0.01 world units
constexpr double kSmallestHouse = 0.03;  // a house smaller than this is one splat

// Whether the elephant's box lies well inside the start view of a house with this box: seen from
// the first choice of eye, or with `anyEye` from any eye the start view may take (StartEyePlaces).
// The program's eye only steps to such places; from the first choice, an elephant beside a cloud
// could only stand behind it, since that eye stands inside the cloud.
bool InStartView(const StartSpace& e, const glm::vec3& houseMin, const glm::vec3& houseMax,
                 bool anyEye) {
    const glm::vec3 houseCentre = 0.5f * (houseMin + houseMax);
    float eye[3];
    FramedStartEye(&houseMin[0], &houseMax[0], &houseCentre[0], eye);
    if (!anyEye) return BoxInStartView(eye, &e.boxMin[0], &e.boxMax[0]);
    return !StartEyePlaces(eye, &e.boxMin[0], &e.boxMax[0]).empty();
}

// Summed-area table of a grid (one row and column of zeros in front).
struct AreaSums {
    int nx = 0, nz = 0;
    std::vector<double> sums;
    AreaSums(const std::vector<double>& cells, int nx_, int nz_) : nx(nx_), nz(nz_) {
        sums.assign(static_cast<size_t>(nx + 1) * (nz + 1), 0.0);
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < nz; ++j)
                At(i + 1, j + 1) =
                    cells[static_cast<size_t>(i) * nz + j] + At(i, j + 1) + At(i + 1, j) - At(i, j);
    }
    double& At(int i, int j) { return sums[static_cast<size_t>(i) * (nz + 1) + j]; }
    // Cells [i0, i1) x [j0, j1), clipped to the grid.
    double Sum(int i0, int i1, int j0, int j1) {
        i0 = std::max(i0, 0);
        j0 = std::max(j0, 0);
        i1 = std::min(i1, nx);
        j1 = std::min(j1, nz);
        if (i0 >= i1 || j0 >= j1) return 0.0;
        return At(i1, j1) - At(i0, j1) - At(i1, j0) + At(i0, j0);
    }
};

// The move (x, z) of the cloud nearest to none that leaves the elephant's box, grown by the
// margin, empty of points above the floor, with floor under most of it (when the cloud has a
// floor) and inside the start view. With `beside`, the elephant may also stand wholly or partly
// outside the cloud's box: a scanned object (a shrub, a parcel) is dense wherever the elephant
// would stand in it, and the start is then beside it; with `object` (a cloud without a floor)
// not wholly inside its box. False when there is no such move.
bool FindFreeMove(const std::vector<float>& world, const glm::vec3& boxMin, const glm::vec3& boxMax,
                  bool needFloor, bool beside, bool object, const StartSpace& e, glm::dvec2* move) {
    const float x0 = e.boxMin.x - kMargin, x1 = e.boxMax.x + kMargin;
    const float z0 = e.boxMin.z - kMargin, z1 = e.boxMax.z + kMargin;
    const float bandLow = e.boxMin.y - kSoleGap, bandHigh = e.boxMax.y + kMargin;
    float cell = kCell;
    // Coarser cells for clouds placed far larger than the box (a given scale).
    const float extent = std::max(boxMax.x - boxMin.x, boxMax.z - boxMin.z);
    if (extent / cell > 2048.0f) cell = extent / 2048.0f;
    // The grid is aligned with the elephant's box at the centred placement, so that "no move"
    // is one of the candidates.
    const int wx = static_cast<int>(std::ceil((x1 - x0) / cell - 1e-4f));
    const int wz = static_cast<int>(std::ceil((z1 - z0) / cell - 1e-4f));
    // Beside the cloud: a border of the elephant's own size around the grid.
    const int padX = beside ? wx : 0, padZ = beside ? wz : 0;
    const int before = static_cast<int>(std::ceil(std::max(0.0f, x0 - boxMin.x) / cell)) + padX;
    const int beforeZ = static_cast<int>(std::ceil(std::max(0.0f, z0 - boxMin.z) / cell)) + padZ;
    const float gx = x0 - before * cell, gz = z0 - beforeZ * cell;
    const int nx = static_cast<int>(std::ceil((std::max(boxMax.x, x1) - gx) / cell)) + 1 + padX;
    const int nz = static_cast<int>(std::ceil((std::max(boxMax.z, z1) - gz) / cell)) + 1 + padZ;
    std::vector<double> blocked(static_cast<size_t>(nx) * nz, 0.0), floor(blocked.size(), 0.0);
    for (size_t i = 0; i + 2 < world.size(); i += 3) {
        const float y = world[i + 1];
        const int cx = static_cast<int>((world[i] - gx) / cell);
        const int cz = static_cast<int>((world[i + 2] - gz) / cell);
        if (cx < 0 || cz < 0 || cx >= nx || cz >= nz) continue;
        const size_t c = static_cast<size_t>(cx) * nz + cz;
        if (y >= bandLow && y <= bandHigh) blocked[c] += 1.0;
        if (y < bandLow && y >= kWorldFloorY - kSupportDepth) floor[c] = 1.0;
    }
    // A cell has floor under it when a floor point lies within two cells: scans sample the
    // floor more sparsely than the grid.
    AreaSums floorPoints(floor, nx, nz);
    std::vector<double> supported(floor.size(), 0.0);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j)
            supported[static_cast<size_t>(i) * nz + j] =
                floorPoints.Sum(i - 2, i + 3, j - 2, j + 3) > 0.0 ? 1.0 : 0.0;
    AreaSums blockedSums(blocked, nx, nz), floorSums(supported, nx, nz);
    bool found = false;
    double best = 0;
    for (int i = std::min(0, nx - wx); i <= std::max(0, nx - wx); ++i) {
        for (int j = std::min(0, nz - wz); j <= std::max(0, nz - wz); ++j) {
            // The elephant stands over cells i, j; the cloud moves the other way.
            const glm::dvec2 m((before - i) * static_cast<double>(cell),
                               (beforeZ - j) * static_cast<double>(cell));
            // A move of the cloud towards the eye (+z) counts four times: it puts the cloud
            // between the eye and the elephant, where the start view would not show it.
            const double distance = m.x * m.x + (m.y > 0 ? 4.0 : 1.0) * m.y * m.y;
            if (found && distance >= best) continue;
            if (blockedSums.Sum(i, i + wx, j, j + wz) > 0.0) continue;
            // Beside an object (a cloud without a floor), the elephant reaches out of its box:
            // wholly inside it, a spot with no points around is the hollow of the scanned
            // object, which hides it. A room's inside is where the elephant belongs.
            if (beside && object && gx + i * cell >= boxMin.x && gx + (i + wx) * cell <= boxMax.x &&
                gz + j * cell >= boxMin.z && gz + (j + wz) * cell <= boxMax.z)
                continue;
            if (needFloor && floorSums.Sum(i, i + wx, j, j + wz) < kSupportShare * wx * wz)
                continue;
            const glm::vec3 shift(static_cast<float>(m.x), 0.0f, static_cast<float>(m.y));
            if (!InStartView(e, boxMin + shift, boxMax + shift, beside)) continue;
            found = true;
            best = distance;
            *move = m;
        }
    }
    return found;
}

}  // namespace

std::vector<float> PlacedPoints(const ImportedCloud& cloud, const CloudPlacement& placement) {
    std::vector<float> world(cloud.positions.size());
    const glm::dmat3 turn(placement.turn);
    for (size_t i = 0; i + 2 < cloud.positions.size(); i += 3) {
        const glm::dvec3 p(cloud.positions[i], cloud.positions[i + 1], cloud.positions[i + 2]);
        const glm::dvec3 w = placement.scale * (turn * p) + placement.translation;
        for (int k = 0; k < 3; ++k) world[i + k] = static_cast<float>(w[k]);
    }
    return world;
}

size_t LeaveOutFarPoints(ImportedCloud* cloud) {
    const size_t n = PointCount(*cloud);
    // Below this many points the quantiles are the extremes themselves.
    if (n <= static_cast<size_t>(1.0 / kBulkShare)) return 0;
    double lo[3], hi[3], size = 0;
    std::vector<float> along(n);
    for (int k = 0; k < 3; ++k) {
        for (size_t i = 0; i < n; ++i) along[i] = cloud->positions[3 * i + k];
        lo[k] = Quantile(along, kBulkShare);
        hi[k] = Quantile(along, 1.0 - kBulkShare);
        size = std::max(size, hi[k] - lo[k]);
    }
    if (!(size > 0)) return 0;  // the bulk is one place: nothing to measure "far" by
    const bool colors = !cloud->colors.empty();
    const bool intensity = !cloud->intensity.empty();
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        bool near = true;
        for (int k = 0; k < 3; ++k) {
            const double c = cloud->positions[3 * i + k];
            near = near && c >= lo[k] - kFarReach * size && c <= hi[k] + kFarReach * size;
        }
        if (!near) continue;
        for (int k = 0; k < 3; ++k) {
            cloud->positions[3 * kept + k] = cloud->positions[3 * i + k];
            if (colors) cloud->colors[3 * kept + k] = cloud->colors[3 * i + k];
        }
        if (intensity) cloud->intensity[kept] = cloud->intensity[i];
        ++kept;
    }
    cloud->positions.resize(3 * kept);
    if (colors) cloud->colors.resize(3 * kept);
    if (intensity) cloud->intensity.resize(kept);
    return n - kept;
}

bool PlaceCloud(const ImportedCloud& cloud, const CloudOptions& options, const StartSpace& elephant,
                CloudPlacement* out, std::string* error) {
    CloudPlacement placement;
    // The house is read as the program reads its own house file: file z is the height and file
    // y the depth. After the turn that brings the up axis to +y, the depth is therefore
    // mirrored, so that a z-up file is placed by a scale and a translation only, and the
    // program's own house comes back where it was.
    placement.turn = glm::mat3(glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, -1)) *
                     UpAxisRotation(options.up);
    const size_t n = PointCount(cloud);
    std::vector<float> heights(n);
    glm::dvec3 lo(1e300), hi(-1e300);
    for (size_t i = 0; i < n; ++i) {
        const glm::dvec3 q = glm::dmat3(placement.turn) * glm::dvec3(cloud.positions[3 * i],
                                                                     cloud.positions[3 * i + 1],
                                                                     cloud.positions[3 * i + 2]);
        heights[i] = static_cast<float>(q.y);
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    const glm::dvec3 extent = hi - lo;
    const double largest = std::max(extent.x, std::max(extent.y, extent.z));
    char text[256];
    if (options.floorGiven) {
        // A floor above every point puts the whole cloud under the ground; one further below
        // the points than the cloud is large leaves it floating over nothing.
        if (!(options.floor <= hi.y && options.floor >= lo.y - largest)) {
            // Said in the file's coordinates, as the user gave the floor.
            const double o = (options.up.negative ? -1 : 1) * cloud.origin[options.up.axis];
            std::snprintf(text, sizeof text,
                          "--floor %g: the cloud's heights are %g .. %g; its floor must lie at "
                          "most %g below them and not above them",
                          options.floor + o, lo.y + o, hi.y + o, largest);
            *error = text;
            return false;
        }
        placement.floor = options.floor;
        placement.floorFound = true;
        const double band = 0.01 * (hi.y - lo.y);
        for (float h : heights) placement.floorPoints += std::fabs(h - options.floor) <= band;
    } else {
        FloorLayer layer;
        placement.floorFound = FindFloor(heights, &layer);
        placement.floor = layer.floor;
        placement.floorPoints = layer.points;
    }
    if (options.scale > 0) {
        placement.scale = options.scale;
    } else {
        const double fits[3] = {(kWorldMaxX - kWorldMinX) / (hi.x - lo.x),
                                (kWorldTopY - kWorldFloorY) / (hi.y - placement.floor),
                                (kWorldMaxZ - kWorldMinZ) / (hi.z - lo.z)};
        double scale = 0;
        for (double fit : fits)
            if (fit > 0 && std::isfinite(fit) && (scale == 0 || fit < scale)) scale = fit;
        placement.scale = scale > 0 ? scale : 1.0;
    }
    const double s = placement.scale;
    placement.translation = glm::dvec3(0.5 * (kWorldMinX + kWorldMaxX) - s * 0.5 * (lo.x + hi.x),
                                       kWorldFloorY - s * placement.floor,
                                       0.5 * (kWorldMinZ + kWorldMaxZ) - s * 0.5 * (lo.z + hi.z));
    // A given scale can take the cloud where floats no longer hold it to the collision test's
    // precision, or shrink it into one splat.
    const glm::dvec3 worldLo = s * lo + placement.translation,
                     worldHi = s * hi + placement.translation;
    double reach = 0;
    for (int k = 0; k < 3; ++k)
        reach = std::max(reach, std::max(std::fabs(worldLo[k]), std::fabs(worldHi[k])));
    if (!(reach <= kWorldReach) || (largest > 0 && s * largest < kSmallestHouse)) {
        const bool given = options.scale > 0;
        std::snprintf(text, sizeof text,
                      "%s%g: the cloud would be %g world units large and reach %g from the "
                      "origin; it must be at least %g large and stay within %g",
                      given ? "--scale " : "the fitted scale ", s, s * largest, reach,
                      kSmallestHouse, kWorldReach);
        *error = text;
        return false;
    }

    const std::vector<float> world = PlacedPoints(cloud, placement);
    glm::vec3 boxMin(1e30f), boxMax(-1e30f);
    for (size_t i = 0; i + 2 < world.size(); i += 3) {
        const glm::vec3 p(world[i], world[i + 1], world[i + 2]);
        boxMin = glm::min(boxMin, p);
        boxMax = glm::max(boxMax, p);
    }
    placement.startFree = FindFreeMove(world, boxMin, boxMax, placement.floorFound, false, false,
                                       elephant, &placement.moved);
    // Nowhere free on the floor inside the cloud: free beside it rather than in contact. A floor
    // the user gave is kept, and the warning says that the start is not free on it.
    if (!placement.startFree && !options.floorGiven)
        placement.startBeside = placement.startFree = FindFreeMove(
            world, boxMin, boxMax, false, true, !placement.floorFound, elephant, &placement.moved);
    const glm::vec3 shift(static_cast<float>(placement.moved.x), 0.0f,
                          static_cast<float>(placement.moved.y));
    placement.translation += glm::dvec3(shift);
    placement.boxMin = boxMin + shift;
    placement.boxMax = boxMax + shift;
    *out = placement;
    return true;
}
