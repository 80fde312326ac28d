// What the display draws of a house bigger than HousePointBudget: per node of HHLod a leading
// share of its points, the share falling with the square of the distance beyond a reach K
// (found per view so that the frame draws at most the budget), the distance being the eye's,
// or near the elephant half the eye's plus the distance to the elephant's box; and the splats of a
// share f grown to cover the spacing of the points kept (the node's over sqrt(f)), so the surfaces
// stay closed. The vertex stage applies the same rule per point (HouseLodGrowth in
// shaders/common/vertex.glsl): a point beyond its own share is dropped, so the detail changes
// smoothly inside a node. Nodes out of view are left out. The collision passes never use it.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "model/house_lod.h"

struct HouseLodChoice {
    // The reach K in world units; 0 when every point in view is drawn whole.
    float reach = 0.0f;
    // Runs of the house's streams, as glMultiDrawArrays takes them.
    std::vector<GLint> firsts;
    std::vector<GLsizei> counts;
    int64_t points = 0;  // in the runs
    // Of those, about how many the vertex stage keeps (each node's share at its centre): what
    // the budget bounds.
    int64_t kept = 0;
    // The smallest eye distance of the nodes drawn (their boxes grown by their splats' reach):
    // what the splat bound needs, infinite when none is drawn; and of each run's node.
    float nearest = 0.0f;
    std::vector<float> runNearest;
};

// A kept point's splat grows from at most this many times its node's spacing, by the share's
// inverse square root (LOD_COVER of shaders/common/vertex.glsl).
constexpr float HouseLodCover = 1.5f;

// A bound of the world radius a splat can grow to at distance distance under reach reach: 0
// within the reach (the splats keep their radius). Its side in pixels is the same at every
// distance.
float HouseLodGrownRadius(const HouseLod& lod, float reach, float distance);

// Near the elephant's anchor box a point counts as this share of its eye distance plus its
// distance to the box, when that is less (LOD_ANCHOR_GAIN of the vertex stage).
constexpr float HouseLodAnchorGain = 0.5f;

// Where the anchor lies without an elephant: so far that no point is near it.
constexpr float HouseLodNoAnchor = 1e30f;

// The runs for the view volume of projection * view (a target width pixels wide), with the
// elephant's anchor box [anchorMin, anchorMax] (world units) and the
// splats' largest world radius splatRadius: the largest reach at which about budget points are
// kept (whole nodes in view when they all fit).
void ChooseHouseLod(const HouseLod& lod, const glm::mat4& view, const glm::mat4& projection,
                    int width, const float anchorMin[3], const float anchorMax[3],
                    float splatRadius, int64_t budget, HouseLodChoice* choice);

// The elephant's box in the world at its pose, grown outward to a lattice of half its size:
// so an elephant step changes it, and with it the house's picture, only when the box crosses
// the lattice. The point HouseLodNoAnchor without an elephant.
void HouseLodAnchor(float anchorMin[3], float anchorMax[3]);

// Whether the house is drawn by HHLod at all (a house over the budget).
bool HouseLodOn();
// Whether the anchor moved since the house was last drawn by HHLod: the kept house layers
// are then stale (DisplayFrame).
bool HouseLodAnchorMoved();

// The choice for the display's current view, projection, layers and anchor: made again only
// when one of them (or the house) changed, so the house's passes of one frame draw alike.
const HouseLodChoice& CurrentHouseLod();

// The level of detail's inputs for a draw of the choice, with the house's streams bound and a
// display program current: the rank stream, "LodReach" and "LodAnchorMin/Max". EndHouseLod
// makes "LodRank" a constant 0 and "LodReach" 0 again, so that other draws keep every point.
void BeginHouseLod(const HouseLodChoice& choice);
void EndHouseLod();
// The choice's runs as points, between BeginHouseLod and EndHouseLod.
void DrawHouseLodPoints(const HouseLodChoice& choice);
