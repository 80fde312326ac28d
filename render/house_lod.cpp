#include "render/house_lod.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/model_state.h"
#include "render/binding.h"
#include "render/camera.h"
#include "render/programs.h"
#include "render/render_state.h"
#include "render/splat_bounds.h"

namespace {

// The share of a node's points drawn at distance d: whole within the reach, then falling with
// the square of the distance, as the spacing a splat must cover grows with it.
float Share(float reach, float distance) {
    if (!(distance > reach)) return 1.0f;
    const float r = reach / distance;
    return r * r;
}

// The points a node draws for a share: every point of rank at most share (the vertex stage's
// rule), with one to spare for rounding.
int64_t KeptPoints(uint32_t count, float share) {
    const double kept = std::floor(static_cast<double>(share) * count) + 2.0;
    return static_cast<int64_t>(std::min(kept, static_cast<double>(count)));
}

float BoxDistance(const float aMin[3], const float aMax[3], const float bMin[3],
                  const float bMax[3]) {
    float sum = 0.0f;
    for (int a = 0; a < 3; ++a) {
        const float gap = std::max({0.0f, bMin[a] - aMax[a], aMin[a] - bMax[a]});
        sum += gap * gap;
    }
    return std::sqrt(sum);
}

struct Visible {
    uint32_t node;
    float distance;  // the nearest distance of its points, as HouseLodGrowth measures it
    float nearest;   // the nearest eye distance of its grown box
    float typical;   // the distance of its box's centre, as HouseLodGrowth measures it
};

// The nodes in the view volume with their boxes grown by margin(node's farthest eye depth).
template <typename Margin>
void VisibleNodes(const HouseLod& lod, const glm::mat4& view, const glm::mat4& projection,
                  int width, const float anchorMin[3], const float anchorMax[3], Margin margin,
                  std::vector<Visible>* visible) {
    const ViewVolume volume = WidenedViewVolume(projection * view, width);
    const glm::vec4 eyeZ = MatrixRow(view, 2);
    visible->clear();
    for (size_t i = 0; i < lod.nodes.size(); ++i) {
        const HouseLodNode& node = lod.nodes[i];
        const float nearest = -BoxMaximum(eyeZ, node.boxMin, node.boxMax);
        const float grow = margin(BoxMaximum(-eyeZ, node.boxMin, node.boxMax));
        float lo[3];
        float hi[3];
        for (int a = 0; a < 3; ++a) {
            lo[a] = node.boxMin[a] - grow;
            hi[a] = node.boxMax[a] + grow;
        }
        if (BoxOutside(volume, lo, hi)) continue;
        const float anchor = BoxDistance(node.boxMin, node.boxMax, anchorMin, anchorMax);
        const float depth = std::max(nearest, 0.0f);
        float centre[3];
        for (int a = 0; a < 3; ++a) centre[a] = 0.5f * (node.boxMin[a] + node.boxMax[a]);
        const float centreDepth = std::max(0.0f, -BoxMaximum(eyeZ, centre, centre));
        const float centreAnchor = BoxDistance(centre, centre, anchorMin, anchorMax);
        visible->push_back(
            {static_cast<uint32_t>(i), std::min(depth, HouseLodAnchorGain * depth + anchor),
             -BoxMaximum(eyeZ, lo, hi),
             std::min(centreDepth, HouseLodAnchorGain * centreDepth + centreAnchor)});
    }
}

// The points the vertex stage keeps at a reach, about: each node's share at its centre. (The
// runs hold more, up to the share at a node's nearest point, but the splats of the points
// beyond their own share are dropped before they cost a fragment.)
int64_t PointsAt(const HouseLod& lod, const std::vector<Visible>& visible, float reach) {
    int64_t sum = 0;
    for (const Visible& v : visible)
        sum += KeptPoints(lod.nodes[v.node].count, Share(reach, v.typical));
    return sum;
}

// The largest reach whose points fit the budget (0 when all of them do).
float ReachFor(const HouseLod& lod, const std::vector<Visible>& visible, int64_t budget) {
    int64_t all = 0;
    for (const Visible& v : visible) all += lod.nodes[v.node].count;
    if (all <= budget) return 0.0f;
    float lo = 1e-6f;
    float hi = 1e-6f;
    for (const Visible& v : visible) hi = std::max(hi, v.distance);
    if (PointsAt(lod, visible, lo) > budget) return lo;  // the smallest share of every node
    for (int step = 0; step < 40; ++step) {
        const float mid = std::sqrt(lo * hi);
        if (PointsAt(lod, visible, mid) <= budget) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return lo;
}

}  // namespace

float HouseLodGrownRadius(const HouseLod& lod, float reach, float distance) {
    if (!(reach > 0.0f) || !(distance > reach)) return 0.0f;
    return HouseLodCover * lod.largestSpacing * distance / reach;
}

void ChooseHouseLod(const HouseLod& lod, const glm::mat4& view, const glm::mat4& projection,
                    int width, const float anchorMin[3], const float anchorMax[3],
                    float splatRadius, int64_t budget, HouseLodChoice* choice) {
    std::vector<Visible> visible;
    // Splats beside the view reach into it by their radius, grown with the distance beyond the
    // reach: the nodes are chosen for the splats' first radius, then again for the radii that
    // choice gives.
    VisibleNodes(
        lod, view, projection, width, anchorMin, anchorMax, [&](float) { return splatRadius; },
        &visible);
    float reach = ReachFor(lod, visible, budget);
    if (reach > 0.0f) {
        VisibleNodes(
            lod, view, projection, width, anchorMin, anchorMax,
            [&](float farthest) {
                return std::max(splatRadius, HouseLodGrownRadius(lod, reach, farthest));
            },
            &visible);
        reach = ReachFor(lod, visible, budget);
    }
    choice->reach = reach;
    choice->kept = reach > 0.0f ? PointsAt(lod, visible, reach) : 0;
    choice->firsts.clear();
    choice->counts.clear();
    choice->runNearest.clear();
    choice->points = 0;
    choice->nearest = std::numeric_limits<float>::infinity();
    for (const Visible& v : visible) {
        choice->nearest = std::min(choice->nearest, v.nearest);
        choice->runNearest.push_back(v.nearest);
        const HouseLodNode& node = lod.nodes[v.node];
        const int64_t kept = reach > 0.0f ? KeptPoints(node.count, Share(reach, v.distance))
                                          : static_cast<int64_t>(node.count);
        choice->firsts.push_back(static_cast<GLint>(node.first));
        choice->counts.push_back(static_cast<GLsizei>(kept));
        choice->points += kept;
    }
    if (!(reach > 0.0f)) choice->kept = choice->points;
}

void HouseLodAnchor(float anchorMin[3], float anchorMax[3]) {
    if (ElephVertexCount <= 0) {
        std::fill(anchorMin, anchorMin + 3, HouseLodNoAnchor);
        std::fill(anchorMax, anchorMax + 3, HouseLodNoAnchor);
        return;
    }
    const float* lo = ElephFrameBoundsMin[ElephFrame - 1];
    const float* hi = ElephFrameBoundsMax[ElephFrame - 1];
    const float* m = ElephModelMatrix;
    float side = 0.0f;
    for (int a = 0; a < 3; ++a) {
        anchorMin[a] = anchorMax[a] = m[12 + a];
        for (int c = 0; c < 3; ++c) {
            const float p = m[4 * c + a] * lo[c];
            const float q = m[4 * c + a] * hi[c];
            anchorMin[a] += std::min(p, q);
            anchorMax[a] += std::max(p, q);
        }
        side = std::max(side, anchorMax[a] - anchorMin[a]);
    }
    const float lattice = 0.5f * side;
    if (!(lattice > 0.0f) || !std::isfinite(lattice)) return;
    for (int a = 0; a < 3; ++a) {
        anchorMin[a] = lattice * std::floor(anchorMin[a] / lattice);
        anchorMax[a] = lattice * std::ceil(anchorMax[a] / lattice);
    }
}

bool HouseLodOn() {
    return !HHLod.nodes.empty() && HHLodRankBuffer != 0;
}

namespace {

// The choice CurrentHouseLod made last and what it was made for (written by it alone).
struct KeptChoice {
    HouseLodChoice choice;
    unsigned uploads = 0;
    float view[16] = {};
    float projection[16] = {};
    float anchor[6] = {};
    int layer[2] = {0, 0};
    int budget = -1;
    float radius = -1.0f;
} Kept;

bool SameAnchor(const float anchorMin[3], const float anchorMax[3]) {
    return std::equal(anchorMin, anchorMin + 3, Kept.anchor) &&
           std::equal(anchorMax, anchorMax + 3, Kept.anchor + 3);
}

}  // namespace

bool HouseLodAnchorMoved() {
    if (!HouseLodOn()) return false;
    float lo[3];
    float hi[3];
    HouseLodAnchor(lo, hi);
    return !SameAnchor(lo, hi);
}

const HouseLodChoice& CurrentHouseLod() {
    float lo[3];
    float hi[3];
    HouseLodAnchor(lo, hi);
    const float radius = HouseSplatScale * HHMaxSplatRadius;
    const bool same = Kept.uploads == HHUploadCount && SameAnchor(lo, hi) &&
                      Kept.layer[0] == LayerWidth && Kept.layer[1] == LayerHeight &&
                      Kept.budget == HousePointBudget && Kept.radius == radius &&
                      std::equal(ViewMatrix, ViewMatrix + 16, Kept.view) &&
                      std::equal(ProjectionMatrix, ProjectionMatrix + 16, Kept.projection);
    if (same) return Kept.choice;
    ChooseHouseLod(HHLod, MatrixFromArray(ViewMatrix), MatrixFromArray(ProjectionMatrix),
                   LayerWidth, lo, hi, radius, HousePointBudget, &Kept.choice);
    Kept.uploads = HHUploadCount;
    std::copy(lo, lo + 3, Kept.anchor);
    std::copy(hi, hi + 3, Kept.anchor + 3);
    Kept.layer[0] = LayerWidth;
    Kept.layer[1] = LayerHeight;
    Kept.budget = HousePointBudget;
    Kept.radius = radius;
    std::copy(ViewMatrix, ViewMatrix + 16, Kept.view);
    std::copy(ProjectionMatrix, ProjectionMatrix + 16, Kept.projection);
    return Kept.choice;
}

void BeginHouseLod(const HouseLodChoice& choice) {
    SetUniformFloat("LodReach", choice.reach);
    glUniform3fv(UniformLocation("LodAnchorMin"), 1, Kept.anchor);
    glUniform3fv(UniformLocation("LodAnchorMax"), 1, Kept.anchor + 3);
    glBindBuffer(GL_ARRAY_BUFFER, HHLodRankBuffer);
    glVertexAttribPointer(AttribLodRank, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glVertexAttribDivisor(AttribLodRank, 0);
    glEnableVertexAttribArray(AttribLodRank);
}

void EndHouseLod() {
    glDisableVertexAttribArray(AttribLodRank);
    glVertexAttrib2f(AttribLodRank, 0.0f, 0.0f);
    SetUniformFloat("LodReach", 0.0f);
}

void DrawHouseLodPoints(const HouseLodChoice& choice) {
    const GLsizei runs = static_cast<GLsizei>(choice.counts.size());
    if (MultiDrawOffered) {
        glMultiDrawArrays(GL_POINTS, choice.firsts.data(), choice.counts.data(), runs);
    } else {
        for (GLsizei r = 0; r < runs; ++r)
            glDrawArrays(GL_POINTS, choice.firsts[r], choice.counts[r]);
    }
}
