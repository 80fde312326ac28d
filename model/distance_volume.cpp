/*
 * Turns a triangle mesh into a grid of signed distances, negative inside, and reads that grid back
 * at a point. The size and the sign of a distance come from separate steps over one shared Grid:
 * closest points are found near the triangles and spread outwards, then rays along the three axes
 * vote on which samples lie inside. BuildDistanceVolume checks its input first, because the steps
 * after it index arrays and divide by the spacing without checks of their own.
 * SampleDistanceVolume needs the sample layout that Grid::Index writes, so a change to one must be
 * made in the other.
 */
#include "model/distance_volume.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct Vec3 {
    float x, y, z;
};
Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator*(float s, Vec3 a) {
    return {s * a.x, s * a.y, s * a.z};
}
float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The point of triangle abc closest to p (Ericson, Real-Time Collision Detection, 5.1.5).
Vec3 ClosestOnTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c) {
    // The dot products place p against the corners first, then the edges, and each test relies on
    // the ones before it having failed. What is left at the end projects inside the triangle.
    const Vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    const Vec3 bp = p - b;
    const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    // d1 - d3 is the squared length of ab, so the quotient is how far along the edge p projects.
    // With a = (0,0,0), b = (2,0,0), c = (0,2,0) and p = (0.5,-1,0), d1 = 1, d3 = -3 and vc = -8,
    // which gives 1/4 of ab: (0.5,0,0).
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + (d1 / (d1 - d3)) * ab;
    const Vec3 cp = p - c;
    const float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + (d2 / (d2 - d6)) * ac;
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f) {
        return b + ((d4 - d3) / ((d4 - d3) + (d5 - d6))) * (c - b);
    }
    // va, vb and vc are the unscaled weights of a, b and c. In the same triangle, p = (0.5,0.5,1)
    // gives 8, 4 and 4, so the result is a + 0.25 ab + 0.25 ac = (0.5,0.5,0).
    const float denominator = 1.0f / (va + vb + vc);
    return a + (vb * denominator) * ab + (vc * denominator) * ac;
}

// A lattice of cubic cells: n counts samples along each axis, not the gaps between them, and
// origin is the position of sample (0,0,0).
struct Grid {
    int n[3];
    float origin[3];
    float h;
    // x runs fastest, then y, then z: with n = {4,3,2}, sample (1,2,1) is at 1 + 4 * (2 + 3 * 1) =
    // 21. The casts keep the products out of int range limits on large grids.
    size_t Index(int i, int j, int k) const {
        return static_cast<size_t>(i) +
               static_cast<size_t>(n[0]) * (j + static_cast<size_t>(n[1]) * k);
    }
    Vec3 Sample(int i, int j, int k) const {
        return {origin[0] + i * h, origin[1] + j * h, origin[2] + k * h};
    }
};

// The index is not checked here; BuildDistanceVolume has already refused indices outside the
// vertex array.
Vec3 Corner(const float* positions, int32_t index) {
    const float* p = positions + 3 * static_cast<size_t>(index);
    return {p[0], p[1], p[2]};
}

float Axis(Vec3 v, int a) {
    return a == 0 ? v.x : a == 1 ? v.y : v.z;
}

