#include "cloud/point_spacing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nanoflann.hpp>
#include <thread>

namespace {

// nanoflann's view of a run of positions: it reads the points in place, without a copy.
struct PointView {
    const float* positions;
    size_t count;
    size_t kdtree_get_point_count() const { return count; }
    float kdtree_get_pt(uint32_t i, size_t axis) const { return positions[3 * size_t(i) + axis]; }
    template <class Box>
    bool kdtree_get_bbox(Box&) const {
        return false;
    }
};

using PointTree =
    nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, PointView>, PointView,
                                        3, uint32_t>;

int ThreadCount(int asked, size_t points) {
    int threads = asked > 0 ? asked : static_cast<int>(std::thread::hardware_concurrency());
    threads = std::clamp(threads, 1, asked > 0 ? asked : 8);
    // Below some thousands of points a thread costs more than it saves.
    return static_cast<int>(std::min<size_t>(threads, std::max<size_t>(1, points / 4096)));
}

// Orders ids[first, last) so that slabs first .. last - 1 of `slabs` (equal counts) hold
// increasing coordinates along the axis: each split is an nth_element, halving the range,
// and the two halves are split on two threads.
void SplitIntoSlabs(std::vector<uint32_t>& ids, const std::vector<float>& positions, int axis,
                    size_t n, int first, int last, int slabs) {
    if (last - first < 2) return;
    const int middle = (first + last) / 2;
    auto at = [&](int slab) { return ids.begin() + static_cast<std::ptrdiff_t>(n * slab / slabs); };
    std::nth_element(at(first), at(middle), at(last), [&](uint32_t a, uint32_t b) {
        return positions[3 * size_t(a) + axis] < positions[3 * size_t(b) + axis];
    });
    std::thread lower([&] { SplitIntoSlabs(ids, positions, axis, n, first, middle, slabs); });
    SplitIntoSlabs(ids, positions, axis, n, middle, last, slabs);
    lower.join();
}

// One slab of the cloud along the split axis, with its own tree: building one tree per thread
// is what keeps a 20 M-point cloud to seconds, as nanoflann builds each tree on one thread.
struct Slab {
    size_t begin = 0, end = 0;  // its points in the slab-ordered arrays
    float low = 0, high = 0;    // its extent along the split axis
    std::unique_ptr<PointView> view;
    std::unique_ptr<PointTree> tree;
};

// Runs work(t) for t = 0 .. count - 1 on count threads.
template <typename Work>
void OnThreads(int count, Work work) {
    std::vector<std::thread> workers;
    for (int t = 0; t < count; ++t) workers.emplace_back(work, t);
    for (std::thread& worker : workers) worker.join();
}

}  // namespace

