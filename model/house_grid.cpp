#include "model/house_grid.h"

#include <algorithm>
#include <cmath>

int64_t HouseGridCellCap(int64_t pointCount) {
    return std::min<int64_t>(4194304, std::max<int64_t>(4096, 2 * pointCount));
}

static double CellCount(const float extent[3], float size, int dims[3]) {
    double cells = 1.0;
    for (int a = 0; a < 3; ++a) {
        const double d = std::max(1.0, std::ceil(static_cast<double>(extent[a]) / size));
        dims[a] = static_cast<int>(std::min(d, 2147483647.0));
        cells *= d;
    }
    return cells;
}

// A cell a few ball radii wide holds every ball of its points but a thin shell, so a box meets
// few cells beyond those it must; a house whose bounds would need too many such cells gets
// the smallest size within the cap instead.
static float ChooseCellSize(const float extent[3], float maxRadius, int64_t cap, int dims[3]) {
    const double volume = static_cast<double>(extent[0]) * extent[1] * extent[2];
    const float widest = std::max({extent[0], extent[1], extent[2]});
    float size = std::max({4.0f * maxRadius, static_cast<float>(std::cbrt(volume / cap)),
                           widest / static_cast<float>(cap)});
    if (!(size > 0.0f)) size = 1.0f;  // every point at one place, no radii
    // The volume bound ignores the rounding up of each axis: grow until the count fits.
    while (CellCount(extent, size, dims) > static_cast<double>(cap)) size *= 1.01f;
    return size;
}

int HouseGridCell(const HouseGrid& grid, int axis, float value) {
    const float t = (value - grid.origin[axis]) / grid.cellSize;
    if (!(t > 0.0f)) return 0;
    const int last = grid.dims[axis] - 1;
    if (t >= static_cast<float>(last)) return last;
    return static_cast<int>(t);
}

static size_t CellOf(const HouseGrid& grid, const float* p) {
    const size_t x = static_cast<size_t>(HouseGridCell(grid, 0, p[0]));
    const size_t y = static_cast<size_t>(HouseGridCell(grid, 1, p[1]));
    const size_t z = static_cast<size_t>(HouseGridCell(grid, 2, p[2]));
    return x + static_cast<size_t>(grid.dims[0]) * (y + static_cast<size_t>(grid.dims[1]) * z);
}

void BuildHouseGrid(const std::vector<float>& positions, const std::vector<float>& radii,
                    int pointCount, HouseGrid* grid) {
    static uint64_t builds = 0;
    *grid = HouseGrid();
    grid->build = ++builds;
    const size_t n = static_cast<size_t>(std::max(0, pointCount));
    if (n == 0 || positions.size() < 3 * n) return;
    for (int a = 0; a < 3; ++a) grid->origin[a] = grid->extentMax[a] = positions[a];
    for (size_t i = 1; i < n; ++i) {
        for (int a = 0; a < 3; ++a) {
            grid->origin[a] = std::min(grid->origin[a], positions[3 * i + a]);
            grid->extentMax[a] = std::max(grid->extentMax[a], positions[3 * i + a]);
        }
    }
    float maxRadius = 0.0f;
    for (size_t i = 0; i < std::min(n, radii.size()); ++i) {
        if (std::isfinite(radii[i])) maxRadius = std::max(maxRadius, radii[i]);
    }
    float extent[3];
    for (int a = 0; a < 3; ++a) extent[a] = grid->extentMax[a] - grid->origin[a];
    grid->cellSize = ChooseCellSize(extent, maxRadius, HouseGridCellCap(pointCount), grid->dims);

    // Counting sort by cell: stable, so each cell keeps its points in file order. A point's
    // cell is found again in the second pass rather than kept: 4 bytes a point less at the
    // load's peak, for a few operations a point.
    const size_t cells = static_cast<size_t>(grid->dims[0]) * grid->dims[1] * grid->dims[2];
    grid->cellStart.assign(cells + 1, 0);
    for (size_t i = 0; i < n; ++i) ++grid->cellStart[CellOf(*grid, &positions[3 * i]) + 1];
    for (size_t c = 0; c < cells; ++c) grid->cellStart[c + 1] += grid->cellStart[c];
    std::vector<uint32_t> next(grid->cellStart.begin(), grid->cellStart.end() - 1);
    grid->indices.resize(n);
    for (size_t i = 0; i < n; ++i)
        grid->indices[next[CellOf(*grid, &positions[3 * i])]++] = static_cast<uint32_t>(i);
}

int HouseGridRanges(const HouseGrid& grid, const float boxMin[3], const float boxMax[3],
                    std::vector<HouseGridRange>* ranges) {
    ranges->clear();
    if (grid.indices.empty()) return 0;
    int lo[3];
    int hi[3];
    for (int a = 0; a < 3; ++a) {
        if (!(boxMin[a] <= boxMax[a])) return 0;
        if (boxMax[a] < grid.origin[a] || boxMin[a] > grid.extentMax[a]) return 0;
        lo[a] = HouseGridCell(grid, a, boxMin[a]);
        hi[a] = HouseGridCell(grid, a, boxMax[a]);
    }
    int total = 0;
    const size_t dx = static_cast<size_t>(grid.dims[0]);
    const size_t dy = static_cast<size_t>(grid.dims[1]);
    for (int z = lo[2]; z <= hi[2]; ++z) {
        for (int y = lo[1]; y <= hi[1]; ++y) {
            const size_t row = dx * (static_cast<size_t>(y) + dy * static_cast<size_t>(z));
            const uint32_t first = grid.cellStart[row + static_cast<size_t>(lo[0])];
            const uint32_t end = grid.cellStart[row + static_cast<size_t>(hi[0]) + 1];
            if (end == first) continue;
            total += static_cast<int>(end - first);
            if (!ranges->empty() && ranges->back().first + ranges->back().count == first) {
                ranges->back().count += end - first;
            } else {
                ranges->push_back({first, end - first});
            }
        }
    }
    return total;
}
