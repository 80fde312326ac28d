// The house grid sorts every point into the cell that holds it, and a box look-up lists
// exactly the points of the cells that meet the box: never one of a cell beside it, never
// fewer than the points inside it.
#include "model/house_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

namespace {

// A small house: a floor at y = 0, a wall at x = 0, and loose points in the room, all with the
// loader's ball radius.
struct Cloud {
    std::vector<float> positions;
    std::vector<float> radii;
    int count = 0;
};

Cloud SmallHouse() {
    Cloud c;
    std::mt19937 random(15);
    std::uniform_real_distribution<float> x(0.0f, 10.0f), y(0.0f, 3.0f), z(0.0f, 6.0f);
    for (int i = 0; i < 4000; ++i) {
        float p[3] = {x(random), y(random), z(random)};
        if (i % 3 == 0) p[1] = 0.0f;
        if (i % 3 == 1) p[0] = 0.0f;
        c.positions.insert(c.positions.end(), p, p + 3);
    }
    c.count = 4000;
    c.radii.assign(c.count, 0.015f);
    return c;
}

const float* Point(const Cloud& c, uint32_t i) {
    return &c.positions[3 * static_cast<size_t>(i)];
}

// Cell span on one axis, the last cell reaching to the largest coordinate.
float SpanLow(const HouseGrid& g, int a, int cell) {
    return g.origin[a] + cell * g.cellSize;
}
float SpanHigh(const HouseGrid& g, int a, int cell) {
    return cell == g.dims[a] - 1 ? std::max(g.extentMax[a], g.origin[a] + (cell + 1) * g.cellSize)
                                 : g.origin[a] + (cell + 1) * g.cellSize;
}

// The cell each point was sorted into, from the cell starts alone.
std::vector<size_t> CellOfEachPoint(const HouseGrid& g) {
    std::vector<size_t> cellOf(g.indices.size());
    for (size_t c = 0; c + 1 < g.cellStart.size(); ++c) {
        for (uint32_t k = g.cellStart[c]; k < g.cellStart[c + 1]; ++k) cellOf[g.indices[k]] = c;
    }
    return cellOf;
}

void CellCoords(const HouseGrid& g, size_t cell, int xyz[3]) {
    xyz[0] = static_cast<int>(cell % g.dims[0]);
    xyz[1] = static_cast<int>(cell / g.dims[0] % g.dims[1]);
    xyz[2] = static_cast<int>(cell / g.dims[0] / g.dims[1]);
}

TEST(HouseGrid, SortsEveryPointOnceIntoTheCellThatHoldsIt) {
    const Cloud c = SmallHouse();
    HouseGrid g;
    BuildHouseGrid(c.positions, c.radii, c.count, &g);
    const size_t cells = static_cast<size_t>(g.dims[0]) * g.dims[1] * g.dims[2];
    ASSERT_EQ(g.cellStart.size(), cells + 1);
    EXPECT_EQ(g.cellStart.front(), 0u);
    EXPECT_EQ(g.cellStart.back(), static_cast<uint32_t>(c.count));
    EXPECT_TRUE(std::is_sorted(g.cellStart.begin(), g.cellStart.end()));
    ASSERT_EQ(g.indices.size(), static_cast<size_t>(c.count));
    std::vector<uint32_t> sorted = g.indices;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < c.count; ++i)
        ASSERT_EQ(sorted[i], static_cast<uint32_t>(i)) << "not a permutation";

    const std::vector<size_t> cellOf = CellOfEachPoint(g);
    const float eps = 1e-4f * g.cellSize;
    for (int i = 0; i < c.count; ++i) {
        int xyz[3];
        CellCoords(g, cellOf[i], xyz);
        for (int a = 0; a < 3; ++a) {
            EXPECT_GE(Point(c, i)[a], SpanLow(g, a, xyz[a]) - eps)
                << "point " << i << " axis " << a;
            EXPECT_LE(Point(c, i)[a], SpanHigh(g, a, xyz[a]) + eps)
                << "point " << i << " axis " << a;
        }
    }
    // Within a cell the file order stays.
    for (size_t cell = 0; cell < cells; ++cell) {
        EXPECT_TRUE(std::is_sorted(g.indices.begin() + g.cellStart[cell],
                                   g.indices.begin() + g.cellStart[cell + 1]));
    }
}

struct BoxCase {
    const char* name;
    // Corners in cells from the grid origin (so that the boxes straddle the cells they name
    // whatever size the grid chose), or taken as world coordinates when world is set.
    float lo[3];
    float hi[3];
    bool world;
    bool expectNone;  // the box meets no cell
    bool expectAll;   // the box holds the whole house
    int runs;         // the number of runs when the case fixes it, else -1
    int atPoint;      // the box is this point alone when not -1
};

