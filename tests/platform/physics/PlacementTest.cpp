// Placing a moved body's colliders: an item's pickup ball follows its item without the world
// matrices being worked out, and a collider that keeps its grid cells is told so without its cell
// range being worked out.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "PhysicsTestSupport.h"
#include "platform/physics/SpatialGrid.h"

namespace physics_test {
namespace {

class PlacementTest : public PhysicsTest {};

std::array<uint32_t, 16> Bits(const Matrix4x4& m) {
    std::array<uint32_t, 16> out{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out[static_cast<size_t>(4 * c + r)] = std::bit_cast<uint32_t>(m[c][r]);
    return out;
}

Matrix4x4 LocalOf(const Transform* t) {
    return glm::translate(Matrix4x4(1), t->localPosition()) * glm::mat4_cast(t->localRotation()) *
           glm::scale(Matrix4x4(1), t->localScale());
}

// A tumbling item's pickup ball is placed step after step while nobody reads its matrix: every move
// of the item still stamps the ball's transform, as when the matrix is read, and when it is read at
// last it holds glm's numbers for the placement the item ended at, as does the ball's placed shape.
TEST_F(PlacementTest, AnItemsPickupBallFollowsItsItemWithItsMatrixReadOnlyWhenAsked) {
    struct Case {
        const char* name;
        Vector3 at;
        Vector3 itemScale;
    };
    const Case cases[] = {
        {"unit scale", {1.3f, 2.1f, -0.7f}, Vector3(1)},
        {"scaled item", {-2.2f, 1.7f, 0.9f}, {1.5f, 0.5f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ThrownItem thrown = ThrowItemWithPickup(c.at, c.itemScale);
        GameObject* const item = thrown.item;
        GameObject* const pickup = thrown.pickup;
        SphereCollider* const ball = thrown.ball;
        Step();
        const Transform* t = pickup->transform();
        for (int step = 0; step < 40; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            const uint64_t before = t->changeStamp();
            Step();
            ASSERT_GT(t->changeStamp(), before);
        }
        const Matrix4x4 expected = LocalOf(item->transform()) * LocalOf(t);
        EXPECT_EQ(Bits(t->localToWorldMatrix()), Bits(expected));
        EXPECT_EQ(Bits(item->transform()->localToWorldMatrix()), Bits(LocalOf(item->transform())));
        const geom::WorldShape* placed = PhysicsWorld::Instance().PlacedShape(*ball);
        ASSERT_NE(placed, nullptr);
        const geom::WorldShape fresh = ball->WorldShape();
        using Three = std::array<uint32_t, 3>;
        EXPECT_EQ(std::bit_cast<Three>(placed->center), std::bit_cast<Three>(fresh.center));
        EXPECT_EQ(std::bit_cast<uint32_t>(placed->radius), std::bit_cast<uint32_t>(fresh.radius));
    }
}

// Keeps says whether a box still lies in a range's cells exactly as RangeOf would say it, and says
// no where it cannot tell (cells too far out, the large list, broken coordinates).
TEST(SpatialGridKeepsTest, AgreesWithTheRangeOfTheBox) {
    const geom::SpatialGrid g(2.0f);
    using Range = geom::SpatialGrid::Range;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        geom::Aabb box;
        bool kept; // by its own range
    };
    const Case cases[] = {
        {"inside one cell", {{0.5f, 0, 0.5f}, {1.5f, 1, 1.5f}}, true},
        {"on the lower edges", {{2, 0, 4}, {2.5f, 1, 4.5f}}, true},
        {"just below the upper edges", {{0.1f, 0, 0.1f}, {std::nextafter(2.0f, 0.0f), 1, 1.9f}}, true},
        {"across negative cells", {{-3.1f, 0, -0.2f}, {-0.1f, 1, 0.3f}}, true},
        {"a negative edge", {{-2, 0, -4}, {-1.5f, 1, -3.5f}}, true},
        {"far out", {{1e9f, 0, 1e9f}, {1e9f + 1, 1, 1e9f + 1}}, false},
        // (The cell below is no float of its own: taken for a float it is this cell.)
        {"at the last cell told apart, below", {{-33554432.0f, 0, 0.5f}, {-33554432.0f, 1, 1.5f}}, false},
        {"broken", {{nan, 0, 0}, {1, 1, 1}}, false},
        {"wider than an entry may span", {{-20, 0, -20}, {20, 1, 20}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Range r = g.RangeOf(c.box);
        EXPECT_EQ(g.Keeps(r, c.box), c.kept);
        // Any other range is never kept.
        for (int d = 0; d < 4; ++d)
            for (int by : {-1, 1}) {
                Range other = r;
                (&other.x0)[d] += by;
                EXPECT_FALSE(g.Keeps(other, c.box)) << "coordinate " << d << " moved by " << by;
            }
    }
    // Boxes swept across cell edges: kept exactly when the range is the same.
    const Range start = g.RangeOf({{0.3f, 0, 0.3f}, {0.9f, 1, 0.9f}});
    for (float x = -4.0f; x <= 4.0f; x += 0.0625f) {
        const geom::Aabb box{{x, 0, -x}, {x + 0.6f, 1, -x + 0.6f}};
        EXPECT_EQ(g.Keeps(start, box), g.RangeOf(box) == start) << "at " << x;
        EXPECT_TRUE(g.Keeps(g.RangeOf(box), box)) << "at " << x;
    }
}

} // namespace
} // namespace physics_test
