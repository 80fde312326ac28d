// Uniform grid over the house points, built once per scene: the points of a cell lie side by
// side (CSR arrays), so a query for a box reads only the cells that meet it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "reference/reference.h"

struct RefHouseGrid {
    size_t pointCount = 0;  // house points the grid was built from, finite or not
    double origin[3] = {0, 0, 0};
    double cellSize = 1.0;
    int dims[3] = {0, 0, 0};
    // Points of cell c at cellStart[c] .. cellStart[c + 1] - 1, x fastest: their house point
    // index (ascending within a cell) and their x, y, z. Points with a coordinate that is not
    // finite are in no cell: no box holds them.
    std::vector<int32_t> cellStart;
    std::vector<int32_t> index;
    std::vector<float> xyz;
};

// Cells of about four points each over the points' bounds, at most 512 a side.
std::shared_ptr<RefHouseGrid> BuildRefHouseGrid(const std::vector<float>& points);

// The scene's grid, built when missing or made from another number of points.
const RefHouseGrid& SceneHouseGrid(RefScene& scene);

// Cell range [lo, hi] (inclusive) that holds every grid point within the box; false when no
// cell does.
bool RefGridCells(const RefHouseGrid& grid, const double boxMin[3], const double boxMax[3],
                  int lo[3], int hi[3]);
