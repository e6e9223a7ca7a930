// The contacts a falling box finds against what it lands on: against round obstacles (a tree's
// upright capsule, a log lying tilted, a capsule as short as a ball, a stone), and under a plank
// wide enough that its search meets more obstacles than it can list without reading their marks.
// Every pose and velocity after every step goes into one sum per case: the way the contacts are
// gathered is free to change, the numbers they come out with are not.
#include <cstdint>
#include <string>

#include "PhysicsTestSupport.h"
#include "platform/engine/Types.h"

namespace physics_test {
namespace {

class ContactGatheringTest : public PhysicsTest {};

TEST_F(ContactGatheringTest, BoxesTumblingOntoRoundObstaclesReplayBitForBit) {
    struct Case {
        const char* name;
        float radius, height; // a capsule's; height 0: a stone (a sphere of the radius)
        float y, drop;        // height of the obstacle's centre, and of the lowest box
        Vector3 tilt;         // of the obstacle, Euler degrees
        // Pinned per compiler, as the yard's replay is.
        unsigned long long gcc, clang;
    };
    const Case cases[] = {
        {"tree", 0.4f, 3.0f, 1.5f, 3.4f, {0, 0, 0}, 0xc688ec3053bf5bb6ull, 0xc688ec3053bf5bb6ull},
        {"log", 0.25f, 2.5f, 0.3f, 1.0f, {0, 35, 80}, 0x344855b173463c7aull, 0x344855b173463c7aull},
        {"ball-short capsule",
         0.5f,
         0.6f,
         0.5f,
         1.3f,
         {20, 0, 0},
         0x7682565d990dfd0cull,
         0x7682565d990dfd0cull},
        {"stone", 0.6f, 0.0f, 0.3f, 1.3f, {0, 0, 0}, 0x7bda782646d73cf2ull, 0x7bda782646d73cf2ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        RegisterPhysicsTypes();
        RegisterPhysicsSystem();
        Engine::CreateScene("Test");
        Ground(20);
        GameObject* obstacle = Make("Obstacle", {0, c.y, 0});
        obstacle->transform()->SetRotation(Quat::Euler(c.tilt.x, c.tilt.y, c.tilt.z));
        if (c.height > 0) {
            auto* capsule = obstacle->AddComponent<CapsuleCollider>();
            capsule->SetRadius(c.radius);
            capsule->SetHeight(c.height);
        } else {
            Sphere(obstacle, c.radius);
        }
        // Boxes dropped on top, on the shoulders and against the sides, each turned its own way.
        std::vector<Rigidbody*> boxes;
        for (int i = 0; i < 8; ++i) {
            const float a = 0.785f * static_cast<float>(i), off = 0.1f * static_cast<float>(i % 4);
            GameObject* item =
                Make("Box" + std::to_string(i),
                     {off * std::cos(a), c.drop + 0.45f * static_cast<float>(i), off * std::sin(a)});
            item->transform()->SetRotation(
                Quat::Euler(17.0f * static_cast<float>(i), 40.0f * static_cast<float>(i), 9.0f));
            Box(item, {0.4f, 0.15f, 0.15f});
            boxes.push_back(item->AddComponent<Rigidbody>());
        }
        PoseSum sum;
        for (int s = 0; s < 150; ++s) {
            Step();
            for (const Rigidbody* rb : boxes)
                sum.Add(*rb);
        }
        for (const Rigidbody* rb : boxes)
            EXPECT_GT(rb->transform()->position().y, 0.0f) << "a box fell through";
#if defined(__clang__)
        const unsigned long long pinned = c.clang;
#else
        const unsigned long long pinned = c.gcc;
#endif
        EXPECT_EQ(sum.value(), pinned) << std::hex << "sum 0x" << sum.value();
    }
}

// An 8 m plank dropped onto 64 small stones in rows a metre apart, some across the lines between
// grid cells: every step its search meets each stone, more than it lists by heart, exactly once,
// and it comes to rest level on their tops.
TEST_F(ContactGatheringTest, APlankOverManyStonesMeetsEachOnceAndRestsOnTheirTops) {
    Ground(20);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            Sphere(Make("Stone", {-4.0f + static_cast<float>(i), 0.25f, -4.0f + static_cast<float>(j)},
                        kStonesLayer),
                   0.25f);
    GameObject* plank = Make("Plank", {-0.5f, 1.0f, -0.5f});
    Box(plank, {8, 0.2f, 8});
    auto* rb = plank->AddComponent<Rigidbody>();
    PoseSum sum;
    for (int s = 0; s < 120; ++s) {
        Step();
        sum.Add(*rb);
    }
    EXPECT_NEAR(plank->transform()->position().y, 0.6f, 0.01f);
    EXPECT_NEAR(std::abs(plank->transform()->rotation().w), 1.0f, 1e-4f);
#if defined(__clang__)
    constexpr unsigned long long kPinned = 0xe0c861e06a6b1a88ull;
#else
    constexpr unsigned long long kPinned = 0xe0c861e06a6b1a88ull;
#endif
    EXPECT_EQ(sum.value(), kPinned) << std::hex << "sum 0x" << sum.value();
}

} // namespace
} // namespace physics_test
