#include "elephant_model.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "elephant_mesh.h"
#include "elephant_shape.h"

namespace {

using glm::dmat4;
using glm::dvec3;

constexpr int kMaxInfluences = 4;
constexpr double kSoleHeight = -0.8;

struct VertexWeights {
    int bone[kMaxInfluences];
    double weight[kMaxInfluences];
};

// Each vertex follows the bones of the parts it lies closest to; parts nearly as close as the
// closest one share it, which smooths the bend where two parts are blended together.
std::vector<VertexWeights> SkinWeights(const ElephantShape& shape, const RestMesh& mesh) {
    const double falloff = 0.025;
    std::vector<VertexWeights> weights(mesh.vertices.size());
    std::vector<double> part_distance(shape.parts.size());
    for (size_t v = 0; v < mesh.vertices.size(); ++v) {
        double closest = 1e9;
        for (size_t i = 0; i < shape.parts.size(); ++i) {
            part_distance[i] = PartDistance(shape.parts[i], mesh.vertices[v]);
            closest = std::min(closest, part_distance[i]);
        }
        double per_bone[kBoneCount] = {};
        for (size_t i = 0; i < shape.parts.size(); ++i)
            per_bone[shape.parts[i].bone] += std::exp(-(part_distance[i] - closest) / falloff);
        VertexWeights& w = weights[v];
        double total = 0.0;
        for (int k = 0; k < kMaxInfluences; ++k) {
            int best = 0;
            for (int b = 1; b < kBoneCount; ++b)
                if (per_bone[b] > per_bone[best]) best = b;
            w.bone[k] = best;
            w.weight[k] = per_bone[best];
            total += per_bone[best];
            per_bone[best] = 0.0;
        }
        for (int k = 0; k < kMaxInfluences; ++k) w.weight[k] /= total;
    }
    return weights;
}

// The leg a vertex moves with (-1 for none), and the part of that leg's swing it keeps when the
// leg is tucked under the belly: none at the top of the upper leg, where the skin meets the
// belly, all of it from the knee down. The upper leg then curves a little instead of turning
// rigidly into the body, and the foot follows the same path as before.
struct LegShare {
    int leg;
    double share;
};

std::vector<LegShare> LegShares(const ElephantShape& shape, const RestMesh& mesh,
                                const std::vector<VertexWeights>& weights) {
    std::vector<LegShare> shares(mesh.vertices.size(), LegShare{-1, 1.0});
    for (size_t v = 0; v < mesh.vertices.size(); ++v) {
        double heaviest = 0.0;
        for (int k = 0; k < kMaxInfluences; ++k) {
            int b = weights[v].bone[k];
            if (b >= kBoneLegUpper && weights[v].weight[k] > heaviest) {
                heaviest = weights[v].weight[k];
                shares[v].leg = (b - kBoneLegUpper) / 2;
            }
        }
        if (shares[v].leg < 0) continue;
        double top = shape.bones[LegUpperBone(shares[v].leg)].pivot.y - 0.25;
        double knee = shape.bones[LegLowerBone(shares[v].leg)].pivot.y;
        double x = std::clamp((top - mesh.vertices[v].y) / (top - knee), 0.0, 1.0);
        shares[v].share = x * x * (3.0 - 2.0 * x);
    }
    return shares;
}

dmat4 TurnAbout(const dvec3& pivot, double degrees, const dvec3& axis) {
    dmat4 m = glm::translate(dmat4(1.0), pivot);
    m = glm::rotate(m, glm::radians(degrees), axis);
    return glm::translate(m, -pivot);
}

struct LegMotion {
    double swing;  // upper leg about its hip, degrees about x; negative swings it forward
    double bend;   // lower leg about its knee
};

// Whether a swing carries the leg in under the belly: fore legs back, hind legs forward.
bool SwingsUnderBelly(int leg, double swing) {
    return leg >= 2 ? swing < 0.0 : swing > 0.0;
}

// Transverse gallop: the two hind legs a little apart in phase, the fore legs likewise,
// fore and hind roughly in opposition. Under the belly the swing eases off towards 15 degrees
// (22 for the outward swing): a leg swung further rigidly about its hip enters the belly.
// tanh keeps the swing's rate continuous where it changes side.
LegMotion GallopLeg(int leg, double t) {
    const double tau = 6.283185307179586;
    const double phase[4] = {0.55, 0.65, 0.05, 0.15};
    double s = tau * (t - phase[leg]);
    double swing = -22.0 * std::sin(s);
    if (SwingsUnderBelly(leg, swing)) swing = 15.0 * std::tanh(swing / 15.0);
    double lift = std::max(0.0, std::cos(s));  // the foot is lifted while it swings forward
    return {swing, 48.0 * lift * lift};
}

// How much of a leg's swing the skin near the body gives up, in [0, 1]: none while the leg
// swings outwards, all of it once the leg is 8 degrees under the belly, smoothly in between.
double TuckOf(int leg, double swing) {
    if (!SwingsUnderBelly(leg, swing)) return 0.0;
    double x = std::min(1.0, std::abs(swing) / 8.0);
    return x * x * (3.0 - 2.0 * x);
}

// Bone matrices of the gallop at phase t in [0, 1).
void GallopPose(const ElephantShape& shape, double t, dmat4 bones[kBoneCount]) {
    const double tau = 6.283185307179586;
    const dvec3 x_axis(1, 0, 0), y_axis(0, 1, 0), z_axis(0, 0, 1);
    dmat4 local[kBoneCount];
    auto pivot = [&](int b) { return shape.bones[b].pivot; };

    local[kBoneRoot] = TurnAbout(pivot(kBoneRoot), 3.0 * std::sin(tau * t), x_axis);
    local[kBoneHead] = TurnAbout(pivot(kBoneHead), 4.0 * std::sin(tau * t + 1.0), x_axis);
    local[kBoneTrunk1] = TurnAbout(pivot(kBoneTrunk1), 7.0 * std::sin(tau * t), y_axis);
    local[kBoneTrunk2] = TurnAbout(pivot(kBoneTrunk2), 10.0 * std::sin(tau * t - 0.6), z_axis);
    local[kBoneTrunk3] =
        TurnAbout(pivot(kBoneTrunk3), 14.0 * std::sin(tau * t - 1.2), z_axis) *
        TurnAbout(pivot(kBoneTrunk3), -12.0 * (0.5 + 0.5 * std::sin(tau * t)), x_axis);
    double flap = 12.0 * std::sin(tau * t);
    local[kBoneEarLeft] = TurnAbout(pivot(kBoneEarLeft), flap, y_axis);
    local[kBoneEarRight] = TurnAbout(pivot(kBoneEarRight), -flap, y_axis);
    local[kBoneTail1] = TurnAbout(pivot(kBoneTail1), 18.0 * std::sin(tau * t), z_axis);
    local[kBoneTail2] = TurnAbout(pivot(kBoneTail2), 24.0 * std::sin(tau * t - 0.8), z_axis);

    for (int leg = 0; leg < 4; ++leg) {
        LegMotion m = GallopLeg(leg, t);
        local[LegUpperBone(leg)] = TurnAbout(pivot(LegUpperBone(leg)), m.swing, x_axis);
        local[LegLowerBone(leg)] = TurnAbout(pivot(LegLowerBone(leg)), m.bend, x_axis);
    }
    for (int b = 0; b < kBoneCount; ++b) {
        int parent = shape.bones[b].parent;
        bones[b] = parent < 0 ? local[b] : bones[parent] * local[b];
    }
}

std::vector<float> VertexNormals(const std::vector<float>& positions,
                                 const std::vector<int>& faces) {
    std::vector<dvec3> sum(positions.size() / 3, dvec3(0.0));
    auto at = [&](int v) {
        return dvec3(positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]);
    };
    for (size_t f = 0; f + 2 < faces.size(); f += 3) {
        dvec3 a = at(faces[f]), b = at(faces[f + 1]), c = at(faces[f + 2]);
        dvec3 n = glm::cross(b - a, c - a);  // length is twice the area: area weighting
        for (int k = 0; k < 3; ++k) sum[faces[f + k]] += n;
    }
    std::vector<float> normals(positions.size());
    for (size_t v = 0; v < sum.size(); ++v) {
        double len = glm::length(sum[v]);
        dvec3 n = len > 0 ? sum[v] / len : dvec3(0, 1, 0);
        for (int k = 0; k < 3; ++k) normals[3 * v + k] = static_cast<float>(n[k]);
    }
    return normals;
}

}  // namespace

