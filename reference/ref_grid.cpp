/*
 * Sorts the house points into a uniform grid, so a box query can go straight to the cells it
 * meets. The build takes the bounds of the finite points, picks a cell size, then fills the CSR
 * arrays by a counting sort. Build and query turn coordinates into cells through the same clamped
 * function, so they agree at the borders.
 */
#include "reference/ref_grid.h"

#include <algorithm>
#include <cmath>

// Clamps before the cast, so a value far outside still fits an int and lands in a border cell.
// dims[axis] must be at least 1.
static int CellOf(const RefHouseGrid& grid, int axis, double value) {
    const double c = std::floor((value - grid.origin[axis]) / grid.cellSize);
    return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(grid.dims[axis] - 1)));
}

std::shared_ptr<RefHouseGrid> BuildRefHouseGrid(const std::vector<float>& points) {
    auto grid = std::make_shared<RefHouseGrid>();
    const size_t count = points.size() / 3;
    grid->pointCount = count;
    double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    size_t finite = 0;
    auto isFinite = [&points](size_t i) {
        return std::isfinite(points[3 * i]) && std::isfinite(points[3 * i + 1]) &&
               std::isfinite(points[3 * i + 2]);
    };
    for (size_t i = 0; i < count; ++i) {
        if (!isFinite(i)) continue;
        ++finite;
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min<double>(lo[a], points[3 * i + a]);
            hi[a] = std::max<double>(hi[a], points[3 * i + a]);
        }
    }
    if (finite == 0) {
        grid->cellStart.assign(1, 0);
        return grid;
    }
    const double extent[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
    const double longest = std::max({extent[0], extent[1], extent[2]});
    // A flat or tiny cloud has no volume to share out: any side length is as good as another.
    const double volume = std::max(extent[0], longest * 1e-3) *
                          std::max(extent[1], longest * 1e-3) * std::max(extent[2], longest * 1e-3);
    // The side of a cube holding four points on average: 500 points in a 10 x 10 x 10 box give
    // cbrt(1000 * 4 / 500) = 2, hence 6 cells a side.
    double cell = std::cbrt(volume * 4.0 / static_cast<double>(finite));
    cell = std::max(cell, longest / 512.0);
    // Points that all coincide give a size of 0, which CellOf would divide by.
    if (!(cell > 0.0) || !std::isfinite(cell)) cell = 1.0;
    grid->cellSize = cell;
    for (int a = 0; a < 3; ++a) {
        grid->origin[a] = lo[a];
        grid->dims[a] = std::min(512, 1 + static_cast<int>(extent[a] / cell));
    }

    const size_t cells = static_cast<size_t>(grid->dims[0]) * grid->dims[1] * grid->dims[2];
    std::vector<int32_t> cellOfPoint(count, -1);
    grid->cellStart.assign(cells + 1, 0);
    for (size_t i = 0; i < count; ++i) {
        if (!isFinite(i)) continue;
        const int cx = CellOf(*grid, 0, points[3 * i]), cy = CellOf(*grid, 1, points[3 * i + 1]),
                  cz = CellOf(*grid, 2, points[3 * i + 2]);
        cellOfPoint[i] = (cz * grid->dims[1] + cy) * grid->dims[0] + cx;
        ++grid->cellStart[cellOfPoint[i] + 1];
    }
    // Counts sit one slot late, so the running sum yields starts: cells of 2, 0 and 3 points turn
    // 0, 2, 0, 3 into 0, 2, 2, 5.
    for (size_t c = 0; c < cells; ++c) grid->cellStart[c + 1] += grid->cellStart[c];
    std::vector<int32_t> next(grid->cellStart.begin(), grid->cellStart.end() - 1);
    grid->index.resize(finite);
    grid->xyz.resize(3 * finite);
    for (size_t i = 0; i < count; ++i) {
        if (cellOfPoint[i] < 0) continue;
        const int32_t at = next[cellOfPoint[i]]++;
        grid->index[at] = static_cast<int32_t>(i);
        for (int a = 0; a < 3; ++a) grid->xyz[3 * at + a] = points[3 * i + a];
    }
    return grid;
}

const RefHouseGrid& SceneHouseGrid(RefScene& scene) {
    if (!scene.houseGrid || scene.houseGrid->pointCount != scene.housePoints.size() / 3) {
        scene.houseGrid = BuildRefHouseGrid(scene.housePoints);
    }
    return *scene.houseGrid;
}

bool RefGridCells(const RefHouseGrid& grid, const double boxMin[3], const double boxMax[3],
                  int lo[3], int hi[3]) {
    // A grid without points has dims of 0, which leave CellOf no valid range.
    if (grid.index.empty()) return false;
    for (int a = 0; a < 3; ++a) {
        const double gridMax = grid.origin[a] + grid.dims[a] * grid.cellSize;
        // The negated test also turns away a NaN bound before it reaches CellOf.
        if (!(boxMax[a] >= grid.origin[a] && boxMin[a] <= gridMax)) return false;
        lo[a] = CellOf(grid, a, boxMin[a]);
        hi[a] = CellOf(grid, a, boxMax[a]);
    }
    return true;
}