// The samples within one spacing of a triangle's box take their distance to it exactly; every
// other sample then takes the nearest of its neighbours' closest points, sweeping the grid in
// its eight diagonal orders (twice), which carries the surface's closest points through the volume.
void UnsignedDistances(const Grid& g, const float* positions, const int32_t* triangles,
                       int triangleCount, std::vector<float>& squared, std::vector<Vec3>& closest) {
    const size_t total = static_cast<size_t>(g.n[0]) * g.n[1] * g.n[2];
    // Infinity marks a sample that has no closest point yet; its entry in closest means nothing
    // until squared becomes finite.
    squared.assign(total, std::numeric_limits<float>::infinity());
    closest.assign(total, Vec3{0.0f, 0.0f, 0.0f});
    for (int t = 0; t < triangleCount; ++t) {
        const Vec3 a = Corner(positions, triangles[3 * t]);
        const Vec3 b = Corner(positions, triangles[3 * t + 1]);
        const Vec3 c = Corner(positions, triangles[3 * t + 2]);
        int low[3], high[3];
        for (int axis = 0; axis < 3; ++axis) {
            const float lo = std::min({Axis(a, axis), Axis(b, axis), Axis(c, axis)});
            const float hi = std::max({Axis(a, axis), Axis(b, axis), Axis(c, axis)});
            // Clamped to the grid, since the rounding outwards can step past its edge. A box from
            // 2.3 to 4.1 spacings covers samples 2 to 5.
            low[axis] = std::max(0, static_cast<int>(std::floor((lo - g.origin[axis]) / g.h)));
            high[axis] =
                std::min(g.n[axis] - 1, static_cast<int>(std::ceil((hi - g.origin[axis]) / g.h)));
        }
        for (int k = low[2]; k <= high[2]; ++k) {
            for (int j = low[1]; j <= high[1]; ++j) {
                for (int i = low[0]; i <= high[0]; ++i) {
                    const Vec3 p = g.Sample(i, j, k);
                    const Vec3 q = ClosestOnTriangle(p, a, b, c);
                    const Vec3 d = p - q;
                    const float s = Dot(d, d);
                    const size_t at = g.Index(i, j, k);
                    if (s < squared[at]) {
                        squared[at] = s;
                        closest[at] = q;
                    }
                }
            }
        }
    }
    // The second round lets closest points found late in the first reach samples that were visited
    // before them.
    for (int round = 0; round < 2; ++round) {
        for (int order = 0; order < 8; ++order) {
            // Each bit of order reverses one axis: order 5 runs x and z downwards and y upwards.
            const int step[3] = {order & 1 ? -1 : 1, order & 2 ? -1 : 1, order & 4 ? -1 : 1};
            int from[3], to[3];
            for (int axis = 0; axis < 3; ++axis) {
                from[axis] = step[axis] > 0 ? 0 : g.n[axis] - 1;
                to[axis] = step[axis] > 0 ? g.n[axis] : -1;
            }
            for (int k = from[2]; k != to[2]; k += step[2]) {
                for (int j = from[1]; j != to[1]; j += step[1]) {
                    for (int i = from[0]; i != to[0]; i += step[0]) {
                        const size_t at = g.Index(i, j, k);
                        const Vec3 p = g.Sample(i, j, k);
                        // These neighbours lie behind the sweep and were already updated in it, so
                        // one pass can carry a closest point across the whole grid.
                        const int neighbour[3][3] = {
                            {i - step[0], j, k}, {i, j - step[1], k}, {i, j, k - step[2]}};
                        for (const auto& m : neighbour) {
                            if (m[0] < 0 || m[0] >= g.n[0] || m[1] < 0 || m[1] >= g.n[1] ||
                                m[2] < 0 || m[2] >= g.n[2])
                                continue;
                            const size_t from_at = g.Index(m[0], m[1], m[2]);
                            if (!std::isfinite(squared[from_at])) continue;
                            // The distance is measured afresh from p to the neighbour's surface
                            // point, not added up step by step. A stored value is therefore the
                            // distance to a real point of the surface: it may be slightly too
                            // long, but not too short beyond rounding.
                            const Vec3 d = p - closest[from_at];
                            const float s = Dot(d, d);
                            if (s < squared[at]) {
                                squared[at] = s;
                                closest[at] = closest[from_at];
                            }
                        }
                    }
                }
            }
        }
    }
}

