// A busy yard replayed step by step: thrown items (boxes, balls and logs) landing against trees,
// stones, a tilted ramp and each other's pickup triggers, a player walking over pads, items
// switched off and on, destroyed and given a listening behaviour on the way. Every body's pose and
// velocities after every step, and every trigger callback in its order, go into one sum. The sum
// is the yard's replay as the physics has always played it: a change that moves any item by a
// single bit, or reorders a single callback, changes it.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "platform/engine/Types.h"

namespace physics_test {
namespace {

// FNV-1a over the bits of what is added.
class Sum {
public:
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h_ ^= b[i];
            h_ *= 1099511628211ull;
        }
    }
    void Add(float f) { Bytes(&f, sizeof f); }
    void Add(const Vector3& v) {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    void Add(const Quaternion& q) {
        Add(q.w);
        Add(q.x);
        Add(q.y);
        Add(q.z);
    }
    void Add(const std::string& s) { Bytes(s.data(), s.size()); }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 1469598103934665603ull;
};

// An item behaviour that listens to its pickup trigger (only some items carry one).
class Listener : public TriggerRecorder {};

class ReplayTest : public PhysicsTest {
protected:
    std::vector<std::string> log;
    Dice dice{20261229};
    std::vector<Rigidbody*> items;
    std::vector<Vector3> trees;
    GameObject* player = nullptr;

    void SetUp() override {
        PhysicsTest::SetUp();
        RegisterType<Listener, Behaviour>("ReplayListener");
    }

    void Record(GameObject* g) { g->AddComponent<TriggerRecorder>()->log = &log; }

    void BuildYard() {
        Ground(30);
        for (int i = 0; i < 12; ++i) {
            trees.push_back({dice.Range(-8, 8), 0, dice.Range(-8, 8)});
            auto* c =
                Make("Tree" + std::to_string(i), trees.back(), kTreesLayer)->AddComponent<CapsuleCollider>();
            c->SetRadius(0.4f);
            c->SetHeight(3);
            c->SetCenter({0, 1.5f, 0});
        }
        for (int i = 0; i < 8; ++i)
            Sphere(Make("Stone" + std::to_string(i), {dice.Range(-8, 8), 0, dice.Range(-8, 8)}, kStonesLayer),
                   0.6f);
        GameObject* ramp = Make("Ramp", {3, 0.2f, -3});
        ramp->transform()->SetRotation(Quat::Euler(0, 30, 15));
        Box(ramp, {3, 0.4f, 2});
        for (int i = 0; i < 4; ++i) {
            GameObject* pad = Make("Pad" + std::to_string(i), {-6.0f + 4.0f * static_cast<float>(i), 0, 6});
            Box(pad, {2, 1, 2}, /*trigger=*/true);
            Record(pad);
        }
        player = Make("Player", {-8, 0, 6});
        player->AddComponent<Rigidbody>()->SetIsKinematic(true);
        auto* capsule = player->AddComponent<CapsuleCollider>();
        capsule->SetRadius(0.3f);
        capsule->SetHeight(1.8f);
        Record(player);

        for (int i = 0; i < 60; ++i) {
            GameObject* item = Make("Item" + std::to_string(i));
            switch (i % 3) {
            case 0:
                Box(item, {0.4f, 0.15f, 0.15f});
                break;
            case 1:
                Sphere(item, 0.12f);
                break;
            default: {
                auto* logShape = item->AddComponent<CapsuleCollider>();
                logShape->SetRadius(0.1f);
                logShape->SetHeight(0.6f);
                logShape->SetDirection(0);
                break;
            }
            }
            GameObject* pickup = Make("Pickup" + std::to_string(i), {0, 0, 0}, kItemsLayer, item);
            Sphere(pickup, 0.3f, /*trigger=*/true);
            if (i % 4 == 0) item->AddComponent<Listener>()->log = &log;
            items.push_back(item->AddComponent<Rigidbody>());
        }
        for (Rigidbody* rb : items)
            Throw(rb);
    }

    void Throw(Rigidbody* rb) {
        const Vector3 tree = trees[static_cast<size_t>(dice.Range(0, 11.99f))];
        const float a = dice.Range(0, 6.283f);
        rb->transform()->SetPositionAndRotation(tree + Vector3(std::cos(a), 1.5f, std::sin(a)),
                                                Quat::Euler(0, dice.Range(0, 360), 0));
        rb->AddRelativeForce(Vector3(dice.Range(-1, 1), dice.Range(0, 1), dice.Range(-1, 1)) * 100.0f);
        rb->AddRelativeTorque(Vector3(dice.Range(-1, 1), dice.Range(-1, 1), dice.Range(-1, 1)) * 60.0f);
    }
};

TEST_F(ReplayTest, AYardOfThrownItemsReplaysBitForBitWithTheSameCallbacks) {
    BuildYard();
    Sum sum;
    for (int s = 0; s < 400; ++s) {
        const float t = 0.02f * static_cast<float>(s);
        player->transform()->SetPosition({-8 + 16 * (0.5f - 0.5f * std::cos(0.4f * t)), 0, 6});
        // What the game does to items between steps: re-throws the resting ones, switches a pickup
        // off and on, puts a listener on an item already lying in contacts, and sweeps one away.
        if (s % 25 == 24)
            for (Rigidbody* rb : items)
                if (rb && rb->IsSleeping()) Throw(rb);
        if (s == 150)
            items[5]->transform()->GetChild(0)->gameObject()->GetComponent<Collider>()->SetEnabled(false);
        if (s == 190)
            items[5]->transform()->GetChild(0)->gameObject()->GetComponent<Collider>()->SetEnabled(true);
        if (s == 220) items[7]->gameObject()->AddComponent<TriggerRecorder>()->log = &log;
        if (s == 260) {
            Destroy(items[9]->gameObject());
            items[9] = nullptr;
        }
        Step();
        for (const Rigidbody* rb : items) {
            if (!rb) continue;
            sum.Add(rb->transform()->position());
            sum.Add(rb->transform()->rotation());
            sum.Add(rb->velocity());
            sum.Add(rb->angularVelocity());
        }
        for (const std::string& line : log)
            sum.Add(line);
        sum.Add(std::to_string(log.size()) + "/" +
                std::to_string(PhysicsWorld::Instance().TriggerContactCount()));
        log.clear();
    }
    // Pinned per compiler: each compiles the float arithmetic in its own way (the same sum in
    // optimised and sanitizer builds of one compiler), and a change to the physics shows in both.
#if defined(__clang__)
    constexpr unsigned long long kPinned = 0x4785559c520a976dull;
#else
    constexpr unsigned long long kPinned = 0x335930eb83283f8dull;
#endif
    EXPECT_EQ(sum.value(), kPinned) << std::hex << "replay sum 0x" << sum.value();
}

} // namespace
} // namespace physics_test
