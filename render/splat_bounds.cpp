/*
 * Bounds splat sizes by turning each question into the maximum of an affine function over a box.
 * Matrix rows supply those functions: the eye-space z row gives depth, and sums of clip rows give
 * the view planes. NearestHouseCellDepth builds the planes once, discards empty or outside cells
 * and keeps the smallest depth, and SplatSideAt turns a depth into pixels.
 */
#include "render/splat_bounds.h"

#include <algorithm>
#include <limits>

// The quotient reduces to n: with n = 1 and f = 3, -3 / (-2 - 1) = 1.
float NearPlaneDistance(const glm::mat4& projection) {
    // glm::perspective: [2][2] = -(f + n) / (f - n), [3][2] = -2 f n / (f - n).
    return projection[3][2] / (projection[2][2] - 1.0f);
}

float BoxMaximum(const glm::vec4& row, const float boxMin[3], const float boxMax[3]) {
    float value = row[3];
    for (int a = 0; a < 3; ++a) value += row[a] * (row[a] > 0.0f ? boxMax[a] : boxMin[a]);
    return value;
}

// glm indexes columns first, so a row takes one element from each column.
glm::vec4 MatrixRow(const glm::mat4& m, int r) {
    return glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]);
}

float NearestEyeDepth(const glm::mat4& eyeFromModel, const float boxMin[3], const float boxMax[3]) {
    // -z is nearest where z is largest.
    return -BoxMaximum(MatrixRow(eyeFromModel, 2), boxMin, boxMax);
}

float SplatSideAt(float radius, const glm::mat4& projection, int height, float depth) {
    const float nearest = std::max(depth, NearPlaneDistance(projection));
    // The negated test also catches a NaN depth, giving infinity rather than too small a bound.
    if (!(nearest > 0.0f)) return std::numeric_limits<float>::infinity();
    // Radius 0.1, projection[1][1] 2, height 600 and depth 4 give 30 pixels; an infinite depth
    // gives 1.
    return std::max(radius * projection[1][1] * static_cast<float>(height) / nearest, 1.0f);
}

ViewVolume WidenedViewVolume(const glm::mat4& clip, int width) {
    // The four side planes of clip space, widened (w * widen +- x >= 0, the same in y), and
    // the near plane (w + z >= 0).
    const float widen = 1.0f + 4.0f / static_cast<float>(std::max(width, 1));
    const glm::vec4 x = MatrixRow(clip, 0);
    const glm::vec4 y = MatrixRow(clip, 1);
    // Clip x spans 2w over the width, so 4 / width is two pixels: at 800, widen is 1.005.
    const glm::vec4 w = MatrixRow(clip, 3) * widen;
    return {{w + x, w - x, w + y, w - y, MatrixRow(clip, 3) + MatrixRow(clip, 2)}};
}

bool BoxOutside(const ViewVolume& volume, const float lo[3], const float hi[3]) {
    for (const glm::vec4& plane : volume.planes) {
        if (BoxMaximum(plane, lo, hi) < 0.0f) return true;
    }
    // A box beyond a corner of the volume can get here, which only lets the bound grow.
    return false;
}

float NearestHouseCellDepth(const HouseGrid& grid, const glm::mat4& view,
                            const glm::mat4& projection, int width, float reach) {
    const ViewVolume volume = WidenedViewVolume(projection * view, width);
    const glm::vec4 eyeZ = MatrixRow(view, 2);
    float nearest = std::numeric_limits<float>::infinity();
    for (int k = 0; k < grid.dims[2]; ++k) {
        for (int j = 0; j < grid.dims[1]; ++j) {
            for (int i = 0; i < grid.dims[0]; ++i) {
                const size_t cell = (static_cast<size_t>(k) * grid.dims[1] + j) * grid.dims[0] + i;
                // Equal neighbouring starts mean an empty cell; cellStart therefore needs one
                // entry past the last cell.
                if (grid.cellStart[cell + 1] == grid.cellStart[cell]) continue;
                const int index[3] = {i, j, k};
                float lo[3];
                float hi[3];
                for (int a = 0; a < 3; ++a) {
                    lo[a] = grid.origin[a] + grid.cellSize * static_cast<float>(index[a]) - reach;
                    hi[a] =
                        grid.origin[a] + grid.cellSize * static_cast<float>(index[a] + 1) + reach;
                }
                // The depth may be negative for a box reaching behind the eye; SplatSideAt raises
                // it to the near plane.
                if (!BoxOutside(volume, lo, hi))
                    nearest = std::min(nearest, -BoxMaximum(eyeZ, lo, hi));
            }
        }
    }
    return nearest;
}