// Adds 1 to votes[s] for every sample s that the ray along `axis` through it reaches after an
// odd number of crossings of the surface. The rays run a hair beside the samples, so that a
// mesh's plane of symmetry through a row of samples does not make them graze edges.
void VoteInsideAlong(int axis, const Grid& g, const float* positions, const int32_t* triangles,
                     int triangleCount, std::vector<uint8_t>& votes) {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const double shiftU = 1.23e-4 * g.h, shiftV = 3.71e-4 * g.h;
    // One list of crossings for each ray, with u running fastest.
    std::vector<std::vector<float>> crossings(static_cast<size_t>(g.n[u]) * g.n[v]);
    for (int t = 0; t < triangleCount; ++t) {
        const Vec3 corner[3] = {Corner(positions, triangles[3 * t]),
                                Corner(positions, triangles[3 * t + 1]),
                                Corner(positions, triangles[3 * t + 2])};
        double pu[3], pv[3], pa[3];
        for (int c = 0; c < 3; ++c) {
            pu[c] = Axis(corner[c], u);
            pv[c] = Axis(corner[c], v);
            pa[c] = Axis(corner[c], axis);
        }
        // Twice the signed area of the triangle seen along the ray. Zero means it is edge-on and
        // has no single crossing point. Dividing by the signed value below makes the weights
        // positive inside for either winding.
        const double area = (pu[1] - pu[0]) * (pv[2] - pv[0]) - (pv[1] - pv[0]) * (pu[2] - pu[0]);
        if (area == 0.0) continue;
        const int iu0 = std::max(
            0, static_cast<int>(std::floor((std::min({pu[0], pu[1], pu[2]}) - g.origin[u]) / g.h)));
        const int iu1 = std::min(
            g.n[u] - 1,
            static_cast<int>(std::ceil((std::max({pu[0], pu[1], pu[2]}) - g.origin[u]) / g.h)));
        const int iv0 = std::max(
            0, static_cast<int>(std::floor((std::min({pv[0], pv[1], pv[2]}) - g.origin[v]) / g.h)));
        const int iv1 = std::min(
            g.n[v] - 1,
            static_cast<int>(std::ceil((std::max({pv[0], pv[1], pv[2]}) - g.origin[v]) / g.h)));
        for (int jv = iv0; jv <= iv1; ++jv) {
            for (int ju = iu0; ju <= iu1; ++ju) {
                const double qu = g.origin[u] + ju * g.h + shiftU;
                const double qv = g.origin[v] + jv * g.h + shiftV;
                double w[3];
                for (int e = 0; e < 3; ++e) {
                    const int a = (e + 1) % 3, b = (e + 2) % 3;
                    // The weight of corner e comes from the edge opposite it. The three add up to
                    // 1, so they also interpolate the crossing's coordinate along the axis.
                    w[e] = ((pu[b] - pu[a]) * (qv - pv[a]) - (pv[b] - pv[a]) * (qu - pu[a])) / area;
                }
                if (w[0] < 0.0 || w[1] < 0.0 || w[2] < 0.0) continue;
                const double at = w[0] * pa[0] + w[1] * pa[1] + w[2] * pa[2];
                crossings[static_cast<size_t>(ju) + static_cast<size_t>(g.n[u]) * jv].push_back(
                    static_cast<float>(at));
            }
        }
    }
    for (int jv = 0; jv < g.n[v]; ++jv) {
        for (int ju = 0; ju < g.n[u]; ++ju) {
            std::vector<float>& line =
                crossings[static_cast<size_t>(ju) + static_cast<size_t>(g.n[u]) * jv];
            if (line.empty()) continue;
            // Crossings arrive in triangle order, but the walk below moves forward only and needs
            // them ascending.
            std::sort(line.begin(), line.end());
            size_t passed = 0;
            for (int ia = 0; ia < g.n[axis]; ++ia) {
                const float position = g.origin[axis] + ia * g.h;
                while (passed < line.size() && line[passed] < position) ++passed;
                // With samples at 0, 1, 2, 3, 4 and crossings at 1 and 3, the samples at 2 and 3
                // get a vote: a crossing exactly at a sample is not yet passed.
                if (passed % 2 == 0) continue;
                int index[3];
                index[axis] = ia;
                index[u] = ju;
                index[v] = jv;
                ++votes[g.Index(index[0], index[1], index[2])];
            }
        }
    }
}

}  // namespace

