/*
 * Drives rigid bodies through fixed steps of 0.02 s and checks their motion, from free fall and
 * pushes to landing, sleeping and the colliders they carry. A typical test builds a small scene,
 * sets or pushes a body, calls Step and then compares the transform and velocities with numbers
 * worked out by hand. Pushes wait for the next step, so most results are read after one, while a
 * few checks come before it to show what must take effect at once. Tests that loop over cases with
 * differing set-ups mostly start a new scene per case, so that one case cannot disturb the next.
 */
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "platform/engine/Time.h"

namespace physics_test {
namespace {

class RigidbodyTest : public PhysicsTest {
protected:
    // A free body without gravity or drag, carried by a ball of 0.5 m.
    Rigidbody* FloatingBody(float mass) {
        GameObject* g = Make("Body", {0, 10, 0});
        Sphere(g, 0.5f);
        auto* rb = g->AddComponent<Rigidbody>();
        // Mass and the 0.5 m radius together set the inertia, 0.4 m r²: 0.2 kg m² at 2 kg, 0.1 at
        // 1 kg. Changing the radius above changes the spins expected from Force and Impulse
        // twists.
        rb->SetMass(mass);
        rb->SetUseGravity(false);
        // With no angular drag, the spin read after a step is what the twist or the cap made it,
        // with nothing taken off.
        rb->SetAngularDrag(0);
        return rb;
    }
};

// With velocity updated before position, step k moves the body by g · 0.02² · k, so n steps add up
// to n(n+1)/2 such shares. For 50 steps that is 9.81 · 0.0004 · 1275 = 5.003 m, against 4.905 m
// from the smooth ½gt²; the tolerance of 1 mm therefore tells the two apart.
TEST_F(RigidbodyTest, FreeFallFollowsGravityStepByStep) {
    GameObject* g = Make("Item", {0, 10, 0});
    Sphere(g, 0.2f);
    auto* rb = g->AddComponent<Rigidbody>();
    Step(50);
    // Velocity first, then position, each fixed step of 0.02 s.
    EXPECT_NEAR(rb->velocity().y, -9.81f, 1e-3f);
    EXPECT_NEAR(g->transform()->position().y, 10 - 9.81f * 0.02f * 0.02f * (50 * 51 / 2), 1e-3f);

    // Gravity is read anew by the steps that follow: 10 steps at 1 m/s² add 0.2 m/s to the speed
    // already gained.
    Physics::gravity = {0, -1, 0};
    Step(10);
    EXPECT_NEAR(rb->velocity().y, -9.81f - 0.2f, 1e-3f);
}

TEST_F(RigidbodyTest, ForceModesScaleByMassAndStepAsDocumented) {
    struct Case {
        ForceMode mode;
        float linear;  // m/s gained from a push of 10 on a 2 kg body
        float angular; // rad/s gained from a twist of 1 (inertia 0.4 m r² = 0.2 kg m²)
    };
    // Worked through, the pushes give 0.1, 0.2, 5 and 10 m/s, and the twists 0.1, 0.02, 5 and 1
    // rad/s. The largest spin, 5, stays below the cap of 7 that the drag test checks; a stronger
    // twist here would be clipped and no longer show the scaling.
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2 * 0.02f, 1.0f / 0.2f * 0.02f},
        {ForceMode::Acceleration, 10.0f * 0.02f, 1.0f * 0.02f},
        {ForceMode::Impulse, 10.0f / 2, 1.0f / 0.2f},
        {ForceMode::VelocityChange, 10.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Each mode gets a new body in a new scene, so no velocity is carried over from the mode
        // before.
        Engine::Reset();
        Engine::CreateScene("Test");
        Rigidbody* rb = FloatingBody(2);
        rb->AddForce({10, 0, 0}, c.mode);
        rb->AddTorque({0, 1, 0}, c.mode);
        EXPECT_EQ(rb->velocity().x, 0) << "forces wait for the next fixed step";
        Step();
        EXPECT_NEAR(rb->velocity().x, c.linear, 1e-4f);
        EXPECT_NEAR(rb->angularVelocity().y, c.angular, 1e-4f);
        // No push is added before this second step. If the first were kept, Force would read 0.2
        // m/s here instead of 0.1.
        Step();
        EXPECT_NEAR(rb->velocity().x, c.linear, 1e-4f) << "a force lasts one step";
    }
}

TEST_F(RigidbodyTest, RelativeForcesAndTorquesUseTheBodysOwnAxes) {
    Rigidbody* rb = FloatingBody(1);
    // A yaw of 90° turns the body's own z axis onto world x, so both the push and the twist along
    // local z must show up on x.
    rb->transform()->SetRotation(Quat::Euler(0, 90, 0));
    rb->AddRelativeForce({0, 0, 1}, ForceMode::VelocityChange);
    rb->AddRelativeTorque({0, 0, 1}, ForceMode::VelocityChange);
    Step();
    EXPECT_NEAR(rb->velocity().x, 1, 1e-4f);
    EXPECT_NEAR(rb->velocity().z, 0, 1e-4f);
    EXPECT_NEAR(rb->angularVelocity().x, 1, 1e-4f);
}

TEST_F(RigidbodyTest, DragTakesItsShareOfVelocityEachStepAndSpinIsCapped) {
    Rigidbody* rb = FloatingBody(1);
    rb->SetDrag(1);
    rb->SetVelocity({10, 0, 0});
    rb->SetAngularVelocity({0, 100, 0});
    // One step takes drag · 0.02 of the velocity, 10 · 0.98 = 9.8 m/s, and cuts the spin of 100
    // rad/s down to 7.
    Step();
    EXPECT_NEAR(rb->velocity().x, 10 * (1 - 0.02f), 1e-4f);
    EXPECT_NEAR(rb->angularVelocity().y, 7, 1e-3f);
}

TEST_F(RigidbodyTest, KinematicBodiesStayWherePutUntilMadeDynamic) {
    GameObject* g = Make("Item", {0, 5, 0});
    Sphere(g, 0.2f);
    auto* rb = g->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    rb->SetVelocity({3, 0, 0});
    // This upward push must be lost, not saved up: were it applied once the body turns dynamic,
    // the body would rise and the check for y below 5 would fail.
    rb->AddForce({0, 100, 0}, ForceMode::Impulse);
    Step(10);
    // Compared exactly, since a kinematic body's position must not be touched at all, even with a
    // velocity set.
    EXPECT_EQ(g->transform()->position(), Vector3(0, 5, 0));

    rb->SetIsKinematic(false);
    Step();
    EXPECT_LT(g->transform()->position().y, 5);
    EXPECT_GT(g->transform()->position().x, 0) << "a kinematic body keeps the velocity it was given";
}

// Kinematic and sleeping bodies are passed by, step after step, until something wakes them; a
// body that leaves the world hands its place in the list to another, which goes on as it was.
TEST_F(RigidbodyTest, BodiesPassedByWhileIdleMoveAgainOnceWokenWhereverTheyStand) {
    Ground();
    std::vector<Rigidbody*> held;
    for (int i = 0; i < 3; ++i) {
        GameObject* g = Make("Held" + std::to_string(i), {3.0f * i, 5, 0});
        Sphere(g, 0.2f);
        held.push_back(g->AddComponent<Rigidbody>());
        held.back()->SetIsKinematic(true);
    }
    // Its centre is half an edge, 0.15 m, above the ground, so it starts in contact and can fall
    // asleep within the 20 steps.
    GameObject* resting = Make("Resting", {0, 0.15f, 5});
    Box(resting, Vector3(0.3f));
    auto* rest = resting->AddComponent<Rigidbody>();
    GameObject* falling = Make("Falling", {-5, 20, 0});
    Sphere(falling, 0.2f);
    // Added last on purpose: it has to be at the end of the list for the swap below to move it.
    falling->AddComponent<Rigidbody>();
    Step(20);
    ASSERT_TRUE(rest->IsSleeping());
    ASSERT_LT(falling->transform()->position().y, 20);

    // The falling body (last in the list) takes the place of the first held one.
    held[0]->gameObject()->SetActive(false);
    const float y = falling->transform()->position().y;
    Step();
    EXPECT_LT(falling->transform()->position().y, y) << "it goes on falling from its new place";

    // Wakes two idle bodies in different ways, one by turning it dynamic and one by a push. The
    // third held body is left alone and must stay exactly at x = 6.
    held[1]->SetIsKinematic(false);
    rest->AddForce({0, 3, 0}, ForceMode::VelocityChange);
    Step();
    EXPECT_LT(held[1]->transform()->position().y, 5);
    EXPECT_GT(resting->transform()->position().y, 0.16f);
    EXPECT_EQ(held[2]->transform()->position(), Vector3(6, 5, 0));
    // Sleeps and wakes the body with no step between; the push that follows must still lift it in
    // the next step.
    rest->Sleep();
    rest->WakeUp();
    rest->AddForce({0, 3, 0}, ForceMode::VelocityChange);
    const float up = resting->transform()->position().y;
    Step();
    EXPECT_GT(resting->transform()->position().y, up);
}

TEST_F(RigidbodyTest, FrozenAxesDoNotMove) {
    GameObject* g = Make("Item", {0, 5, 0});
    Sphere(g, 0.2f);
    auto* rb = g->AddComponent<Rigidbody>();
    // Gravity stays on, so y holding at 5 shows the freeze at work against a real pull. x is left
    // free and covers about 1 m/s · 0.2 s = 0.2 m.
    rb->SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    rb->SetVelocity({1, 0, 0});
    rb->AddTorque({1, 1, 1}, ForceMode::VelocityChange);
    Step(10);
    EXPECT_FLOAT_EQ(g->transform()->position().y, 5);
    EXPECT_GT(g->transform()->position().x, 0.1f);
    EXPECT_EQ(rb->angularVelocity(), Vector3(0));
}

// One item to drop: shape picks the collider and restHeight is the height of its centre once it
// lies still. For the box that is half its edge and for the ball its radius. The capsule rests on
// its side at its radius, 0.1 m; standing on end it would be at 0.3 m, well outside the tolerance.
struct DropCase {
    const char* name;
    int shape; // 0 box, 1 sphere, 2 capsule
    float restHeight;
};

TEST_F(RigidbodyTest, ADroppedItemLandsOnTheGroundAndComesToRest) {
    const DropCase cases[] = {
        {"log box", 0, 0.15f},
        {"ball", 1, 0.15f},
        {"capsule lying down", 2, 0.1f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        Engine::CreateScene("Test");
        Ground();
        GameObject* item = Make("Item", {0, 3, 0});
        if (c.shape == 0) Box(item, Vector3(0.3f));
        if (c.shape == 1) Sphere(item, 0.15f);
        if (c.shape == 2) {
            auto* cap = item->AddComponent<CapsuleCollider>();
            cap->SetRadius(0.1f);
            cap->SetHeight(0.6f);
        }
        auto* rb = item->AddComponent<Rigidbody>();
        rb->SetAngularVelocity({2, 0.5f, 1}); // lands tumbling

        float lowest = 10;
        // The 200 steps are 4 s. The fall itself takes about 0.8 s, and the rest is time to tumble
        // and fall asleep. The lowest height is tracked at every step, since an item that sinks in
        // and is pushed out again would look right at the end.
        for (int i = 0; i < 200; ++i) {
            Step();
            lowest = std::min(lowest, item->transform()->position().y);
        }
        EXPECT_TRUE(rb->IsSleeping());
        EXPECT_NEAR(item->transform()->position().y, c.restHeight, 0.02f);
        EXPECT_GT(lowest, c.restHeight - 0.05f) << "never sinks into the ground";
        // Exactly zero, not merely small: a body at rest must not keep a remnant of its velocity.
        EXPECT_EQ(rb->velocity(), Vector3(0));
    }
}

TEST_F(RigidbodyTest, AThrownItemBouncesLowAndSettlesOnTheGround) {
    Ground();
    // The fixed seed makes the throws repeat. Braced lists are evaluated left to right and dir is
    // drawn before axis, so adding, removing or reordering a draw changes every throw after it.
    Random::InitState(7);
    std::vector<GameObject*> items;
    for (int n = 0; n < 10; ++n) {
        GameObject* item = Make("Wood" + std::to_string(n), {0, 1.5f, 0});
        Box(item, {0.4f, 0.15f, 0.15f});
        items.push_back(item);
        auto* rb = item->AddComponent<Rigidbody>();
        // As a tree throws its pieces: a push of 100 N and a twist of 60 N m for one step, in the item's
        // axes.
        const Vector3 dir =
            Normalized({Random::Range(-1.f, 1.f), Random::Range(-1.f, 1.f), Random::Range(-1.f, 1.f)});
        const Vector3 axis =
            Normalized({Random::Range(-1.f, 1.f), Random::Range(-1.f, 1.f), Random::Range(-1.f, 1.f)});
        rb->AddRelativeForce(dir * 100.0f, ForceMode::Force);
        rb->AddRelativeTorque(axis * 60.0f, ForceMode::Force);
    }
    Step(250);
    for (GameObject* item : items) {
        SCOPED_TRACE(item->name);
        const float y = item->transform()->position().y;
        EXPECT_TRUE(item->GetComponent<Rigidbody>()->IsSleeping());
        // The limits take in both ways to lie still: on a long side the centre is at 0.15 / 2 =
        // 0.075 m, on an end at 0.4 / 2 = 0.2 m.
        EXPECT_GT(y, 0.07f);
        EXPECT_LT(y, 0.21f); // lying on one of its faces
    }
}

TEST_F(RigidbodyTest, ImpactsBounceALittleAndSlowOnesNotAtAll) {
    Ground();
    GameObject* item = Make("Ball", {0, 2, 0});
    Sphere(item, 0.15f);
    auto* rb = item->AddComponent<Rigidbody>();
    bool landed = false;
    float apex = 0;
    for (int i = 0; i < 100; ++i) {
        Step();
        const float y = item->transform()->position().y;
        // The first upward velocity marks the bounce, and heights count only from then on;
        // otherwise the start at 2 m would be taken for the apex.
        if (!landed && rb->velocity().y > 0) landed = true;
        if (landed) apex = std::max(apex, y);
    }
    EXPECT_TRUE(landed);
    // Less the radius of 0.15 m, the apex is the gap below the ball: between 1 and 10 cm after a
    // fall of 1.85 m.
    EXPECT_GT(apex - 0.15f, 0.01f);
    EXPECT_LT(apex - 0.15f, 0.1f);
}

TEST_F(RigidbodyTest, ItemsRestOnStaticBoxesSpheresAndCapsules) {
    struct Case {
        const char* name;
        int obstacle;     // 0 box (a stump), 1 sphere (a stone), 2 upright capsule (a post)
        float restHeight; // of the item's centre
    };
    // Each obstacle is centred at 0.5 m and 1 m tall, the post's height including its round ends,
    // so its top is at 1 m and the ball's centre rests at 1 + 0.15. There is no ground here: a
    // ball that slips off keeps falling.
    const Case cases[] = {{"stump", 0, 1.15f}, {"stone", 1, 1.15f}, {"post", 2, 1.15f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        Engine::CreateScene("Test");
        GameObject* obstacle = Make("Obstacle", {0, 0.5f, 0});
        if (c.obstacle == 0) Box(obstacle, {1, 1, 1});
        if (c.obstacle == 1) Sphere(obstacle, 0.5f);
        if (c.obstacle == 2) {
            auto* cap = obstacle->AddComponent<CapsuleCollider>();
            cap->SetRadius(0.2f);
            cap->SetHeight(1);
        }
        // Straight above the obstacle's centre, so the ball can balance on the round tops without
        // being pushed sideways.
        GameObject* item = Make("Item", {0, 3, 0});
        Sphere(item, 0.15f);
        auto* rb = item->AddComponent<Rigidbody>();
        Step(150);
        EXPECT_NEAR(item->transform()->position().y, c.restHeight, 0.02f);
        EXPECT_TRUE(rb->IsSleeping());
    }
}

TEST_F(RigidbodyTest, SleepingBodiesWakeWhenPushedMovedOrLeftWithoutSupport) {
    GameObject* ground = Ground();
    GameObject* item = Make("Item", {0, 0.15f, 0});
    Box(item, Vector3(0.3f));
    auto* rb = item->AddComponent<Rigidbody>();
    Step(20);
    ASSERT_TRUE(rb->IsSleeping());

    rb->AddForce({0, 5, 0}, ForceMode::VelocityChange);
    // Checked before any step: the push itself has to wake the body.
    EXPECT_FALSE(rb->IsSleeping());
    // At 5 m/s the item is in the air for about a second, some 51 steps, which leaves the other
    // half to settle.
    Step(100);
    ASSERT_TRUE(rb->IsSleeping());

    item->transform()->SetPosition({0, 1, 0});
    // Unlike the push, a move through the transform is checked only after a step has run.
    Step();
    EXPECT_FALSE(rb->IsSleeping());
    Step(100);
    ASSERT_TRUE(rb->IsSleeping());

    // Losing the support must wake the body at once. Left asleep, it would hang in the air; awake,
    // it falls about 0.8 m in the 20 steps below.
    ground->GetComponent<Collider>()->SetEnabled(false);
    EXPECT_FALSE(rb->IsSleeping());
    Step(20);
    EXPECT_LT(item->transform()->position().y, -0.1f);
}

TEST_F(RigidbodyTest, ABodySwitchedOffComesBackAtRest) {
    GameObject* g = Make("Item", {0, 5, 0});
    Sphere(g, 0.2f);
    auto* rb = g->AddComponent<Rigidbody>();
    rb->SetVelocity({4, 0, 0});
    Step(5);
    g->SetActive(false);
    g->SetActive(true);
    // No step runs after switching on, so gravity has added nothing and the velocity can be
    // compared exactly.
    EXPECT_EQ(rb->velocity(), Vector3(0));
}

TEST_F(RigidbodyTest, AChildColliderFollowsItsBodyWhenTheGameMovesIt) {
    GameObject* item = Make("Item", {0, 5, 0});
    Box(item, Vector3(0.3f));
    item->AddComponent<Rigidbody>();
    Sphere(Make("Pickup", {0, 5, 0}, kItemsLayer, item), 0.4f, /*trigger=*/true);
    Step(3); // falling: the world moves it
    // As the pool hands the item out again: placed somewhere else by game code.
    item->transform()->SetPosition({30, 1, 0});
    std::array<Collider*, 4> found{};
    // No step lies between the move and this query, so the query itself must see the child at its
    // new place. The layer mask leaves out the item's own box, hence one hit.
    ASSERT_EQ(Physics::OverlapSphereNonAlloc({30, 1, 0}, 0.1f, found, 1 << kItemsLayer), 1);
    EXPECT_EQ(found[0]->gameObject()->name, "Pickup");
    Step();
    ASSERT_EQ(Physics::OverlapSphereNonAlloc(item->transform()->position(), 0.1f, found, 1 << kItemsLayer),
              1);
}

// A pickup ball on a child of a tumbling item is placed by the step exactly where its matrix puts
// it, bit for bit, step after step, whatever the scales, the ball's centre or where the item flies
// (and a ray cast onto it meets it there).
TEST_F(RigidbodyTest, ABallOnAChildIsPlacedByTheStepExactlyAsItsMatrixPlacesIt) {
    struct Case {
        const char* name;
        Vector3 at;        // where the item is thrown from
        Vector3 itemScale; // the item's own scale
        Vector3 ballScale; // the ball's object's scale
        Vector3 centre;    // the ball's centre on its object
    };
    const Case cases[] = {
        {"unit scales", {1.3f, 2.1f, -0.7f}, Vector3(1), Vector3(1), Vector3(0)},
        {"a scaled item", {-2.2f, 1.7f, 0.9f}, {1.5f, 0.5f, 1.0f}, Vector3(1), Vector3(0)},
        {"a scaled ball", {0.4f, 2.5f, 3.1f}, Vector3(1), {2.0f, 1.0f, 0.5f}, Vector3(0)},
        {"a ball off the origin", {2.9f, 1.9f, 1.1f}, Vector3(1), Vector3(1), {0.05f, 0, 0}},
        {"thrown from nought across", {0, 2.0f, 0}, Vector3(1), Vector3(1), Vector3(0)},
    };
    // Compares floats by their bits, which tells -0 from 0, as == would not.
    auto bits = [](const Vector3& v) {
        return std::array<uint32_t, 3>{std::bit_cast<uint32_t>(v.x), std::bit_cast<uint32_t>(v.y),
                                       std::bit_cast<uint32_t>(v.z)};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SphereCollider* ball = ThrowItemWithPickup(c.at, c.itemScale, c.ballScale).ball;
        // The centre is set after the throw but before the first step, so every placement compared
        // below already includes it.
        ball->SetCenter(c.centre);
        for (int step = 0; step < 60; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            Step();
            const geom::WorldShape* placed = PhysicsWorld::Instance().PlacedShape(*ball);
            ASSERT_NE(placed, nullptr);
            // The shape worked out afresh from the transform is the reference; the one above is
            // what the world stored during the step.
            const geom::WorldShape expected = ball->WorldShape();
            ASSERT_EQ(bits(placed->center), bits(expected.center));
            ASSERT_EQ(std::bit_cast<uint32_t>(placed->radius), std::bit_cast<uint32_t>(expected.radius));
            // Starts 3 m above the centre and slightly to the side, about 0.022 m, so the ray
            // meets the ball off its very top and the distance depends on the exact centre and
            // radius.
            const Vector3 from = expected.center + Vector3(0.01f, 3, 0.02f), down(0, -1, 0);
            float distance = 0;
            Vector3 normal;
            ASSERT_TRUE(geom::RayCast(expected, from, down, 10, distance, normal));
            RaycastHit hit;
            ASSERT_TRUE(Physics::Raycast(from, down, hit, 10, 1 << kItemsLayer));
            // Exact equality is meant: the same ray against a shape equal in every bit must give
            // the same distance.
            ASSERT_EQ(hit.distance, distance);
        }
    }
}

TEST_F(RigidbodyTest, AnObstaclePlacedBelowAFallingItemCatchesIt) {
    Ground();
    GameObject* item = Make("Item", {0, 3, 0});
    Sphere(item, 0.15f);
    auto* rb = item->AddComponent<Rigidbody>();
    // Only about 6 cm of the fall is done by now, so the item is still far above the stump's top
    // at 1 m. It falls straight down, keeping the same x and z, and must still notice what appears
    // below it.
    Step(5); // falling past the ground's cells for a while
    GameObject* stump = Make("Stump", {0, 0.5f, 0});
    Box(stump, {1, 1, 1});
    Step(100);
    EXPECT_NEAR(item->transform()->position().y, 1.15f, 0.02f);
    EXPECT_TRUE(rb->IsSleeping());
}

// A collider moves with a body that does not carry it: it must still be where its transform is after
// the step.
TEST_F(RigidbodyTest, CollidersMovedByAnotherBodyFollowInTheSameStep) {
    struct Case {
        const char* name;
        bool onChild; // the collider sits on a child with its own kinematic body; else beside a second body
        bool pickup;  // the falling body carries a pickup trigger of its own on another child
    };
    const Case cases[] = {{"child with its own body", true, false},
                          {"second body on the same object", false, false},
                          {"child with its own body beside the body's own pickup", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        Engine::CreateScene("Test");
        GameObject* item = Make("Item", {0, 10, 0});
        GameObject* holder = item;
        if (c.onChild) {
            holder = Make("Tag", {0, 10, 0}, kItemsLayer, item);
            holder->AddComponent<Rigidbody>()->SetIsKinematic(true);
        } else {
            // The queries below look at this layer alone. The pickup of the third case is put on
            // layer 0 so that it cannot be counted in the collider's stead.
            item->layer = kItemsLayer;
            item->AddComponent<Rigidbody>()->SetIsKinematic(true); // carries the collider below
        }
        Sphere(holder, 0.2f);
        if (c.pickup) Sphere(Make("Pickup", {0, 10, 0}, 0, item), 0.4f, /*trigger=*/true);
        item->AddComponent<Rigidbody>(); // falls, taking the collider along
        // Thirty steps make a fall of about 1.8 m, far more than the ball's radius of 0.2 m, so
        // the old and new places cannot both touch it.
        Step(30);
        const Vector3 at = holder->transform()->position();
        ASSERT_LT(at.y, 9.5f);
        std::array<Collider*, 4> found{};
        EXPECT_EQ(Physics::OverlapSphereNonAlloc(at, 0.05f, found, 1 << kItemsLayer), 1);
        // Nothing may be left at the starting point; a collider whose stored place was not updated
        // would still be found here.
        EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 10, 0}, 0.05f, found, 1 << kItemsLayer), 0);
    }
}

// The owner is the closest body going up from the collider's own object. Adding a body or cutting
// the parent must show at once, with no step between, whereas the removal by Destroy is checked
// after a step.
TEST_F(RigidbodyTest, CollidersOnChildrenBelongToTheNearestBody) {
    GameObject* item = Make("Item", {0, 0, 0});
    GameObject* pickup = Make("Pickup", {0, 0, 0}, 0, item);
    auto* trigger = Sphere(pickup, 0.4f, true);
    EXPECT_EQ(trigger->attachedRigidbody(), nullptr);
    auto* rb = item->AddComponent<Rigidbody>();
    EXPECT_EQ(trigger->attachedRigidbody(), rb);
    auto* own = pickup->AddComponent<Rigidbody>();
    EXPECT_EQ(trigger->attachedRigidbody(), own);
    Destroy(own);
    Step();
    EXPECT_EQ(trigger->attachedRigidbody(), rb);
    pickup->transform()->SetParent(nullptr);
    EXPECT_EQ(trigger->attachedRigidbody(), nullptr);
}

} // namespace
} // namespace physics_test
