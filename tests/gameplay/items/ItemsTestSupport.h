// Shared set-up of the items tests: a fresh engine with the physics, tween, UI, framework and
// items types over the game's own data folder (its pool templates, constants and materials),
// an in-memory preference store, the JSON fixtures of this folder, and frame helpers.
#pragma once

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/base/FrameworkTypes.h"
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

// Seconds of one headless frame.
inline constexpr double kFrame = 1.0 / 60.0;
// The layer on which the pool templates put the items' pickup triggers.
inline constexpr int kPickupLayer = 10;

inline std::filesystem::path SourceDir() {
    return std::filesystem::path(WC_SOURCE_DIR);
}

class ItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Assets::Reset();
        storage::PreferenceStore::Instance().OpenInMemory();
        Resources::SetDataRoot(SourceDir() / "data");
        Assets::RegisterEngineTypes();
        RegisterPhysicsTypes();
        RegisterPhysicsSystem();
        RegisterTweenSystem();
        RegisterUiTypes();
        Orvane::RegisterFrameworkTypes();
        Orvane::RegisterItemsTypes();
        Random::InitState(20240611u);
        Time::SetTimeScale(1);
        Engine::CreateScene("Test");
    }
    void TearDown() override {
        // Unload the scenes first so every component gets its destruction hooks.
        std::vector<Scene*> scenes;
        for (auto& s : Engine::Scenes())
            scenes.push_back(s.get());
        for (Scene* s : scenes)
            Engine::UnloadScene(s);
        Engine::Reset();
        Assets::Reset();
        Time::SetTimeScale(1);
    }

    // A live object tree from a fixture file of tests/gameplay/items/data, woken as a scene load
    // would.
    static GameObject* LoadFixture(const std::string& name) {
        const std::filesystem::path path = SourceDir() / "tests/gameplay/items/data" / (name + ".json");
        std::ifstream in(path);
        EXPECT_TRUE(in.good()) << "missing fixture " << path;
        return Build(json::parse(in), path.string());
    }
    static GameObject* Build(const json& object, const std::string& file = "inline") {
        GameObject* g = Resources::BuildFromJson(object, *Engine::ActiveScene(), file);
        Engine::ActivateTree(*g);
        return g;
    }
    template <typename T>
    static T* Find(GameObject* root, const std::string& path) {
        Transform* t = path.empty() ? root->transform() : root->transform()->Find(path);
        return t ? t->gameObject()->GetComponent<T>() : nullptr;
    }

    // Frames of the headless host's fixed 1/60 s of real time.
    static void Frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            Engine::Tick(kFrame);
    }
    // Frames until at least `seconds` of real time have passed.
    static void Seconds(double seconds) { Frames(static_cast<int>(std::ceil(seconds / kFrame - 1e-6))); }

    // A game pool over the game's own templates.
    static GamePool* MakePool() {
        Build({{"name", "GamePool"}, {"components", json::array({{{"type", "GamePool"}}})}});
        return GamePool::Instance().Get();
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
