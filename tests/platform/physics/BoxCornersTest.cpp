// A box's corners against obstacle boxes: the ground, a stump's block along the world axes, a
// wall met from each side, a ceiling met from below, a tilted ramp, and a box's edge on a block's
// edge (corners out along two axes at once). Every pose and velocity after every step goes into
// one sum per case: the way a corner's contact is worked out is free to change, the numbers it
// comes out with are not.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "platform/engine/Types.h"

namespace physics_test {
namespace {

class BoxCornersTest : public PhysicsTest {};

TEST_F(BoxCornersTest, BoxesThrownAgainstObstacleBoxesFromEverySideReplayBitForBit) {
    struct Case {
        const char* name;
        Vector3 block, size, tilt; // the obstacle box's centre, size and turn (Euler degrees)
        Vector3 from, throwAt;     // where the boxes start, and the velocity they are thrown with
        bool gravity;
        // Pinned per compiler, as the yard's replay is.
        unsigned long long gcc, clang;
    };
    const Case cases[] = {
        {"onto the ground",
         {0, -5, 0},
         {1, 1, 1},
         {0, 0, 0},
         {0, 0.6f, 0},
         {0.3f, -1, 0.2f},
         true,
         0xbf7977f4e46ea183ull,
         0xbf7977f4e46ea183ull},
        {"onto a stump",
         {0, 0.25f, 0},
         {1, 0.5f, 1},
         {0, 0, 0},
         {0, 1.2f, 0},
         {0, -2, 0},
         true,
         0x9a2c0c6025ddb6a8ull,
         0x9a2c0c6025ddb6a8ull},
        {"against a wall from -x",
         {0, 1, 0},
         {0.3f, 2, 3},
         {0, 0, 0},
         {-1.2f, 1, 0},
         {4, 0, 0.5f},
         false,
         0xd77ae344c2215affull,
         0xd77ae344c2215affull},
        {"against a wall from +x",
         {0, 1, 0},
         {0.3f, 2, 3},
         {0, 0, 0},
         {1.2f, 1, 0},
         {-4, 0, -0.5f},
         false,
         0xd9bd6550624bf6c5ull,
         0xd9bd6550624bf6c5ull},
        {"against a wall from -z",
         {0, 1, 0},
         {3, 2, 0.3f},
         {0, 0, 0},
         {0, 1, -1.2f},
         {0.5f, 0, 4},
         false,
         0xfba3fd4cf8018935ull,
         0xfba3fd4cf8018935ull},
        {"against a wall from +z",
         {0, 1, 0},
         {3, 2, 0.3f},
         {0, 0, 0},
         {0, 1, 1.2f},
         {-0.5f, 0, -4},
         false,
         0x8fe797cf0b5cc7fcull,
         0x8fe797cf0b5cc7fcull},
        {"up against a ceiling",
         {0, 3, 0},
         {3, 0.3f, 3},
         {0, 0, 0},
         {0, 2, 0},
         {0.2f, 5, 0.1f},
         false,
         0x85a1ef03f6b20ab8ull,
         0x85a1ef03f6b20ab8ull},
        {"onto a tilted ramp",
         {0, 0.4f, 0},
         {3, 0.2f, 3},
         {0, 30, 20},
         {0, 1.5f, 0},
         {0, -1, 0},
         true,
         0xe785a2e08e531c9aull,
         0xe785a2e08e531c9aull},
        {"edge onto a block's edge",
         {0, 0.25f, 0},
         {1, 0.5f, 1},
         {0, 0, 0},
         {0.62f, 1.0f, 0.62f},
         {-0.3f, -2, -0.3f},
         true,
         0x838967d43a5da87ull,
         0x838967d43a5da87ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        RegisterPhysicsTypes();
        RegisterPhysicsSystem();
        Engine::CreateScene("Test");
        Ground(20);
        GameObject* block = Make("Block", c.block);
        block->transform()->SetRotation(Quat::Euler(c.tilt.x, c.tilt.y, c.tilt.z));
        Box(block, c.size);
        // Boxes in a column, each turned its own way, some nearly square to the obstacle.
        std::vector<Rigidbody*> boxes;
        for (int i = 0; i < 6; ++i) {
            const float k = static_cast<float>(i);
            GameObject* item =
                Make("Box" + std::to_string(i), c.from + Vector3(0.05f * k, 0.3f * k, -0.04f * k));
            item->transform()->SetRotation(
                Quat::Euler(i % 2 == 0 ? 0.0f : 13.0f * k, 31.0f * k, i % 3 == 0 ? 0.0f : 7.0f));
            Box(item, {0.4f, 0.15f, 0.15f});
            auto* rb = item->AddComponent<Rigidbody>();
            rb->SetUseGravity(c.gravity);
            rb->SetVelocity(c.throwAt);
            boxes.push_back(rb);
        }
        PoseSum sum;
        for (int s = 0; s < 120; ++s) {
            Step();
            for (const Rigidbody* rb : boxes)
                sum.Add(*rb);
        }
#if defined(__clang__)
        const unsigned long long pinned = c.clang;
#else
        const unsigned long long pinned = c.gcc;
#endif
        EXPECT_EQ(sum.value(), pinned) << std::hex << "sum 0x" << sum.value();
    }
}

} // namespace
} // namespace physics_test
