// Shared set-up of the physics tests: a fresh engine with the physics types and the fixed-step
// system, helpers that place objects, and a behaviour that records trigger callbacks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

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
    // One engine frame that covers exactly one fixed step.
    static void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i)
            Engine::Tick(0.02);
    }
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

} // namespace physics_test
