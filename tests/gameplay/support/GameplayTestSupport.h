// The world every gameplay test starts from, shared by the fixtures of tests/gameplay/*: a fresh
// engine with its own types over a data root, an in-memory preference store (and save file where
// the folder asks for one), the platform layers the folder asks for, the framework's types and
// the folder's game types, a seeded random source, time scale 1 and one scene, "Test". The world ends by
// unloading every scene first, so each component gets its destruction hooks (static event handlers go with
// them), then resetting the engine. Each folder's fixture derives from GameplayTest, names its layers and
// types in RegisterTypes, and adds the helpers of its own corner of the game.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "framework/FrameworkTypes.h"
#include "framework/pools/GamePool.h"
#include "platform/anim/Anim.h"
#include "platform/audio/Audio.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/physics/Physics.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFile.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Ui.h"

namespace gameplaytest {

// Seconds of one headless frame.
inline constexpr double kFrame = 1.0 / 60.0;

inline std::filesystem::path SourceDir() {
    return std::filesystem::path(WC_SOURCE_DIR);
}

class GameplayTest : public ::testing::Test {
protected:
    // What a folder's world is made of, beyond what every world has.
    struct World {
        // Where templates, constants and pool templates are read from.
        std::filesystem::path dataRoot;
        // Seed of the random source.
        std::uint32_t seed = 0;
        // Also an empty in-memory save file.
        bool saveFile = false;
        // The desktop player's platform ("LinuxPlayer"), set again when the world ends.
        bool linuxPlayer = false;
        // The platform layers the folder's objects use: their types, and their step in the frame
        // for physics (fixed steps), tweens, animation and sound.
        bool physics = false;
        bool nav = false;
        bool tween = false;
        bool anim = false;
        bool ui = false;
        bool audio = false;
    };

    // A world with the layers a level's objects use: physics, navigation, tweens, animation, UI.
    static World LevelWorld(std::filesystem::path dataRoot, std::uint32_t seed) {
        World world{.dataRoot = std::move(dataRoot), .seed = seed};
        world.physics = world.nav = world.tween = world.anim = world.ui = true;
        return world;
    }

    // The game's types that the folder's tests use, registered after the engine's, the platform
    // layers' and the framework's.
    virtual void RegisterTypes() = 0;

    // A fresh world as described above; its scene "Test" is the active one.
    void StartWorld(const World& world) {
        world_ = world;
        engine::Engine::Reset();
        engine::Assets::Reset();
        storage::PreferenceStore::Instance().OpenInMemory();
        if (world_.saveFile) storage::SaveFile::Instance().OpenInMemory();
        engine::Resources::SetDataRoot(world_.dataRoot);
        if (world_.linuxPlayer) engine::Application::platform = "LinuxPlayer";
        engine::Assets::RegisterEngineTypes();
        RegisterLayers();
        Orvane::RegisterFrameworkTypes();
        RegisterTypes();
        engine::Random::InitState(world_.seed);
        engine::Time::SetTimeScale(1);
        engine::Engine::CreateScene("Test");
    }
    // Unloads every scene, then resets the engine, the time scale and the platform.
    void EndWorld() {
        UnloadScenes();
        engine::Engine::Reset();
        engine::Assets::Reset();
        engine::Time::SetTimeScale(1);
        if (world_.linuxPlayer) engine::Application::platform = "LinuxPlayer";
    }

    // Unloads every scene, so every component gets its destruction hooks (static event handlers
    // go with them), as quitting the game would.
    static void UnloadScenes() {
        std::vector<engine::Scene*> scenes;
        for (auto& s : engine::Engine::Scenes())
            scenes.push_back(s.get());
        for (engine::Scene* s : scenes)
            engine::Engine::UnloadScene(s);
    }

    // A live object tree from JSON, woken as a scene load would.
    static engine::GameObject* Build(const engine::json& object, const std::string& file = "inline") {
        engine::GameObject* g =
            engine::Resources::BuildFromJson(object, *engine::Engine::ActiveScene(), file);
        engine::Engine::ActivateTree(*g);
        return g;
    }
    // A live object tree from the fixture file dir/name.json, woken as a scene load would.
    static engine::GameObject* LoadFixtureFrom(const std::filesystem::path& dir, const std::string& name) {
        const std::filesystem::path path = dir / (name + ".json");
        std::ifstream in(path);
        EXPECT_TRUE(in.good()) << "missing fixture " << path;
        return Build(engine::json::parse(in), path.string());
    }
    // The object at path below root (root itself for an empty path), or null.
    static engine::GameObject* Find(engine::GameObject* root, const std::string& path) {
        engine::Transform* t = path.empty() ? root->transform() : root->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    }
    // A game pool over the data root's pool templates.
    static Orvane::GamePool* MakePool() {
        Build({{"name", "GamePool"}, {"components", engine::json::array({{{"type", "GamePool"}}})}});
        return Orvane::GamePool::Instance().Get();
    }

    // Frames of the headless host's fixed 1/60 s of real time.
    static void Frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine::Engine::Tick(kFrame);
    }
    // Frames until at least `seconds` of real time have passed.
    static void Seconds(double seconds) { Frames(static_cast<int>(std::ceil(seconds / kFrame - 1e-6))); }

private:
    void RegisterLayers() const {
        if (world_.physics) {
            engine::RegisterPhysicsTypes();
            engine::RegisterPhysicsSystem();
        }
        if (world_.nav) engine::RegisterNavTypes();
        if (world_.tween) engine::RegisterTweenSystem();
        if (world_.anim) engine::RegisterAnimSystem();
        if (world_.ui) engine::RegisterUiTypes();
        if (world_.audio) {
            engine::RegisterAudioTypes();
            engine::RegisterAudioSystem();
        }
    }

    World world_;
};

} // namespace gameplaytest
