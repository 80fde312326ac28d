// The house's points ordered by the cells of a uniform grid, so that a pass that needs only
// the points near a box (the elephant's, grown by what can still touch it) draws those cells'
// points instead of the whole cloud. The vertex streams keep their file order; only an index
// array is sorted, and the positions stay with whoever gave them (a grid holds none of its own:
// a big house would hold every position twice).
#pragma once

#include <cstdint>
#include <vector>

// Cells are numbered x fastest, then y, then z: the cells of one x-row of a box are one run of
// the sorted indices.
struct HouseGrid {
    float origin[3] = {0.0f, 0.0f, 0.0f};     // smallest x, y, z of the points
    float extentMax[3] = {0.0f, 0.0f, 0.0f};  // largest x, y, z of the points
    float cellSize = 0.0f;
    int dims[3] = {0, 0, 0};  // cells per axis; all 0 for a house without points
    // cellStart[c] .. cellStart[c + 1] - 1: the positions in indices of cell c's points
    // (cell count + 1 entries).
    std::vector<uint32_t> cellStart;
    std::vector<uint32_t> indices;  // every point index once, by cell, file order within a cell
    // Which build this is: every BuildHouseGrid gives a new number, so that whatever keeps
    // figures of a grid knows when they are stale.
    uint64_t build = 0;
};

// A run of the sorted indices: indices[first] .. indices[first + count - 1].
struct HouseGridRange {
    uint32_t first;
    uint32_t count;
};

// Most cells a grid gets for a house of pointCount points: twice the point count, at least
// 4096 and at most 4194304 (16 MiB of cell starts), so that the cell starts never outweigh
// the index array by much, whatever the house.
int64_t HouseGridCellCap(int64_t pointCount);

// The grid of pointCount points (3 floats each in positions) with ball radii radii (one per
// point): cells of four times the largest radius, or larger where the house's bounds would
// need more than HouseGridCellCap cells. Points must be finite (the loader drops the others).
void BuildHouseGrid(const std::vector<float>& positions, const std::vector<float>& radii,
                    int pointCount, HouseGrid* grid);

// Grid cell of a point (or box corner) on one axis, clamped to the grid.
int HouseGridCell(const HouseGrid& grid, int axis, float value);

// The runs of indices of the cells that meet the world box [boxMin, boxMax]: on each axis the
// cells from HouseGridCell of boxMin to that of boxMax, so every point inside the box is in a
// run. Runs come in increasing order, adjacent ones merged, empty ones left out; returns the
// number of points in them.
// A box that is empty (a minimum above its maximum, or not a number) or lies wholly beside the
// points meets no cell: no runs, 0.
int HouseGridRanges(const HouseGrid& grid, const float boxMin[3], const float boxMax[3],
                    std::vector<HouseGridRange>* ranges);
