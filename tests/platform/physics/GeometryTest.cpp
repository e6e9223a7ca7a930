/*
 * Checks the shape geometry against placements worked out by hand and against a second way to
 * reach the same answer. The table tests build shapes in world space, ask for an overlap or a ray
 * hit and compare it with the answer written beside the case; distances, bounds and closest points
 * are checked the same way without a table. The last two tests write no answers down: the sifting
 * box test is held to the result of Aabb's Overlaps, and the matrix split to a plain reference
 * kept here. The tests share helpers but no state, so their order does not matter.
 */
#include "platform/physics/Geometry.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/PhysicsWorldDetail.h"

using namespace engine;
using namespace engine::geom;

namespace {

// The box is given by half its size, so 0.5 makes edges of length 1. Turned by 45 degrees it
// reaches sqrt(0.5), about 0.707, from its centre, the number behind several cases below.
WorldShape UnitBox(const Vector3& c, const Quaternion& q = Quat::identity) {
    return WorldShape::Box(c, glm::mat3_cast(q), Vector3(0.5f));
}

struct OverlapCase {
    std::string name;
    WorldShape a, b;
    bool overlaps;
};

// Touching counts as overlapping: two spheres of radius 1 overlap with centres 2 apart and no
// longer at 2.01. The other cases stay clear of exact contact, where rounding could tip the
// answer.
TEST(GeometryTest, OverlapAgreesForEveryShapePairNearTheBoundary) {
    const Quaternion turned = Quat::Euler(0, 45, 0);
    // Several cases fail a shortcut that compares bounds. The corner sphere is 0.7 from the box on
    // each axis, within its radius of 1, yet 1.21 from the corner itself. The box turned 45
    // degrees puts an edge at x = 0.707, which a sphere at 0.9 with radius 0.2 reaches, while the
    // sphere at (0.7, 0, 0.7) is 0.49 away from the flat face.
    const OverlapCase cases[] = {
        {"spheres touching", WorldShape::Sphere({0, 0, 0}, 1), WorldShape::Sphere({2, 0, 0}, 1), true},
        {"spheres apart", WorldShape::Sphere({0, 0, 0}, 1), WorldShape::Sphere({2.01f, 0, 0}, 1), false},
        {"sphere on box face", WorldShape::Sphere({0, 1.4f, 0}, 1), UnitBox({0, 0, 0}), true},
        {"sphere off box corner", WorldShape::Sphere({1.2f, 1.2f, 1.2f}, 1), UnitBox({0, 0, 0}), false},
        {"sphere near turned box edge", WorldShape::Sphere({0.9f, 0, 0}, 0.2f), UnitBox({0, 0, 0}, turned),
         true},
        {"sphere beside turned box", WorldShape::Sphere({0.7f, 0, 0.7f}, 0.2f), UnitBox({0, 0, 0}, turned),
         false},
        {"sphere by capsule side", WorldShape::Sphere({0.9f, 0.5f, 0}, 0.5f),
         WorldShape::Capsule({0, -1, 0}, {0, 1, 0}, 0.5f), true},
        {"sphere above capsule end", WorldShape::Sphere({0, 2.6f, 0}, 0.5f),
         WorldShape::Capsule({0, -1, 0}, {0, 1, 0}, 0.5f), false},
        {"boxes overlapping", UnitBox({0, 0, 0}), UnitBox({0.9f, 0, 0}), true},
        {"boxes apart", UnitBox({0, 0, 0}), UnitBox({1.1f, 0, 0}), false},
        // Crossed edges: face axes alone would call these two touching; the edge axis separates them.
        {"crossed box edges apart", UnitBox({0, 0, 0}, Quat::Euler(45, 0, 0)),
         UnitBox({0, 1.5f, 0}, Quat::Euler(0, 0, 45)), false},
        {"crossed box edges touching", UnitBox({0, 0, 0}, Quat::Euler(45, 0, 0)),
         UnitBox({0, 1.4f, 0}, Quat::Euler(0, 0, 45)), true},
        {"turned box into box", UnitBox({0, 0, 0}), UnitBox({1.15f, 0, 0}, turned), true},
        {"capsule through box", WorldShape::Capsule({-3, 0, 0}, {3, 0, 0}, 0.1f), UnitBox({0, 0, 0}), true},
        {"capsule over box", WorldShape::Capsule({-3, 0.7f, 0}, {3, 0.7f, 0}, 0.1f), UnitBox({0, 0, 0}),
         false},
        {"capsules crossing", WorldShape::Capsule({-1, 0, 0}, {1, 0, 0}, 0.2f),
         WorldShape::Capsule({0, 0.3f, -1}, {0, 0.3f, 1}, 0.2f), true},
        {"capsules parallel apart", WorldShape::Capsule({-1, 0, 0}, {1, 0, 0}, 0.2f),
         WorldShape::Capsule({-1, 0.5f, 0}, {1, 0.5f, 0}, 0.2f), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Overlaps(c.a, c.b), c.overlaps) << c.name;
        // The order of the arguments must not change the answer, so a pair of different shapes is
        // asked for from both sides.
        EXPECT_EQ(Overlaps(c.b, c.a), c.overlaps) << c.name << " (swapped)";
    }
}

TEST(GeometryTest, SignedDistanceIsNegativeInsideWithTheNearestFaceNormal) {
    WorldShape box = WorldShape::Box({0, 0, 0}, glm::mat3(1), Vector3(2, 0.5f, 2));
    Vector3 n;
    EXPECT_NEAR(SignedDistance(box, {0.5f, 0.4f, 0}, n), -0.1f, 1e-5f);
    EXPECT_NEAR(n.y, 1.0f, 1e-5f);
    EXPECT_NEAR(SignedDistance(box, {3, 0, 0}, n), 1.0f, 1e-5f);
    EXPECT_NEAR(n.x, 1.0f, 1e-5f);
    WorldShape capsule = WorldShape::Capsule({0, 0, 0}, {0, 2, 0}, 0.5f);
    // The segment ends at y = 2 and the radius adds 0.5, so the surface is at 2.5 and the point at
    // 3 is 0.5 outside.
    EXPECT_NEAR(SignedDistance(capsule, {0, 3, 0}, n), 0.5f, 1e-5f);
    EXPECT_NEAR(n.y, 1.0f, 1e-5f);
}

// A turn about y widens the bounds in x and z from 0.5 to 0.707 and leaves the height alone.
// Bounds made from the unturned half size would cut the corners off.
TEST(GeometryTest, BoundsOfATurnedBoxCoverItsCorners) {
    Aabb b = UnitBox({1, 0, 0}, Quat::Euler(0, 45, 0)).Bounds();
    const float half = std::sqrt(0.5f);
    EXPECT_NEAR(b.lo.x, 1 - half, 1e-5f);
    EXPECT_NEAR(b.hi.z, half, 1e-5f);
    EXPECT_NEAR(b.hi.y, 0.5f, 1e-5f);
}

// The distance and normal are read for hits alone; a case that misses leaves them at zero.
struct RayCase {
    std::string name;
    WorldShape shape;
    Vector3 origin, direction;
    bool hits;
    float distance;
    Vector3 normal;
};

// The rays are 10 long, so the box at z = 20, whose front face is at 19.5, is out of reach. A ray
// that starts inside a shape reports a miss, not a hit at distance 0.
TEST(GeometryTest, RayCastFindsTheEntryPointAndMissesFromInside) {
    const WorldShape capsule = WorldShape::Capsule({0, -1, 0}, {0, 1, 0}, 0.5f);
    const RayCase cases[] = {
        {"sphere front", WorldShape::Sphere({0, 0, 5}, 1), {0, 0, 0}, {0, 0, 1}, true, 4, {0, 0, -1}},
        {"sphere behind", WorldShape::Sphere({0, 0, -5}, 1), {0, 0, 0}, {0, 0, 1}, false, 0, {}},
        {"inside sphere", WorldShape::Sphere({0, 0, 0}, 1), {0, 0, 0}, {0, 0, 1}, false, 0, {}},
        {"box from above", UnitBox({0, 0, 0}), {0.2f, 10, 0.1f}, {0, -1, 0}, true, 9.5f, {0, 1, 0}},
        {"box beyond reach", UnitBox({0, 0, 20}), {0, 0, 0}, {0, 0, 1}, false, 0, {}},
        {"inside box", UnitBox({0, 0, 0}), {0, 0, 0}, {1, 0, 0}, false, 0, {}},
        {"capsule side", capsule, {5, 0.5f, 0}, {-1, 0, 0}, true, 4.5f, {1, 0, 0}},
        {"capsule end", capsule, {0, 5, 0}, {0, -1, 0}, true, 3.5f, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        float t = -1;
        Vector3 n(0);
        ASSERT_EQ(RayCast(c.shape, c.origin, c.direction, 10, t, n), c.hits) << c.name;
        if (!c.hits) continue;
        EXPECT_NEAR(t, c.distance, 1e-4f) << c.name;
        // A dot product of 1 with the unit normal expected holds the direction; a normal that
        // points into the shape would give -1.
        EXPECT_NEAR(glm::dot(n, c.normal), 1.0f, 1e-4f) << c.name;
    }
}

// The first segment runs along x at height 0, the second along z at x = 0.5 and height 1. The
// nearest points lie within both segments, so an answer that looked at end points alone would
// fail.
TEST(GeometryTest, ClosestPointsBetweenSkewSegments) {
    Vector3 c1, c2;
    ClosestPointsBetweenSegments({-1, 0, 0}, {1, 0, 0}, {0.5f, 1, -1}, {0.5f, 1, 1}, c1, c2);
    EXPECT_NEAR(glm::length(c1 - Vector3(0.5f, 0, 0)), 0, 1e-5f);
    EXPECT_NEAR(glm::length(c2 - Vector3(0.5f, 1, 0)), 0, 1e-5f);
}

// Bounds takes a centre and a full size, so a size of 2 reaches 1 to each side. The surface
// belongs to the box: the corner (1, 1, 1) is contained, and a box starting at x = 1 intersects
// while one starting at 1.1 does not.
TEST(GeometryTest, BoundsContainAndIntersect) {
    Bounds a({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(a.Contains({1, 1, 1}));
    EXPECT_FALSE(a.Contains({1.01f, 0, 0}));
    EXPECT_TRUE(a.Intersects(Bounds({2, 0, 0}, {2, 2, 2})));
    EXPECT_FALSE(a.Intersects(Bounds({2.1f, 0, 0}, {2, 2, 2})));
}

// The trigger re-test's sift turns candidates away by a SIMD test of their bounds: it must say what
// Overlaps says, at touching faces, a hair apart on each axis, and with broken (NaN) or unbounded
// coordinates in either box.
TEST(GeometryTest, SiftingBoxTestAgreesWithOverlaps) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Aabb unit{{0, 0, 0}, {1, 1, 1}};
    std::vector<std::pair<std::string, Aabb>> others = {
        {"inside", {{0.25f, 0.25f, 0.25f}, {0.75f, 0.75f, 0.75f}}},
        {"around", {{-1, -1, -1}, {2, 2, 2}}},
        {"unbounded", {{-inf, -inf, -inf}, {inf, inf, inf}}},
        {"empty (lo above hi) inside", {{0.75f, 0.75f, 0.75f}, {0.25f, 0.25f, 0.25f}}},
    };
    for (int axis = 0; axis < 3; ++axis) {
        const std::string n = std::string("xyz").substr(static_cast<size_t>(axis), 1);
        // The copies keep the unit box's range on the other two axes, so the answer turns on this
        // axis alone and a mistake in a single lane shows up.
        Aabb touchLow = unit, touchHigh = unit, below = unit, above = unit;
        touchLow.lo[axis] = -1, touchLow.hi[axis] = 0;
        touchHigh.lo[axis] = 1, touchHigh.hi[axis] = 2;
        // The next float below 0 is a denormal. A comparison that flushed denormals to zero would
        // take this gap for a touch.
        below.lo[axis] = -1, below.hi[axis] = std::nextafter(0.0f, -1.0f);
        above.lo[axis] = std::nextafter(1.0f, 2.0f), above.hi[axis] = 2;
        others.push_back({"touching below on " + n, touchLow});
        others.push_back({"touching above on " + n, touchHigh});
        others.push_back({"a hair below on " + n, below});
        others.push_back({"a hair above on " + n, above});
        // A comparison with NaN is false, so a test written as "not apart" and one written as
        // "overlapping" part ways here. The two implementations must agree on which they are.
        Aabb nanLo = unit, nanHi = unit;
        nanLo.lo[axis] = nan;
        nanHi.hi[axis] = nan;
        others.push_back({"NaN low " + n, nanLo});
        others.push_back({"NaN high " + n, nanHi});
    }
    for (const auto& [name, other] : others) {
        // Both ways round: the box tested against and the boxes tested.
        EXPECT_EQ(physics_detail::BoxTest(unit).Meets(other), unit.Overlaps(other)) << name;
        EXPECT_EQ(physics_detail::BoxTest(other).Meets(unit), other.Overlaps(unit))
            << name << " (as the reach)";
    }
}

// The split of a world matrix, as glm works it out one column at a time: lengths by glm::length,
// axes by division, the test for a plain turn by glm::dot, Gram-Schmidt otherwise.
Frame SplitOneColumnAtATime(const Matrix4x4& m) {
    Frame f;
    f.origin = Vector3(m[3]);
    const Vector3 c[3] = {Vector3(m[0]), Vector3(m[1]), Vector3(m[2])};
    for (int i = 0; i < 3; ++i)
        f.scale[i] = glm::length(c[i]);
    // A column of almost no length has no direction to divide out, so such a matrix goes on to the
    // fallback below.
    if (f.scale.x > 1e-8f && f.scale.y > 1e-8f && f.scale.z > 1e-8f) {
        const Vector3 x = c[0] / f.scale.x, y = c[1] / f.scale.y, z = c[2] / f.scale.z;
        if (std::fabs(glm::dot(x, y)) < 1e-4f && std::fabs(glm::dot(x, z)) < 1e-4f &&
            std::fabs(glm::dot(y, z)) < 1e-4f) {
            f.axes = glm::mat3(x, y, z);
            return f;
        }
    }
    Vector3 x = f.scale.x > 1e-8f ? c[0] / f.scale.x : Vector3(1, 0, 0);
    // Takes away the part of the second column that runs along x. What is left is square to x, and
    // is nearly zero if the column was flattened or parallel to x.
    Vector3 y = c[1] - x * glm::dot(c[1], x);
    const float ly = glm::length(y);
    if (ly > 1e-8f) {
        y /= ly;
    } else {
        // With x = (1, 0, 0) this gives (0, 1, 0). If x itself runs along z the product vanishes,
        // and the next line crosses with the x axis instead.
        y = glm::cross(Vector3(0, 0, 1), x);
        if (SqrMagnitude(y) < 1e-6f) y = glm::cross(x, Vector3(1, 0, 0));
        y = Normalized(y);
    }
    Vector3 z = glm::cross(x, y);
    // The scales are lengths and carry no sign, so a mirrored matrix has to keep its mirroring in
    // the axes. A third column of zero gives a dot product of 0 and leaves z as it is.
    if (glm::dot(z, c[2]) < 0) z = -z;
    f.axes = glm::mat3(x, y, z);
    return f;
}

TEST(GeometryTest, SplittingAMatrixGivesTheNumbersOfOneColumnAtATime) {
    // The scale is applied first, then the turn, then the move, so the columns stay square to one
    // another for any scale.
    auto placed = [](const Vector3& p, const Quaternion& q, const Vector3& s) {
        return glm::translate(Matrix4x4(1), p) * glm::mat4_cast(q) * glm::scale(Matrix4x4(1), s);
    };
    Matrix4x4 sheared = placed({1, 2, 3}, Quat::Euler(10, 20, 30), {1, 1, 1});
    // The second column now leans towards the first: their unit vectors have a dot product of
    // about 0.29, far over the limit of 1e-4, which forces Gram-Schmidt.
    sheared[1] += sheared[0] * 0.3f;
    Matrix4x4 nearlySquare = placed({0, 0, 0}, Quat::identity, {1, 1, 1});
    nearlySquare[1][0] = 5e-5f; // just inside the test for a plain turn
    const std::pair<const char*, Matrix4x4> cases[] = {
        {"unit", Matrix4x4(1)},
        {"turned and moved", placed({3.5f, -1, 0.25f}, Quat::Euler(33, 71, -160), {1, 1, 1})},
        {"turned and scaled unevenly", placed({0, 1, 0}, Quat::Euler(-12, 5, 88), {0.3f, 2, 7})},
        {"mirrored", placed({1, 1, 1}, Quat::Euler(0, 45, 0), {-1, 1, 1})},
        {"sheared", sheared},
        {"nearly square", nearlySquare},
        {"flattened along y", placed({0, 0, 0}, Quat::Euler(0, 30, 0), {1, 0, 1})},
        {"flattened to a line", placed({0, 0, 0}, Quat::identity, {0, 0, 2})},
        {"zero", Matrix4x4(0)},
    };
    for (const auto& [name, m] : cases) {
        SCOPED_TRACE(name);
        const Frame got = Frame::FromMatrix(m), want = SplitOneColumnAtATime(m);
        // Comparing bits tells 0 from -0, which == would let pass, and lets a NaN match a NaN of
        // the same bits.
        auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(bits(got.origin[i]), bits(want.origin[i])) << "origin " << i;
            EXPECT_EQ(bits(got.scale[i]), bits(want.scale[i])) << "scale " << i;
            for (int r = 0; r < 3; ++r)
                EXPECT_EQ(bits(got.axes[i][r]), bits(want.axes[i][r])) << "axis " << i << " row " << r;
        }
    }
}

} // namespace