ElephantModel MakeElephant(ModelDetail detail) {
    ElephantShape shape = MakeElephantShape(detail);
    RestMesh mesh = MeshElephantShape(shape, detail);
    std::vector<VertexWeights> weights = SkinWeights(shape, mesh);
    std::vector<LegShare> shares = LegShares(shape, mesh, weights);

    ElephantModel model;
    model.vertex_count = static_cast<int>(mesh.vertices.size());
    model.faces = mesh.faces;
    model.frames.resize(kElephantFrameCount);
    std::vector<dvec3> posed(mesh.vertices.size());
    for (int frame = 0; frame < kElephantFrameCount; ++frame) {
        double t = static_cast<double>(frame) / kElephantFrameCount;
        dmat4 bones[kBoneCount];
        GallopPose(shape, t, bones);
        LegMotion legs[4];
        double tuck[4];
        for (int leg = 0; leg < 4; ++leg) {
            legs[leg] = GallopLeg(leg, t);
            tuck[leg] = TuckOf(leg, legs[leg].swing);
        }
        double lowest = 1e9;
        for (size_t v = 0; v < mesh.vertices.size(); ++v) {
            glm::dvec4 rest(mesh.vertices[v], 1.0);
            glm::dvec4 p(0.0);
            int leg = shares[v].leg;
            if (leg < 0 || tuck[leg] == 0.0 || shares[v].share == 1.0) {
                for (int k = 0; k < kMaxInfluences; ++k)
                    p += weights[v].weight[k] * (bones[weights[v].bone[k]] * rest);
            } else {
                // This vertex's own pair of leg bones, with the part of the swing it keeps.
                int upper = LegUpperBone(leg), lower = LegLowerBone(leg);
                double swing = legs[leg].swing * (1.0 - tuck[leg] * (1.0 - shares[v].share));
                dmat4 own[2];
                own[0] = bones[shape.bones[upper].parent] *
                         TurnAbout(shape.bones[upper].pivot, swing, dvec3(1, 0, 0));
                own[1] =
                    own[0] * TurnAbout(shape.bones[lower].pivot, legs[leg].bend, dvec3(1, 0, 0));
                for (int k = 0; k < kMaxInfluences; ++k) {
                    int b = weights[v].bone[k];
                    const dmat4& m = b == upper ? own[0] : (b == lower ? own[1] : bones[b]);
                    p += weights[v].weight[k] * (m * rest);
                }
            }
            posed[v] = dvec3(p);
            lowest = std::min(lowest, posed[v].y);
        }
        // Keep the lowest sole on the ground line and let the body leave it in the
        // suspension phases, so the feet never sink below y = -0.8.
        double hop = 0.05 * std::max(0.0, std::sin(2.0 * 6.283185307179586 * t));
        double lift = kSoleHeight - lowest + hop;
        ElephantFrame& out = model.frames[frame];
        out.positions.resize(3 * posed.size());
        for (size_t v = 0; v < posed.size(); ++v) {
            out.positions[3 * v] = static_cast<float>(posed[v].x);
            out.positions[3 * v + 1] = static_cast<float>(posed[v].y + lift);
            out.positions[3 * v + 2] = static_cast<float>(posed[v].z);
        }
        out.normals = VertexNormals(out.positions, model.faces);
    }
    return model;
}