bool BuildDistanceVolume(const float* positions, int vertexCount, const int32_t* triangles,
                         int triangleCount, float margin, int longestSide, DistanceVolume* volume) {
    *volume = DistanceVolume();
    // Written as !(margin >= 0) so that a NaN margin is refused too. The volume is reset before
    // this, so a failed build does not leave an earlier result behind.
    if (vertexCount <= 0 || triangleCount <= 0 || longestSide < 4 || !(margin >= 0.0f))
        return false;
    float low[3], high[3];
    for (int a = 0; a < 3; ++a) low[a] = high[a] = positions[a];
    for (size_t i = 0; i < 3 * static_cast<size_t>(vertexCount); ++i) {
        if (!std::isfinite(positions[i])) return false;
        low[i % 3] = std::min(low[i % 3], positions[i]);
        high[i % 3] = std::max(high[i % 3], positions[i]);
    }
    for (int t = 0; t < 3 * triangleCount; ++t) {
        if (triangles[t] < 0 || triangles[t] >= vertexCount) return false;
    }
    float longest = 0.0f;
    for (int a = 0; a < 3; ++a) longest = std::max(longest, high[a] - low[a] + 2.0f * margin);
    // A mesh shrunk to one point with no margin would give a spacing of zero, which later steps
    // divide by.
    if (!(longest > 0.0f)) return false;
    Grid g;
    g.h = longest / static_cast<float>(longestSide - 1);
    for (int a = 0; a < 3; ++a) {
        const float side = high[a] - low[a] + 2.0f * margin;
        // One more sample than gaps, and at least two, because sampling needs a full cell on each
        // axis. With h = 1, a side of 2.5 takes 3 gaps and 4 samples; centring puts the spare 0.5
        // half on each side.
        g.n[a] = std::max(2, static_cast<int>(std::ceil(side / g.h)) + 1);
        // Centred on the mesh's box, so the margin is the same on both sides.
        g.origin[a] = 0.5f * (low[a] + high[a]) - 0.5f * g.h * (g.n[a] - 1);
    }

    std::vector<float> squared;
    std::vector<Vec3> closest;
    UnsignedDistances(g, positions, triangles, triangleCount, squared, closest);
    std::vector<uint8_t> votes(squared.size(), 0);
    for (int axis = 0; axis < 3; ++axis) {
        VoteInsideAlong(axis, g, positions, triangles, triangleCount, votes);
    }

    for (int a = 0; a < 3; ++a) {
        volume->size[a] = g.n[a];
        volume->origin[a] = g.origin[a];
    }
    volume->spacing = g.h;
    volume->distance.resize(squared.size());
    for (size_t s = 0; s < squared.size(); ++s) {
        const float d = std::sqrt(squared[s]);
        // Two of the three axes must agree, so rays misled along one axis, such as through a hole
        // in the mesh, are outvoted by the others.
        volume->distance[s] = votes[s] >= 2 ? -d : d;
    }
    return true;
}

// Blends the eight samples around the point. Beyond the grid it takes the value at the nearest
// point of the grid's box and adds the distance to that point, an estimate that keeps growing
// outwards.
float SampleDistanceVolume(const DistanceVolume& v, const float point[3]) {
    if (v.distance.empty()) return std::numeric_limits<float>::infinity();
    float f[3];
    int i0[3];
    float outside = 0.0f;
    for (int a = 0; a < 3; ++a) {
        const float s = (point[a] - v.origin[a]) / v.spacing;
        const float clamped = std::min(std::max(s, 0.0f), static_cast<float>(v.size[a] - 1));
        outside += (s - clamped) * (s - clamped);
        // The last sample has no cell after it, so it is read as the far end of the one before:
        // with size 5, s = 4 gives i0 = 3 and f = 1.
        i0[a] = std::min(static_cast<int>(std::floor(clamped)), v.size[a] - 2);
        f[a] = clamped - static_cast<float>(i0[a]);
    }
    auto at = [&](int di, int dj, int dk) {
        return v.distance[static_cast<size_t>(i0[0] + di) +
                          static_cast<size_t>(v.size[0]) *
                              (i0[1] + dj + static_cast<size_t>(v.size[1]) * (i0[2] + dk))];
    };
    float value = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        // The bits of corner choose the near or far sample on each axis; corner 5 is far in x and
        // z and near in y, with weight f[0] * (1 - f[1]) * f[2].
        const int di = corner & 1, dj = (corner >> 1) & 1, dk = (corner >> 2) & 1;
        const float w =
            (di ? f[0] : 1.0f - f[0]) * (dj ? f[1] : 1.0f - f[1]) * (dk ? f[2] : 1.0f - f[2]);
        value += w * at(di, dj, dk);
    }
    // outside was summed in squared spacings, so its root is scaled back to the mesh's units.
    return value + std::sqrt(outside) * v.spacing;
}
