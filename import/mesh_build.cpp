#include "mesh_build.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <glm/glm.hpp>
#include <unordered_map>
#include <utility>

namespace {

uint32_t FloatBits(float f) {
    if (f == 0.0f) f = 0.0f;  // -0 and +0 are one place
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// Vertices that the file keeps apart only because of attributes the program does not read
// (texture coordinates, or one copy per face in STL) are one vertex: same position, and the
// same normal when the file gives normals. ids[i] is the welded vertex of raw vertex i, the
// welded vertices numbered in the order of their first raw vertex; returns their number.
// The table is open addressing over one flat array: a node-based map spends most of a
// million-vertex weld allocating and freeing its nodes.
int32_t Weld(const std::vector<float>& positions, const std::vector<float>* normals,
             std::vector<int32_t>* ids) {
    const size_t n = positions.size() / 3;
    const int words = normals ? 6 : 3;
    auto key = [&](size_t i, uint32_t* bits) {
        for (int k = 0; k < 3; ++k) bits[k] = FloatBits(positions[3 * i + k]);
        if (normals)
            for (int k = 0; k < 3; ++k) bits[3 + k] = FloatBits((*normals)[3 * i + k]);
    };
    size_t slots = 16;
    while (slots < 2 * n) slots *= 2;
    std::vector<int32_t> table(slots, -1);  // the first raw vertex of the slot's key
    ids->resize(n);
    int32_t welded = 0;
    for (size_t i = 0; i < n; ++i) {
        uint32_t bits[6], other[6];
        key(i, bits);
        uint64_t h = 1469598103934665603ull;
        for (int k = 0; k < words; ++k) h = (h ^ bits[k]) * 1099511628211ull;
        for (size_t slot = static_cast<size_t>(h ^ (h >> 29)) & (slots - 1);;
             slot = (slot + 1) & (slots - 1)) {
            const int32_t first = table[slot];
            if (first < 0) {
                table[slot] = static_cast<int32_t>(i);
                (*ids)[i] = welded++;
                break;
            }
            key(static_cast<size_t>(first), other);
            if (std::memcmp(bits, other, words * sizeof(uint32_t)) == 0) {
                (*ids)[i] = (*ids)[first];
                break;
            }
        }
    }
    return welded;
}

glm::vec3 At(const std::vector<float>& v, int32_t i) {
    return glm::vec3(v[3 * i], v[3 * i + 1], v[3 * i + 2]);
}
void Put(std::vector<float>* v, int32_t i, const glm::vec3& p) {
    (*v)[3 * i] = p.x;
    (*v)[3 * i + 1] = p.y;
    (*v)[3 * i + 2] = p.z;
}
void Append(std::vector<float>* v, const glm::vec3& p) {
    v->insert(v->end(), {p.x, p.y, p.z});
}

uint64_t EdgeKey(int32_t a, int32_t b) {
    if (a > b) std::swap(a, b);
    return static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32 | static_cast<uint32_t>(b);
}

// A vertex added by refinement, at the middle of two earlier ones.
struct Split {
    int32_t a, b;
};

// Splits every edge longer than maxEdge at its middle, pass after pass, and cuts the
// triangles along the new vertices. A split edge is split for both of its triangles, so the
// surface keeps its seams closed. Appends the new vertices to *positions. False, before the
// pass is made, when a pass would add more than kMostRefinedTriangles in all: a few large
// triangles could otherwise ask for millions.
bool Refine(std::vector<float>* positions, std::vector<int32_t>* triangles,
            std::vector<Split>* splits, float maxEdge) {
    const float limit = maxEdge * maxEdge;
    const size_t most = kMostRefinedTriangles + triangles->size() / 3;
    for (int pass = 0; pass < 32; ++pass) {
        std::unordered_map<uint64_t, int32_t> middle;
        const size_t count = triangles->size() / 3;
        for (size_t t = 0; t < count; ++t) {
            for (int e = 0; e < 3; ++e) {
                const int32_t a = (*triangles)[3 * t + e], b = (*triangles)[3 * t + (e + 1) % 3];
                const glm::vec3 pa = At(*positions, a), pb = At(*positions, b);
                const glm::vec3 d = pb - pa;
                if (glm::dot(d, d) <= limit) continue;
                auto inserted = middle.emplace(EdgeKey(a, b), 0);
                if (!inserted.second) continue;
                const size_t id = positions->size() / 3;
                // Every new vertex makes at least one more triangle.
                if (count + middle.size() > most) return false;
                inserted.first->second = static_cast<int32_t>(id);
                splits->push_back({a, b});
                Append(positions, 0.5f * (pa + pb));
            }
        }
        if (middle.empty()) return true;
        // A triangle with k split edges becomes k + 1.
        size_t made = 0;
        for (size_t t = 0; t < count; ++t) {
            ++made;
            for (int e = 0; e < 3; ++e)
                made += middle.count(
                    EdgeKey((*triangles)[3 * t + e], (*triangles)[3 * t + (e + 1) % 3]));
        }
        if (made > most) return false;
        std::vector<int32_t> next;
        next.reserve(triangles->size() * 2);
        auto emit = [&](int32_t a, int32_t b, int32_t c) { next.insert(next.end(), {a, b, c}); };
        for (size_t t = 0; t < count; ++t) {
            int32_t v[3], m[3];
            int marked = 0;
            for (int e = 0; e < 3; ++e) v[e] = (*triangles)[3 * t + e];
            for (int e = 0; e < 3; ++e) {
                auto found = middle.find(EdgeKey(v[e], v[(e + 1) % 3]));
                m[e] = found == middle.end() ? -1 : found->second;
                marked += m[e] >= 0;
            }
            // Turn the corners (keeping the winding) so that the cases below are canonical:
            // one split edge is edge 0; with two, edge 2 is the whole one.
            int r = 0;
            if (marked == 1) r = m[0] >= 0 ? 0 : (m[1] >= 0 ? 1 : 2);
            if (marked == 2) r = m[2] < 0 ? 0 : (m[0] < 0 ? 1 : 2);
            const int32_t a = v[r], b = v[(r + 1) % 3], c = v[(r + 2) % 3];
            const int32_t ab = m[r], bc = m[(r + 1) % 3], ca = m[(r + 2) % 3];
            if (marked == 0) {
                emit(a, b, c);
            } else if (marked == 1) {
                emit(a, ab, c);
                emit(ab, b, c);
            } else if (marked == 2) {
                emit(ab, b, bc);
                // The quad a, ab, bc, c along its shorter diagonal.
                const float d1 = glm::length(At(*positions, a) - At(*positions, bc));
                const float d2 = glm::length(At(*positions, ab) - At(*positions, c));
                if (d1 <= d2) {
                    emit(a, ab, bc);
                    emit(a, bc, c);
                } else {
                    emit(a, ab, c);
                    emit(ab, bc, c);
                }
            } else {
                emit(a, ab, ca);
                emit(ab, b, bc);
                emit(ca, bc, c);
                emit(ab, bc, ca);
            }
        }
        triangles->swap(next);
    }
    return true;
}

// Area-weighted vertex normals: each triangle adds its unnormalised normal (twice its area)
// to its corners, so large faces weigh more than the slivers around them.
std::vector<float> AreaWeightedNormals(const std::vector<float>& positions,
                                       const std::vector<int32_t>& triangles) {
    std::vector<glm::vec3> sum(positions.size() / 3, glm::vec3(0.0f));
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const int32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        const glm::vec3 pa = At(positions, a);
        const glm::vec3 n = glm::cross(At(positions, b) - pa, At(positions, c) - pa);
        sum[a] += n;
        sum[b] += n;
        sum[c] += n;
    }
    std::vector<float> normals(positions.size());
    for (size_t v = 0; v < sum.size(); ++v) {
        const float length = glm::length(sum[v]);
        Put(&normals, static_cast<int32_t>(v),
            length > 0.0f ? sum[v] / length : glm::vec3(0.0f, 1.0f, 0.0f));
    }
    return normals;
}

// Six times the enclosed volume, positive when the faces are wound counter-clockwise seen
// from outside. Measured from the box centre, which keeps the sum accurate for models far
// from the origin; for an open mesh it still tells which side most faces turn to.
double SignedVolume(const std::vector<float>& positions, const std::vector<int32_t>& triangles) {
    glm::dvec3 lo(1e300), hi(-1e300);
    for (size_t i = 0; i + 2 < positions.size(); i += 3) {
        const glm::dvec3 p(positions[i], positions[i + 1], positions[i + 2]);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const glm::dvec3 centre = 0.5 * (lo + hi);
    double volume = 0;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const glm::dvec3 a = glm::dvec3(At(positions, triangles[t])) - centre;
        const glm::dvec3 b = glm::dvec3(At(positions, triangles[t + 1])) - centre;
        const glm::dvec3 c = glm::dvec3(At(positions, triangles[t + 2])) - centre;
        volume += glm::dot(a, glm::cross(b, c));
    }
    return volume;
}

// Edges (between the triangles' spots) that one triangle alone uses. The edges are grouped by
// their lower spot (a counting sort), so that each group is a handful to compare.
size_t BoundaryEdges(const std::vector<int32_t>& triangles, const std::vector<int32_t>& spot) {
    int32_t spots = 0;
    for (int32_t s : spot) spots = std::max(spots, s + 1);
    std::vector<uint32_t> start(static_cast<size_t>(spots) + 1, 0);
    auto ends = [&](size_t t, int e) {
        const int32_t a = spot[triangles[t + e]], b = spot[triangles[t + (e + 1) % 3]];
        return std::make_pair(std::min(a, b), std::max(a, b));
    };
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        for (int e = 0; e < 3; ++e) ++start[ends(t, e).first + 1];
    for (int32_t s = 0; s < spots; ++s) start[s + 1] += start[s];
    std::vector<int32_t> higher(start[spots]);
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        for (int e = 0; e < 3; ++e) {
            const auto edge = ends(t, e);
            higher[fill[edge.first]++] = edge.second;
        }
    size_t boundary = 0;
    for (int32_t s = 0; s < spots; ++s) {
        std::sort(higher.begin() + start[s], higher.begin() + start[s + 1]);
        for (uint32_t i = start[s]; i < start[s + 1];) {
            uint32_t j = i + 1;
            while (j < start[s + 1] && higher[j] == higher[i]) ++j;
            boundary += j - i == 1;
            i = j;
        }
    }
    return boundary;
}

// Whether a triangle's corners lie on one line: the sine of its angle at the first corner is
// below what float positions can tell from zero. Such a triangle covers no area.
bool OnALine(const std::vector<float>& positions, const int32_t* corners) {
    const glm::dvec3 a(At(positions, corners[0])), b(At(positions, corners[1])),
        c(At(positions, corners[2]));
    const glm::dvec3 u = b - a, v = c - a;
    return glm::length(glm::cross(u, v)) <= 1e-6 * glm::length(u) * glm::length(v);
}

// The diameter of the ball around the vertices' middle (the median on every axis) that holds
// half of them: small only when half of the vertices lie close together.
double BulkDiameter(const std::vector<float>& positions) {
    const size_t n = positions.size() / 3;
    std::vector<double> along(n), distance(n, 0.0);
    double middle[3];
    for (int k = 0; k < 3; ++k) {
        for (size_t i = 0; i < n; ++i) along[i] = positions[3 * i + k];
        std::nth_element(along.begin(), along.begin() + n / 2, along.end());
        middle[k] = along[n / 2];
    }
    for (size_t i = 0; i < n; ++i) {
        double squared = 0;
        for (int k = 0; k < 3; ++k) {
            const double d = positions[3 * i + k] - middle[k];
            squared += d * d;
        }
        distance[i] = std::sqrt(squared);
    }
    std::nth_element(distance.begin(), distance.begin() + n / 2, distance.end());
    return 2 * distance[n / 2];
}

}  // namespace

