// A stepped body's new placement: the step turns each spinning body by its angular velocity, q +
// (0, w) q dt / 2, normalised, and places its box by the matrix of that turn; its transform keeps the
// turn normalised once more. Bodies in the air and bodies on the ground, in groups of every size. And
// the colliders below a moved body that its move does not place are caught up before the triggers
// are re-tested.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/platform/physics/PhysicsTestSupport.h"

namespace physics_test {
namespace {

class BodyTurnTest : public PhysicsTest {};

std::vector<uint32_t> Bits(const Quaternion& q) {
    return {std::bit_cast<uint32_t>(q.w), std::bit_cast<uint32_t>(q.x), std::bit_cast<uint32_t>(q.y),
            std::bit_cast<uint32_t>(q.z)};
}
std::vector<uint32_t> Bits(const glm::mat3& m) {
    std::vector<uint32_t> out;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out.push_back(std::bit_cast<uint32_t>(m[c][r]));
    return out;
}

// Every round gives each body a new spin (and, every other round, a new turn from outside); after
// the step its turn, its transform's turn and its box's axes must be glm's to the bit, worked out
// from the turn it had and the angular velocity it ended the step with.
TEST_F(BodyTurnTest, EachBodyTurnsByItsSpinAsGlmTurnsItToTheBit) {
    Ground();
    Dice dice(1313);
    struct Item {
        Rigidbody* body;
        BoxCollider* box;
        Quaternion turn; // the turn the step starts from
    };
    std::vector<Item> items;
    // 29 in the air and 19 on the ground: groups of eight and their rest, of either kind.
    for (int i = 0; i < 48; ++i) {
        const bool inAir = i % 5 < 3;
        GameObject* g = Make("Item" + std::to_string(i),
                             {dice.Range(-20, 20), inAir ? dice.Range(5, 30) : 0.07f, dice.Range(-20, 20)});
        BoxCollider* box = Box(g, {0.4f, 0.15f, 0.15f});
        items.push_back({g->AddComponent<Rigidbody>(), box, Quaternion()});
    }
    const float dt = 0.02f;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (size_t i = 0; i < items.size(); ++i) {
            Item& it = items[i];
            Transform* t = it.body->transform();
            if (round % 2 == 0) {
                // A turn set from outside: the step starts from the transform's own.
                t->SetPositionAndRotation(
                    t->position(),
                    Quat::Euler(dice.Range(-180, 180), dice.Range(-180, 180), dice.Range(-180, 180)));
                it.turn = t->rotation();
            }
            // Spins of every kind: none, about one axis, signed zeros, slow, fast (past the most a
            // body spins, which the step cuts down).
            Vector3 w{dice.Range(-6, 6), dice.Range(-6, 6), dice.Range(-6, 6)};
            switch ((i + static_cast<size_t>(round)) % 6) {
            case 0:
                w = Vector3(0);
                break;
            case 1:
                w = {0, w.y, 0};
                break;
            case 2:
                w = {-0.0f, w.y, -0.0f};
                break;
            case 3:
                w *= 1e-4f;
                break;
            case 4:
                w *= 3.0f;
                break;
            default:
                break;
            }
            it.body->SetAngularVelocity(w);
        }
        PhysicsWorld::Instance().Step(dt);
        for (size_t i = 0; i < items.size(); ++i) {
            Item& it = items[i];
            SCOPED_TRACE(it.body->gameObject()->name);
            const Vector3 w = it.body->angularVelocity();
            Quaternion turned = it.turn;
            if (SqrMagnitude(w) > 0)
                turned = glm::normalize(it.turn + Quaternion(0, w.x, w.y, w.z) * it.turn * (0.5f * dt));
            EXPECT_EQ(Bits(it.body->transform()->rotation()), Bits(glm::normalize(turned)));
            const geom::WorldShape* shape = PhysicsWorld::Instance().PlacedShape(*it.box);
            ASSERT_NE(shape, nullptr);
            EXPECT_EQ(Bits(shape->axes), Bits(glm::mat3_cast(turned)));
            it.turn = turned; // the next step goes on from the step's own turn
        }
    }
}

// A body carries two colliders on one child and, on another child, a kinematic body with a trigger
// of its own, which the body's move does not place. Each child takes one stamp from the move: the two
// colliders on one transform count once, so the move is seen to have left the trigger behind, and
// the trigger, caught up, meets the wall it was carried into within the same step.
TEST_F(BodyTurnTest, ATriggerCarriedBelowAMovedBodyIsCaughtUpWithinTheStep) {
    GameObject* wall = Make("Wall", {0, 5, 1});
    Box(wall, {6, 2, 0.2f}, /*trigger=*/true);
    GameObject* item = Make("Item", {0, 5, -1});
    GameObject* shell = Make("Shell", Vector3(0), 0, item);
    shell->transform()->SetLocalPosition(Vector3(0));
    Box(shell, {0.2f, 0.2f, 0.2f});
    Sphere(shell, 0.1f, /*trigger=*/true);
    GameObject* rider = Make("Rider", Vector3(0), 0, item);
    rider->transform()->SetLocalPosition({1.5f, 0, 0});
    Sphere(rider, 0.1f, /*trigger=*/true);
    rider->AddComponent<Rigidbody>()->SetIsKinematic(true);
    std::vector<std::string> log;
    rider->AddComponent<TriggerRecorder>()->log = &log;
    auto* body = item->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetVelocity({0, 0, 100}); // 2 m a step: from 1 m before the wall to 1 m past it
    PhysicsWorld::Instance().SyncTransforms();
    PhysicsWorld::Instance().Step(0.02f);
    EXPECT_EQ(log, std::vector<std::string>{"Rider.Enter(Wall)"}) << rider->transform()->position().z;
}

} // namespace
} // namespace physics_test
