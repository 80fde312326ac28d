// Cheap bounds of the largest splat a draw holds, in pixels, from boxes instead of points: the
// draws use them to choose whether some splats may need more than the context's point size
// (and so a second, instanced-quad draw). A bound may be too large, never too small.
#pragma once

#include <glm/glm.hpp>

#include "model/house_grid.h"

// The vertex stage's splat sizes (shaders/common/vertex.glsl holds the same values): world
// radius = scale * "SplatRad" * model scale; display splats at most MaxSplatFraction of the
// layers' larger side.
constexpr float HouseSplatScale = 15.0f;
constexpr float ElephSplatScale = 1.5f;
constexpr float BallSplatScale = 1.0f;
constexpr float MaxSplatFraction = 0.25f;

// The largest value over the box [boxMin, boxMax] of the affine function row . (x, y, z, 1): at
// the corner that takes each axis's end on the side of the row's sign.
float BoxMaximum(const glm::vec4& row, const float boxMin[3], const float boxMax[3]);
// Row r of m.
glm::vec4 MatrixRow(const glm::mat4& m, int r);

// The view volume of `clip` (projection * view) as planes, p . (x, y, z, 1) >= 0 inside: its
// four sides widened by two pixels of a target `width` pixels wide, and the near plane.
struct ViewVolume {
    glm::vec4 planes[5];
};
ViewVolume WidenedViewVolume(const glm::mat4& clip, int width);
// Whether the box [lo, hi] lies wholly outside one of the volume's planes (a box that meets
// none of them is taken as in view).
bool BoxOutside(const ViewVolume& volume, const float lo[3], const float hi[3]);

// The eye distance of the near plane of a perspective projection.
float NearPlaneDistance(const glm::mat4& projection);

// The smallest eye distance (-z of eye space) of the model-space box [boxMin, boxMax] under
// eyeFromModel: 0 or less when the box reaches the eye plane.
float NearestEyeDepth(const glm::mat4& eyeFromModel, const float boxMin[3], const float boxMax[3]);

// The side in pixels of a splat of world radius radius at eye distance depth, as the vertex
// stage sizes it (its diameter in a target height pixels high, at least 1). The depth is taken
// as at least the near plane's, since the GL drops nearer splats.
float SplatSideAt(float radius, const glm::mat4& projection, int height, float depth);

// The smallest eye distance of the house grid's cells with points whose boxes, grown by reach
// world units, meet the view volume of projection * view (its sides widened by two pixels of
// a target width pixels wide, and cut by the near plane); infinite when none does.
float NearestHouseCellDepth(const HouseGrid& grid, const glm::mat4& view,
                            const glm::mat4& projection, int width, float reach);