bool BuildElephant(const std::vector<ImportedMesh>& series, const std::vector<std::string>& names,
                   int firstPose, const MeshOptions& options, ImportedElephant* out,
                   MeshReport* report, std::string* error) {
    *out = ImportedElephant();
    *report = MeshReport();
    const ImportedMesh& mesh = series[0];
    for (size_t s = 1; s < series.size(); ++s) {
        if (series[s].positions.size() != mesh.positions.size() ||
            series[s].triangles != mesh.triangles) {
            *error = names[s] + ": " + std::to_string(VertexCount(series[s])) + " vertices and " +
                     std::to_string(TriangleCount(series[s])) + " triangles, but the frames " +
                     "must have the " + std::to_string(VertexCount(mesh)) + " vertices and " +
                     std::to_string(TriangleCount(mesh)) + " triangles of " + names[0] +
                     ", in its order";
            return false;
        }
    }
    bool fileNormals = !mesh.normals.empty();
    for (const ImportedMesh& pose : series) fileNormals = fileNormals && !pose.normals.empty();
    report->fileVertices = VertexCount(mesh);
    report->fileTriangles = TriangleCount(mesh);
    report->normalsFromFile = fileNormals;

    std::vector<int32_t> weld, spot;
    const int32_t welded = Weld(mesh.positions, fileNormals ? &mesh.normals : nullptr, &weld);
    // Without the file's normals the two welds are one.
    if (fileNormals)
        Weld(mesh.positions, nullptr, &spot);
    else
        spot = weld;
    report->weldedVertices = static_cast<size_t>(welded);

    // Triangles on the welded vertices, without those that have two corners at one place;
    // vertices that no triangle uses are left out (they would be splats of nothing).
    std::vector<int32_t> rawOf(welded, -1), spotOf(welded, -1);
    for (size_t i = 0; i < weld.size(); ++i) {
        if (rawOf[weld[i]] < 0) rawOf[weld[i]] = static_cast<int32_t>(i);
        spotOf[weld[i]] = spot[i];
    }
    std::vector<int32_t> triangles;
    triangles.reserve(mesh.triangles.size());
    for (size_t t = 0; t < mesh.triangles.size(); t += 3) {
        const int32_t* raw = &mesh.triangles[t];
        if (spot[raw[0]] == spot[raw[1]] || spot[raw[1]] == spot[raw[2]] ||
            spot[raw[2]] == spot[raw[0]] || OnALine(mesh.positions, raw)) {
            ++report->droppedTriangles;
            continue;
        }
        triangles.insert(triangles.end(), {weld[raw[0]], weld[raw[1]], weld[raw[2]]});
    }
    if (triangles.empty()) {
        *error = names[0] +
                 ": every triangle is degenerate (two corners at one place, or all "
                 "three on a line)";
        return false;
    }
    std::vector<int32_t> compact(welded, -1), source;  // source: raw vertex of each new one
    std::vector<int32_t> vertexSpot;
    for (int32_t& v : triangles) {
        if (compact[v] < 0) {
            compact[v] = static_cast<int32_t>(source.size());
            source.push_back(rawOf[v]);
            vertexSpot.push_back(spotOf[v]);
        }
        v = compact[v];
    }

    // Into the program's axes (proper rotations only, so nothing is mirrored), then one scale
    // and translation for all poses, taken from the mesh, so the animation keeps its motion.
    const glm::mat3 turn = YawRotation(options.yawDegrees) * UpAxisRotation(options.up);
    const size_t n = source.size();
    std::vector<std::vector<float>> poses(series.size()), poseNormals(series.size());
    for (size_t s = 0; s < series.size(); ++s) {
        poses[s].resize(3 * n);
        if (fileNormals) poseNormals[s].resize(3 * n);
        for (size_t v = 0; v < n; ++v) {
            Put(&poses[s], static_cast<int32_t>(v), turn * At(series[s].positions, source[v]));
            if (fileNormals)
                Put(&poseNormals[s], static_cast<int32_t>(v),
                    turn * At(series[s].normals, source[v]));
        }
    }
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (size_t v = 0; v < n; ++v) {
        lo = glm::min(lo, At(poses[0], static_cast<int32_t>(v)));
        hi = glm::max(hi, At(poses[0], static_cast<int32_t>(v)));
    }
    // In double: two finite floats can lie further apart than the largest float.
    const glm::dvec3 size = glm::dvec3(hi) - glm::dvec3(lo);
    const double longest = std::max(size.x, std::max(size.y, size.z));
    if (!std::isfinite(longest)) {
        *error = names[0] + ": turned by --up and --yaw, a vertex lies beyond the float range";
        return false;
    }
    if (!(longest > 0.0)) {
        *error = names[0] + ": all vertices lie at one place";
        return false;
    }
    const double scale = options.scale > 0 ? options.scale : kImportLength / longest;
    // A part far from the rest (a stray triangle, a vertex at 1e6) sets the scale alone and
    // shrinks the model itself to a speck: half of the vertices must not fit in one splat.
    const double bulk = BulkDiameter(poses[0]);
    if (bulk * scale < kImportMaxEdge) {
        char text[256];
        std::snprintf(text, sizeof text,
                      ": half of the vertices lie in a ball %g across, but the mesh is %g large "
                      "(a part far from the rest?); scaled to %g long, that ball would be %g, "
                      "under one splat (%g)",
                      bulk, longest, longest * scale, bulk * scale, kImportMaxEdge);
        *error = names[0] + text;
        return false;
    }
    float lowest = 1e30f;
    for (const std::vector<float>& pose : poses)
        for (size_t v = 0; v < n; ++v) lowest = std::min(lowest, pose[3 * v + 1]);
    const glm::dvec3 shift(-0.5 * (lo.x + hi.x) * scale, kImportSoleY - lowest * scale,
                           -0.5 * (lo.z + hi.z) * scale);
    for (std::vector<float>& pose : poses)
        for (size_t i = 0; i < pose.size(); ++i)
            pose[i] = static_cast<float>(pose[i] * scale + shift[static_cast<int>(i % 3)]);
    report->scale = scale;

    if (SignedVolume(poses[0], triangles) < 0.0) {
        for (size_t t = 0; t < triangles.size(); t += 3)
            std::swap(triangles[t + 1], triangles[t + 2]);
        report->windingFlipped = true;
    }
    report->boundaryEdges = BoundaryEdges(triangles, vertexSpot);

    // The program draws the model as splats of its vertices: long edges would leave gaps in
    // the picture and in the collision layers.
    std::vector<Split> splits;
    const size_t unrefined = triangles.size() / 3;
    if (!Refine(&poses[0], &triangles, &splits, kImportMaxEdge)) {
        char text[256];
        std::snprintf(text, sizeof text,
                      ": refined to edges of at most %g its %zu triangles would grow by more "
                      "than %zu (they are large for their number)",
                      kImportMaxEdge, unrefined, kMostRefinedTriangles);
        *error = names[0] + text;
        return false;
    }
    for (size_t s = 1; s < poses.size(); ++s)
        for (const Split& split : splits)
            Append(&poses[s], 0.5f * (At(poses[s], split.a) + At(poses[s], split.b)));

    for (size_t s = 0; s < poses.size(); ++s) {
        std::vector<float> computed = AreaWeightedNormals(poses[s], triangles);
        if (!fileNormals) {
            poseNormals[s] = std::move(computed);
            continue;
        }
        std::vector<float>& normals = poseNormals[s];
        for (const Split& split : splits)
            Append(&normals, At(normals, split.a) + At(normals, split.b));
        for (size_t v = 0; v < normals.size() / 3; ++v) {
            const glm::vec3 m = At(normals, static_cast<int32_t>(v));
            const float length = glm::length(m);
            Put(&normals, static_cast<int32_t>(v),
                length > 1e-6f ? m / length : At(computed, static_cast<int32_t>(v)));
        }
        // Splats facing away from the eye are not drawn: normals that point inward would
        // hide the whole model.
        if (s == 0) {
            double agreement = 0;
            for (size_t i = 0; i < normals.size(); ++i) agreement += normals[i] * computed[i];
            report->normalsFlipped = agreement < 0.0;
        }
        if (report->normalsFlipped)
            for (float& c : normals) c = -c;
    }

    out->vertexCount = static_cast<int>(poses[0].size() / 3);
    out->faces = std::move(triangles);
    out->positions = std::move(poses);
    out->normals = std::move(poseNormals);
    const int cycle = static_cast<int>(out->positions.size()) - firstPose;
    for (int f = 0; f < kImportFrameCount; ++f) out->frameSource[f] = firstPose + f % cycle;
    lo = glm::vec3(1e30f);
    hi = glm::vec3(-1e30f);
    for (int v = 0; v < out->vertexCount; ++v) {
        lo = glm::min(lo, At(out->positions[0], v));
        hi = glm::max(hi, At(out->positions[0], v));
    }
    for (int k = 0; k < 3; ++k) {
        report->boundsMin[k] = lo[k];
        report->boundsMax[k] = hi[k];
    }
    return true;
}