std::vector<float> SplatRadiiFromSpacing(const std::vector<float>& positions,
                                         const SplatRadiusRule& rule, float fallback,
                                         SplatRadiusReport* report, int threads) {
    SplatRadiusReport local;
    SplatRadiusReport& out = report ? *report : local;
    out = SplatRadiusReport();
    const size_t n = positions.size() / 3;
    std::vector<float> radii(n, fallback);
    if (n < 2) {
        out.fallback = true;
        return radii;
    }
    // The point itself comes back first (at distance 0), so k others need k + 1 results; a
    // cloud with fewer points takes its farthest.
    const size_t want = std::min<size_t>(static_cast<size_t>(std::max(rule.neighbour, 1)) + 1, n);

    // Slabs across the longest axis, their points copied out in slab order.
    float lo[3], hi[3];
    for (int a = 0; a < 3; ++a) lo[a] = hi[a] = positions[a];
    for (size_t i = 0; i < n; ++i)
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], positions[3 * i + a]);
            hi[a] = std::max(hi[a], positions[3 * i + a]);
        }
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (hi[a] - lo[a] > hi[axis] - lo[axis]) axis = a;
    const int count = ThreadCount(threads, n);
    std::vector<uint32_t> ids(n);
    for (size_t i = 0; i < n; ++i) ids[i] = static_cast<uint32_t>(i);
    SplitIntoSlabs(ids, positions, axis, n, 0, count, count);
    std::vector<float> ordered(3 * n);
    std::vector<Slab> slabs(static_cast<size_t>(count));
    OnThreads(count, [&](int t) {
        Slab& slab = slabs[static_cast<size_t>(t)];
        slab.begin = n * t / count;
        slab.end = n * (t + 1) / count;
        slab.low = slab.high = positions[3 * size_t(ids[slab.begin]) + axis];
        for (size_t j = slab.begin; j < slab.end; ++j) {
            const float* p = &positions[3 * size_t(ids[j])];
            for (int a = 0; a < 3; ++a) ordered[3 * j + a] = p[a];
            slab.low = std::min(slab.low, p[axis]);
            slab.high = std::max(slab.high, p[axis]);
        }
        slab.view.reset(new PointView{&ordered[3 * slab.begin], slab.end - slab.begin});
        slab.tree.reset(
            new PointTree(3, *slab.view, nanoflann::KDTreeSingleIndexAdaptorParams(16)));
        slab.tree->buildIndex();
    });

    OnThreads(count, [&](int t) {
        const Slab& own = slabs[static_cast<size_t>(t)];
        std::vector<uint32_t> found(want);
        std::vector<float> squared(want), merged;
        // Queries in the tree's own order: neighbouring queries walk the same nodes, which
        // keeps them in cache (twice as fast on millions of points as the file's order).
        for (uint32_t local : own.tree->vAcc) {
            const size_t j = own.begin + local;
            const float* p = &ordered[3 * j];
            size_t got = own.tree->knnSearch(p, want, found.data(), squared.data());
            merged.assign(squared.begin(), squared.begin() + static_cast<std::ptrdiff_t>(got));
            float kth = got == want ? merged.back() : INFINITY;
            // A nearer neighbour may lie in another slab, when the gap to it is shorter than
            // the k-th distance found so far; slabs further out lie further still.
            for (int step : {-1, 1}) {
                for (int s = t + step; s >= 0 && s < count; s += step) {
                    const Slab& other = slabs[static_cast<size_t>(s)];
                    const float gap = step < 0 ? p[axis] - other.high : other.low - p[axis];
                    if (gap > 0 && gap * gap >= kth) break;
                    got = other.tree->knnSearch(p, want, found.data(), squared.data());
                    merged.insert(merged.end(), squared.begin(),
                                  squared.begin() + static_cast<std::ptrdiff_t>(got));
                    std::sort(merged.begin(), merged.end());
                    if (merged.size() > want) merged.resize(want);
                    kth = merged.size() == want ? merged.back() : INFINITY;
                }
            }
            radii[ids[j]] = rule.perDistance * std::sqrt(merged.back());
        }
    });
    // The trees and the copy go before the median's copy comes: on 20 M points they hold
    // about 0.5 GB.
    slabs.clear();
    std::vector<float>().swap(ordered);
    std::vector<uint32_t>().swap(ids);

    std::vector<float> sorted(radii);
    std::nth_element(sorted.begin(), sorted.begin() + n / 2, sorted.end());
    out.median = sorted[n / 2];
    if (!(out.median > 0) || !std::isfinite(out.median)) {
        out.fallback = true;
        radii.assign(n, fallback);
        return radii;
    }
    out.cap = rule.capMedians * out.median;
    if (rule.maxRadius > 0) out.cap = std::min(out.cap, rule.maxRadius);
    out.floor = std::min(rule.floorMedians * out.median, out.cap);
    for (float& r : radii) {
        if (r > out.cap) {
            r = out.cap;
            ++out.capped;
        } else if (r < out.floor) {
            r = out.floor;
            ++out.floored;
        }
    }
    return radii;
}