const float Inf = std::numeric_limits<float>::infinity();
const float NaN = std::numeric_limits<float>::quiet_NaN();

// clang-format off
const BoxCase BoxCases[] = {
    {"InsideOneCell",        {0.0f, 5.1f, 10.1f}, {0.9f, 5.9f, 10.9f}, false, false, false, 1, -1},
    {"StraddlingCells",      {2.5f, 0.5f, 1.5f}, {5.5f, 3.5f, 4.5f}, false, false, false, -1, -1},
    {"OneRowAcrossX",        {-5.0f, 0.3f, 2.3f}, {1e4f, 0.6f, 2.6f}, false, false, false, 1, -1},
    {"FlatOnTheFloor",       {1.5f, 0.0f, 1.5f}, {9.5f, 0.0f, 5.5f}, false, false, false, -1, -1},
    {"TouchingFloorFromBelow", {1.0f, -3.0f, 1.0f}, {9.0f, 0.0f, 5.0f}, false, false, false, -1, -1},
    {"OnePointAlone",        {0, 0, 0}, {0, 0, 0}, false, false, false, 1, 1234},
    {"WholeHouse",           {-1.0f, -1.0f, -1.0f}, {11.0f, 4.0f, 7.0f}, true, false, true, 1, -1},
    {"EverySpace",           {-Inf, -Inf, -Inf}, {Inf, Inf, Inf}, true, false, true, 1, -1},
    {"EmptyMinAboveMax",     {5.0f, 2.0f, 3.0f}, {4.0f, 2.5f, 3.5f}, false, true, false, 0, -1},
    {"NotANumber",           {NaN, 0.0f, 0.0f}, {5.0f, 5.0f, 5.0f}, false, true, false, 0, -1},
    {"BesideTheHouseInX",    {10.5f, 0.0f, 0.0f}, {13.0f, 3.0f, 6.0f}, true, true, false, 0, -1},
    {"BelowTheFloor",        {0.0f, -2.0f, 0.0f}, {10.0f, -0.01f, 6.0f}, true, true, false, 0, -1},
};
// clang-format on

class HouseGridBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(HouseGridBox, ListsExactlyThePointsOfTheCellsThatMeetIt) {
    const BoxCase& bc = GetParam();
    const Cloud c = SmallHouse();
    HouseGrid g;
    BuildHouseGrid(c.positions, c.radii, c.count, &g);
    float lo[3];
    float hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = bc.world ? bc.lo[a] : g.origin[a] + bc.lo[a] * g.cellSize;
        hi[a] = bc.world ? bc.hi[a] : g.origin[a] + bc.hi[a] * g.cellSize;
        if (bc.atPoint >= 0) lo[a] = hi[a] = Point(c, bc.atPoint)[a];
    }
    std::vector<HouseGridRange> ranges = {{7, 7}};  // stale content must go
    const int total = HouseGridRanges(g, lo, hi, &ranges);

    // Runs: in order, apart (adjacent ones merged), not empty, within the index array.
    int64_t sum = 0;
    for (size_t r = 0; r < ranges.size(); ++r) {
        EXPECT_GT(ranges[r].count, 0u);
        EXPECT_LE(ranges[r].first + ranges[r].count, g.indices.size());
        if (r > 0) {
            EXPECT_GT(ranges[r].first, ranges[r - 1].first + ranges[r - 1].count);
        }
        sum += ranges[r].count;
    }
    EXPECT_EQ(total, sum);
    std::set<uint32_t> listed;
    for (const HouseGridRange& r : ranges) {
        for (uint32_t k = r.first; k < r.first + r.count; ++k) listed.insert(g.indices[k]);
    }
    EXPECT_EQ(static_cast<int64_t>(listed.size()), sum) << "runs overlap";

    if (bc.runs >= 0) {
        EXPECT_EQ(ranges.size(), static_cast<size_t>(bc.runs));
    }
    if (bc.expectNone) {
        EXPECT_EQ(total, 0);
        EXPECT_TRUE(ranges.empty());
        return;
    }
    if (bc.expectAll) {
        EXPECT_EQ(total, c.count);
    }
    // A cell that clearly meets the box is listed whole; a listed cell at least touches it.
    const std::vector<size_t> cellOf = CellOfEachPoint(g);
    const float eps = 1e-3f * g.cellSize;
    int inside = 0;
    for (int i = 0; i < c.count; ++i) {
        int xyz[3];
        CellCoords(g, cellOf[i], xyz);
        bool clearly = true;
        bool touches = true;
        bool in = true;
        for (int a = 0; a < 3; ++a) {
            const float low = SpanLow(g, a, xyz[a]);
            const float high = SpanHigh(g, a, xyz[a]);
            clearly = clearly && low < hi[a] - eps && high > lo[a] + eps;
            touches = touches && low <= hi[a] + eps && high >= lo[a] - eps;
            in = in && lo[a] <= Point(c, i)[a] && Point(c, i)[a] <= hi[a];
        }
        const bool isListed = listed.count(static_cast<uint32_t>(i)) != 0;
        if (in) {
            ++inside;
            EXPECT_TRUE(isListed) << "point " << i << " lies in the box";
        }
        if (clearly) {
            EXPECT_TRUE(isListed) << "point " << i << " of a cell inside the box";
        }
        if (isListed) {
            EXPECT_TRUE(touches) << "point " << i << " of a cell beside the box";
        }
    }
    EXPECT_GT(inside, 0) << "the case's box should hold points";
    if (!bc.expectAll) {
        EXPECT_LT(total, c.count) << "a part of the house lists only a part";
    }
}

