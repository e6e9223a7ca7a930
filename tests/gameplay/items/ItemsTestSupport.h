// Shared set-up of the items tests: a fresh engine with the physics, tween, UI, framework and
// items types over the game's own data folder (its pool templates, constants and materials),
// an in-memory preference store, the JSON fixtures of this folder, and frame helpers.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/gameplay/support/GameplayTestSupport.h"

#include "framework/FrameworkTypes.h"
#include "framework/persistence/Storage.h"
#include "framework/pools/GamePool.h"
#include "gameplay/items/ItemsTypes.h"
#include "gameplay/items/Pickable.h"
#include "gameplay/items/PickableStack.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/physics/Physics.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Ui.h"

namespace itemstest {

using namespace engine;
using Orvane::GamePool;
using Orvane::Pickable;
using Orvane::PickableStack;
using Orvane::PickableType;
using Orvane::PersistenceStorage::Storage;

// The pool template of each resource kind.
inline std::string TemplateName(PickableType type) {
    static const char* const names[] = {"PickableWood",     "PickableWood",  "PickableBrick",
                                        "PickableCorn",     "PickableStone", "PickableBread",
                                        "PickableTitanium", "PickableOil",   "PickableIridium"};
    return names[static_cast<int>(type)];
}

using gameplaytest::kFrame;
using gameplaytest::SourceDir;

// The layer on which the pool templates put the items' pickup triggers.
inline constexpr int kPickupLayer = 10;

class ItemsTest : public gameplaytest::GameplayTest {
protected:
    void RegisterTypes() override { Orvane::RegisterItemsTypes(); }
    void SetUp() override {
        StartWorld({.dataRoot = SourceDir() / "data",
                    .seed = 20240611u,
                    .physics = true,
                    .tween = true,
                    .ui = true});
    }
    void TearDown() override { EndWorld(); }

    // A live object tree from a fixture file of tests/gameplay/items/data, woken as a scene load
    // would.
    static GameObject* LoadFixture(const std::string& name) {
        return LoadFixtureFrom(SourceDir() / "tests/gameplay/items/data", name);
    }
    // The component T of the object at path below root, or null.
    template <typename T>
    static T* Find(GameObject* root, const std::string& path) {
        Transform* t = path.empty() ? root->transform() : root->transform()->Find(path);
        return t ? t->gameObject()->GetComponent<T>() : nullptr;
    }

    // Lends an item from the pool and places it as the game's item spawner does.
    static Pickable* Spawn(PickableType type, Vector3 position, bool animate = false) {
        GamePool* pool = GamePool::Instance().Get();
        EXPECT_NE(pool, nullptr);
        GameObject* copy = pool->Spawn(TemplateName(type));
        Pickable* p = copy ? copy->GetComponent<Pickable>() : nullptr;
        EXPECT_NE(p, nullptr);
        p->SetWeight(1);
        p->Initialize(position, animate);
        return p;
    }
    // The item is free in the pool again.
    static bool InPool(const Pickable* p) { return !p->gameObject()->activeSelf(); }
};

inline void ExpectVec(const Vector3& actual, const Vector3& expected, float tol = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

} // namespace itemstest
