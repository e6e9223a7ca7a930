// Shared set-up of the physics tests: a fresh engine with the physics types and the fixed-step
// system, helpers that place objects, and a behaviour that records trigger callbacks.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace physics_test {

using namespace engine;

// Layers the game uses for its harvest nodes and item pickups.
inline constexpr int kTreesLayer = 8;
inline constexpr int kStonesLayer = 9;
inline constexpr int kItemsLayer = 10;

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        RegisterPhysicsTypes();
        RegisterPhysicsSystem();
        LayerMask::SetLayerName(kTreesLayer, "Trees");
        LayerMask::SetLayerName(kStonesLayer, "Stones");
        LayerMask::SetLayerName(kItemsLayer, "Items");
        Engine::CreateScene("Test");
    }
    void TearDown() override { Engine::Reset(); }

    static GameObject* Make(const std::string& name, const Vector3& position = Vector3(0), int layer = 0,
                            GameObject* parent = nullptr) {
        GameObject* g = GameObject::Create(name);
        g->layer = layer;
        if (parent) g->transform()->SetParent(parent->transform(), false);
        g->transform()->SetPosition(position);
        return g;
    }
    static SphereCollider* Sphere(GameObject* g, float radius, bool trigger = false) {
        auto* c = g->AddComponent<SphereCollider>();
        c->SetRadius(radius);
        c->SetIsTrigger(trigger);
        return c;
    }
    static BoxCollider* Box(GameObject* g, const Vector3& size, bool trigger = false) {
        auto* c = g->AddComponent<BoxCollider>();
        c->SetSize(size);
        c->SetIsTrigger(trigger);
        return c;
    }
    // A static ground slab whose top face lies at y = 0.
    static GameObject* Ground(float halfWidth = 50.0f) {
        GameObject* g = Make("Ground", Vector3(0, -0.5f, 0));
        Box(g, Vector3(2 * halfWidth, 1, 2 * halfWidth));
        return g;
    }
    // An item as the game throws one, in a fresh scene over the ground: its box and body, and its
    // pickup ball (a trigger) on a child at its origin, pushed and twisted for the next step.
    struct ThrownItem {
        GameObject* item;
        Rigidbody* body;
        GameObject* pickup;
        SphereCollider* ball;
    };
    static ThrownItem ThrowItemWithPickup(const Vector3& at, const Vector3& itemScale,
                                          const Vector3& ballScale = Vector3(1)) {
        Engine::Reset();
        Engine::CreateScene("Test");
        Ground();
        ThrownItem t{};
        t.item = Make("Item", at);
        t.item->transform()->SetLocalScale(itemScale);
        Box(t.item, {0.4f, 0.15f, 0.15f});
        t.body = t.item->AddComponent<Rigidbody>();
        t.pickup = Make("Pickup", Vector3(0), kItemsLayer, t.item);
        t.pickup->transform()->SetLocalPosition(Vector3(0));
        t.pickup->transform()->SetLocalScale(ballScale);
        t.ball = Sphere(t.pickup, 0.3f, /*trigger=*/true);
        t.body->AddRelativeForce({60, 40, -30});
        t.body->AddRelativeTorque({20, -35, 15});
        return t;
    }
    // One engine frame that covers exactly one fixed step.
    static void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i)
            Engine::Tick(0.02);
    }
};

// A test's own dice, so that a scene depends on nothing but its seed.
class Dice {
public:
    explicit Dice(uint64_t seed) : s_(seed) {}
    float Range(float lo, float hi) {
        s_ = s_ * 6364136223846793005ull + 1442695040888963407ull;
        const float u = static_cast<float>(s_ >> 40) / static_cast<float>(1u << 24);
        return lo + (hi - lo) * u;
    }
    int Below(int n) { return std::min(n - 1, static_cast<int>(Range(0, static_cast<float>(n)))); }

private:
    uint64_t s_;
};

// Writes "<object>.<Enter|Stay|Exit>(<other object>)" into a shared log.
class TriggerRecorder : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    std::function<void(Collider&)> onEnter;

protected:
    void OnTriggerEnter(Collider& other) override {
        Write("Enter", other);
        if (onEnter) onEnter(other);
    }
    void OnTriggerStay(Collider& other) override { Write("Stay", other); }
    void OnTriggerExit(Collider& other) override { Write("Exit", other); }

private:
    void Write(const char* what, Collider& other) {
        if (log) log->push_back(gameObject()->name + "." + what + "(" + other.gameObject()->name + ")");
    }
};

// FNV-1a over the bits of poses and velocities.
class PoseSum {
public:
    void Add(float f) {
        const auto bits = std::bit_cast<uint32_t>(f);
        for (int i = 0; i < 4; ++i) {
            h_ ^= (bits >> (8 * i)) & 0xFFu;
            h_ *= 1099511628211ull;
        }
    }
    void Add(const Vector3& v) {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    void Add(const Rigidbody& rb) {
        Add(rb.transform()->position());
        const Quaternion q = rb.transform()->rotation();
        Add(Vector3(q.x, q.y, q.z));
        Add(q.w);
        Add(rb.velocity());
        Add(rb.angularVelocity());
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 1469598103934665603ull;
};

} // namespace physics_test