INSTANTIATE_TEST_SUITE_P(Boxes, HouseGridBox, ::testing::ValuesIn(BoxCases),
                         [](const ::testing::TestParamInfo<BoxCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(HouseGrid, HouseWithoutPointsListsNothing) {
    HouseGrid g;
    BuildHouseGrid({}, {}, 0, &g);
    std::vector<HouseGridRange> ranges;
    const float lo[3] = {-Inf, -Inf, -Inf};
    const float hi[3] = {Inf, Inf, Inf};
    EXPECT_EQ(HouseGridRanges(g, lo, hi, &ranges), 0);
    EXPECT_TRUE(ranges.empty());
}

struct ShapeCase {
    const char* name;
    std::vector<float> positions;
    float radius;
};

// Houses whose bounds would want far more cells of four radii than the cap allows, or that
// have no extent on some axis: the grid stays within the cap and still sorts every point.
TEST(HouseGrid, CellsStayWithinTheCapForAnyBounds) {
    std::vector<ShapeCase> shapes = {
        {"FarOutlier", {0, 0, 0, 1, 1, 1, 0.5f, 0.5f, 0.5f, 1e6f, -1e6f, 1e6f}, 0.015f},
        {"FlatSheet", {}, 0.015f},
        {"OnePlace", {2, 3, 4, 2, 3, 4}, 0.015f},
        {"NoRadius", {0, 0, 0, 100, 100, 100}, 0.0f},
    };
    for (int i = 0; i < 900; ++i) {
        const float p[3] = {0.1f * (i % 30), 7.0f, 0.1f * (i / 30)};
        shapes[1].positions.insert(shapes[1].positions.end(), p, p + 3);
    }
    for (const ShapeCase& s : shapes) {
        const int n = static_cast<int>(s.positions.size() / 3);
        HouseGrid g;
        BuildHouseGrid(s.positions, std::vector<float>(n, s.radius), n, &g);
        const int64_t cells = static_cast<int64_t>(g.dims[0]) * g.dims[1] * g.dims[2];
        EXPECT_GE(cells, 1) << s.name;
        EXPECT_LE(cells, HouseGridCellCap(n)) << s.name;
        EXPECT_GE(g.cellSize, 4.0f * s.radius) << s.name;
        EXPECT_GT(g.cellSize, 0.0f) << s.name;
        EXPECT_EQ(g.cellStart.back(), static_cast<uint32_t>(n)) << s.name;
        std::vector<HouseGridRange> ranges;
        for (int i = 0; i < n; ++i) {
            const float* p = &s.positions[3 * i];
            EXPECT_GE(HouseGridRanges(g, p, p, &ranges), 1) << s.name << " point " << i;
        }
    }
}

// Where the cap does not bind, a cell is four ball radii wide: a dense house keeps that size.
TEST(HouseGrid, DenseHouseGetsCellsOfFourRadii) {
    std::vector<float> positions;
    for (int i = 0; i < 8000; ++i) {
        const float p[3] = {0.05f * (i % 20), 0.05f * (i / 20 % 20), 0.05f * (i / 400)};
        positions.insert(positions.end(), p, p + 3);
    }
    std::vector<float> radii(8000, 0.015f);
    radii[123] = 0.04f;  // the largest radius sets the size
    HouseGrid g;
    BuildHouseGrid(positions, radii, 8000, &g);
    EXPECT_FLOAT_EQ(g.cellSize, 0.16f);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(g.dims[a], 6) << "0.95 wide in cells of 0.16";
}

}  // namespace
