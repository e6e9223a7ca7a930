/*
 * Exercises a uniform grid over x and z that finds which entries may lie near a box. RangeOf turns
 * a box into a rectangle of cells, Insert and Remove file an id under such a range, and
 * ForEachCandidate reports the ids that share cells with a query box. The tests compare whole
 * cells, not exact overlap, so a candidate is just a possible hit. The last test covers the
 * version counter, by which a caller can decide whether an earlier search result still holds.
 */
#include "platform/physics/SpatialGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::geom;

namespace {

// Collecting into a set hides visiting order and repeats, so the tests fix which ids are visited,
// not how often.
std::set<uint32_t> Candidates(const SpatialGrid& g, const Aabb& box) {
    std::set<uint32_t> out;
    g.ForEachCandidate(box, [&](uint32_t id) { out.insert(id); });
    return out;
}

Aabb Around(const Vector3& c, float half) {
    return {c - Vector3(half), c + Vector3(half)};
}

TEST(SpatialGridTest, QueriesSeeOnlyEntriesInTheCellsTheyTouch) {
    SpatialGrid g(2.0f);
    g.Insert(1, g.RangeOf(Around({1, 0, 1}, 0.5f)));
    g.Insert(2, g.RangeOf(Around({11, 0, 1}, 0.5f)));
    g.Insert(3, g.RangeOf(Around({-5, 0, -5}, 0.5f)));
    // With cells of 2, this box covers x from -1 to 1, cells -1 and 0. Entry 1 fills 0.5 to 1.5,
    // cell 0, while entry 2 sits in cell 5 and entry 3 in cell -3.
    EXPECT_EQ(Candidates(g, Around({0, 0, 0}, 1)), (std::set<uint32_t>{1}));
    EXPECT_EQ(Candidates(g, Around({10, 0, 0}, 1.5f)), (std::set<uint32_t>{2}));
    EXPECT_EQ(Candidates(g, Around({-4.5f, 0, -4.5f}, 0.1f)), (std::set<uint32_t>{3}));
    EXPECT_TRUE(Candidates(g, Around({30, 0, 30}, 1)).empty());
}

TEST(SpatialGridTest, RemovedEntriesLeaveEveryCellTheySpanned) {
    SpatialGrid g(2.0f);
    // -3 / 2 rounds down to -2 and 3 / 2 to 1, so each axis has cells -2 to 1.
    const auto wide = g.RangeOf({{-3, 0, -3}, {3, 1, 3}}); // 4 x 4 cells
    g.Insert(7, wide);
    g.Insert(8, g.RangeOf(Around({0, 0, 0}, 0.2f)));
    EXPECT_EQ(Candidates(g, Around({2.5f, 0, 2.5f}, 0.1f)), (std::set<uint32_t>{7}));
    // Removal takes the same range as the insertion, since that tells which cells hold the id.
    g.Remove(7, wide);
    EXPECT_TRUE(Candidates(g, Around({2.5f, 0, 2.5f}, 0.1f)).empty());
    EXPECT_EQ(Candidates(g, Around({0, 0, 0}, 0.1f)), (std::set<uint32_t>{8}));
}

TEST(SpatialGridTest, HugeEntriesGoToTheLargeListThatEveryQueryVisits) {
    SpatialGrid g(2.0f);
    const auto ground = g.RangeOf({{-500, -1, -500}, {500, 0, 500}});
    EXPECT_TRUE(ground.large);
    g.Insert(1, ground);
    g.Insert(2, g.RangeOf(Around({100, 0, 100}, 0.5f)));
    EXPECT_EQ(Candidates(g, Around({-300, 0, 200}, 1)), (std::set<uint32_t>{1}));
    g.Remove(1, ground);
    EXPECT_TRUE(Candidates(g, Around({-300, 0, 200}, 1)).empty());
}

TEST(SpatialGridTest, ManyCellsAndAWorldWideQueryStillFindEverything) {
    SpatialGrid g(1.0f);
    for (uint32_t i = 0; i < 2000; ++i) {
        const float x = static_cast<float>(i % 50) * 3.0f, z = static_cast<float>(i / 50) * 3.0f;
        g.Insert(i, g.RangeOf(Around({x, 0, z}, 0.4f)));
    }
    // The box is two million units wide with cells of 1, far more cells than there are entries.
    EXPECT_EQ(Candidates(g, {{-1e6f, -1, -1e6f}, {1e6f, 1, 1e6f}}).size(), 2000u);
    // Column 10 and row 10 both lie at 30, which gives id 510; the neighbours at 27 and 33 end
    // outside cells 29 and 30.
    EXPECT_EQ(Candidates(g, Around({30, 0, 30}, 0.5f)), (std::set<uint32_t>{10 * 50 + 10}));
}

TEST(SpatialGridTest, FarAndBrokenCoordinatesStayInRange) {
    SpatialGrid g(2.0f);
    g.Insert(1, g.RangeOf(Around({1e30f, 0, -1e30f}, 1)));
    EXPECT_EQ(Candidates(g, Around({1e30f, 0, -1e30f}, 1)), (std::set<uint32_t>{1}));
    const float nan = std::nanf("");
    const auto r = g.RangeOf({{nan, nan, nan}, {nan, nan, nan}});
    EXPECT_LE(r.x0, r.x1);
}

// A box's cell range is worked out four coordinates at a time: each corner must land in the cell
// that coordinate alone lands in (fractions below zero, cell borders, far away, infinite, broken).
TEST(SpatialGridTest, ARangeHasTheCellOfEachCoordinate) {
    SpatialGrid g(2.0f);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    const float values[] = {0.0f,  -0.0f,  0.5f, -0.5f, 1.99f, 2.0f,   -2.0f, -2.01f, -3.0f,
                            63.9f, -64.1f, 1e9f, -1e9f, 1e30f, -1e30f, inf,   -inf,   nan};
    for (float a : values)
        for (float b : values) {
            // Corners are deliberately not in order: a = 2 and b = -3 give x0 = 1 and x1 = -2, so
            // RangeOf must convert each coordinate without sorting.
            const SpatialGrid::Range r = g.RangeOf({{a, 0, b}, {b, 0, a}});
            EXPECT_EQ(r.x0, g.CellOf(a)) << a;
            EXPECT_EQ(r.z0, g.CellOf(b)) << b;
            EXPECT_EQ(r.x1, g.CellOf(b)) << b;
            EXPECT_EQ(r.z1, g.CellOf(a)) << a;
        }
    EXPECT_EQ(g.CellOf(-0.5f), -1);
    EXPECT_EQ(g.CellOf(-2.0f), -1);
    EXPECT_EQ(g.CellOf(-2.01f), -2);
    EXPECT_EQ(g.CellOf(inf), SpatialGrid::kOutermostCell);
    // A NaN still needs a definite cell, and it is the lowest one.
    EXPECT_EQ(g.CellOf(nan), -SpatialGrid::kOutermostCell);
}

TEST(SpatialGridTest, ChangesTellWhetherTheyTouchedTheCellsOfAKeptSearch) {
    SpatialGrid g(2.0f);
    const auto here = g.RangeOf(Around({1, 0, 1}, 0.5f));
    g.Insert(1, here);
    const uint64_t seen = g.version();
    EXPECT_FALSE(g.ChangedWithin(seen, here));

    // An obstacle moving about far away leaves what was found here as it was.
    const auto far = g.RangeOf(Around({21, 0, 1}, 0.5f));
    g.Insert(2, far);
    g.Remove(2, far);
    EXPECT_FALSE(g.ChangedWithin(seen, here));
    // One that comes into these cells does not, and neither does a clear or a large entry.
    const auto nextDoor = g.RangeOf(Around({2.5f, 0, 1}, 1.0f));
    g.Insert(3, nextDoor);
    EXPECT_TRUE(g.ChangedWithin(seen, here));
    const uint64_t afterNeighbour = g.version();
    g.Insert(4, g.RangeOf({{-500, -1, -500}, {500, 0, 500}}));
    EXPECT_TRUE(g.ChangedWithin(afterNeighbour, here));
    const uint64_t beforeClear = g.version();
    g.Clear();
    EXPECT_TRUE(g.ChangedWithin(beforeClear, here));

    // Too many changes since to tell which cells they touched: counted as touched.
    const uint64_t longAgo = g.version();
    for (uint32_t i = 0; i < 40; ++i)
        g.Insert(10 + i, far);
    EXPECT_TRUE(g.ChangedWithin(longAgo, here));
}

} // namespace
