#include "model/house_lod.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <thread>

namespace {

// Ten bits per axis, interleaved x lowest: the octree cell of a point at every depth to ten.
constexpr int MortonLevels = 10;

uint32_t Spread(uint32_t v) {
    v &= 0x3ff;
    v = (v | (v << 16)) & 0x030000ff;
    v = (v | (v << 8)) & 0x0300f00f;
    v = (v | (v << 4)) & 0x030c30c3;
    v = (v | (v << 2)) & 0x09249249;
    return v;
}

// A fixed scramble of the point index: within one octree level the points come in this order,
// so a node cut inside a level still spreads its points over the node, and two builds of one
// cloud agree.
uint32_t Scramble(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// The octree depth at which a point is the first of its cell, given the Morton codes of it and
// of the point before it in Morton order: the first depth where their cells differ (the node's
// first point is depth 0; a point sharing its finest cell with the one before is depth 11).
int DepthAfter(uint32_t code, uint32_t before) {
    const uint32_t differ = code ^ before;
    if (differ == 0) return MortonLevels + 1;
    int bit = 31;
    while (((differ >> bit) & 1U) == 0) --bit;
    return MortonLevels - bit / 3;
}

}  // namespace

int HouseLodNodePoints(int64_t pointCount) {
    return static_cast<int>(std::min<int64_t>(4096, std::max<int64_t>(256, pointCount / 256)));
}

void BuildHouseLod(const std::vector<float>& positions, int pointCount, HouseLod* lod) {
    *lod = HouseLod();
    const size_t n = static_cast<size_t>(std::max(0, pointCount));
    if (n == 0 || positions.size() < 3 * n) return;
    float lo[3];
    float hi[3];
    for (int a = 0; a < 3; ++a) lo[a] = hi[a] = positions[a];
    for (size_t i = 1; i < n; ++i) {
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], positions[3 * i + a]);
            hi[a] = std::max(hi[a], positions[3 * i + a]);
        }
    }
    // Cubic nodes of side widest / 2^k (at most 64 a side) whose occupied nodes hold about
    // HouseLodNodePoints points on average: a scan's surfaces fill a share of the box that its
    // shape decides, so the occupancy is counted, on a sample of the points.
    double widest = 0.0;
    for (int a = 0; a < 3; ++a) widest = std::max(widest, static_cast<double>(hi[a] - lo[a]));
    widest = std::max(widest, 1e-6);
    const size_t stride = std::max<size_t>(1, n / 262144);
    double size = widest;
    for (int k = 1; k <= 6; ++k) {
        const double finer = widest / (1 << k);
        std::vector<uint32_t> cells;
        for (size_t i = 0; i < n; i += stride) {
            uint32_t c = 0;
            for (int a = 0; a < 3; ++a) {
                const int at = std::min((1 << k) - 1,
                                        static_cast<int>((positions[3 * i + a] - lo[a]) / finer));
                c = (c << 6) | static_cast<uint32_t>(std::max(0, at));
            }
            cells.push_back(c);
        }
        std::sort(cells.begin(), cells.end());
        const size_t occupied =
            static_cast<size_t>(std::unique(cells.begin(), cells.end()) - cells.begin());
        // Halving the side divides a surface's points per node by about four: the finest side
        // whose nodes hold at least half the aim comes nearest to it.
        if (2.0 * static_cast<double>(n) / static_cast<double>(occupied) <
            HouseLodNodePoints(static_cast<int64_t>(n)))
            break;
        size = finer;
    }
    int dims[3];
    for (int a = 0; a < 3; ++a) {
        dims[a] = std::max(1, std::min(64, static_cast<int>(std::ceil((hi[a] - lo[a]) / size))));
    }
    auto cellOn = [&](float v, int a) {
        const int c = static_cast<int>((v - lo[a]) / size);
        return std::max(0, std::min(dims[a] - 1, c));
    };
    const size_t cells = static_cast<size_t>(dims[0]) * dims[1] * dims[2];
    std::vector<uint32_t> nodeOf(n);
    std::vector<uint32_t> start(cells + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        const float* p = &positions[3 * i];
        nodeOf[i] = static_cast<uint32_t>(cellOn(p[0], 0) +
                                          dims[0] * (cellOn(p[1], 1) + dims[1] * cellOn(p[2], 2)));
        ++start[nodeOf[i] + 1];
    }
    for (size_t c = 0; c < cells; ++c) start[c + 1] += start[c];
    lod->order.resize(n);
    {
        std::vector<uint32_t> next(start.begin(), start.end() - 1);
        for (size_t i = 0; i < n; ++i) lod->order[next[nodeOf[i]]++] = static_cast<uint32_t>(i);
    }
    std::vector<uint32_t>().swap(nodeOf);
    lod->rank.assign(2 * n, 0.0f);

    // Per node: Morton order of the points in the node's tight box, each point's octree depth,
    // then depth by depth in scrambled order.
    struct Key {
        uint32_t morton;
        uint32_t index;
    };
    // The nodes are independent and write their own places only: cells are shared out among a
    // few threads in interleaved turns.
    std::vector<HouseLodNode> byCell(cells);
    auto orderCells = [&](size_t from, size_t stride) {
        std::vector<Key> keys;
        std::vector<uint64_t> byDepth;
        for (size_t c = from; c < cells; c += stride) {
            const uint32_t first = start[c];
            const uint32_t count = start[c + 1] - first;
            if (count == 0) continue;
            HouseLodNode& node = byCell[c];
            node.first = first;
            node.count = count;
            uint32_t* points = &lod->order[first];
            for (int a = 0; a < 3; ++a)
                node.boxMin[a] = node.boxMax[a] = positions[3 * points[0] + a];
            for (uint32_t k = 1; k < count; ++k) {
                for (int a = 0; a < 3; ++a) {
                    node.boxMin[a] = std::min(node.boxMin[a], positions[3 * points[k] + a]);
                    node.boxMax[a] = std::max(node.boxMax[a], positions[3 * points[k] + a]);
                }
            }
            float side = 0.0f;
            for (int a = 0; a < 3; ++a) side = std::max(side, node.boxMax[a] - node.boxMin[a]);
            const float scale = side > 0.0f ? 1023.999f / side : 0.0f;
            keys.resize(count);
            for (uint32_t k = 0; k < count; ++k) {
                const float* p = &positions[3 * points[k]];
                uint32_t code = 0;
                for (int a = 0; a < 3; ++a) {
                    const uint32_t q = static_cast<uint32_t>((p[a] - node.boxMin[a]) * scale);
                    code |= Spread(std::min(q, 1023U)) << a;
                }
                keys[k] = {code, points[k]};
            }
            std::sort(keys.begin(), keys.end(), [](const Key& x, const Key& y) {
                return x.morton != y.morton ? x.morton < y.morton : x.index < y.index;
            });
            byDepth.resize(count);
            for (uint32_t k = 0; k < count; ++k) {
                const int depth = k == 0 ? 0 : DepthAfter(keys[k].morton, keys[k - 1].morton);
                byDepth[k] = (static_cast<uint64_t>(depth) << 32) | Scramble(keys[k].index);
            }
            // Sorting (depth, scramble) pairs of the Morton-ordered keys: the index rides along in
            // a parallel permutation.
            std::vector<uint32_t> perm(count);
            std::iota(perm.begin(), perm.end(), 0U);
            std::sort(perm.begin(), perm.end(), [&](uint32_t x, uint32_t y) {
                return byDepth[x] != byDepth[y] ? byDepth[x] < byDepth[y]
                                                : keys[x].index < keys[y].index;
            });
            // The cells of the deepest level where they hold about 64 points each (8 spacings
            // wide, well over a scan's noise across its surfaces) cover the node's surfaces: their
            // area over the point count is each point's share.
            uint32_t occupied[MortonLevels + 2] = {};
            for (uint32_t k = 0; k < count; ++k) ++occupied[byDepth[k] >> 32];
            for (int d = 1; d <= MortonLevels + 1; ++d) occupied[d] += occupied[d - 1];
            int level = 0;
            while (level < MortonLevels && 64 * occupied[level + 1] <= count) ++level;
            const double cell = std::ldexp(static_cast<double>(side), -level);
            node.spacing = static_cast<float>(
                std::sqrt(occupied[level] * cell * cell / static_cast<double>(count)));
            for (uint32_t k = 0; k < count; ++k) {
                const uint32_t index = keys[perm[k]].index;
                points[k] = index;
                lod->rank[2 * (first + k)] = static_cast<float>(k) / static_cast<float>(count);
                lod->rank[2 * (first + k) + 1] = node.spacing;
            }
        }
    };
    const size_t threads = std::max<size_t>(
        1, std::min<size_t>({4, std::thread::hardware_concurrency(), n / 100000 + 1}));
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t) helpers.emplace_back(orderCells, t, threads);
    orderCells(0, threads);
    for (std::thread& helper : helpers) helper.join();
    for (const HouseLodNode& node : byCell) {
        if (node.count == 0) continue;
        lod->nodes.push_back(node);
        lod->largestSpacing = std::max(lod->largestSpacing, node.spacing);
    }
}
