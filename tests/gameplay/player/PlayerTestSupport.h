// Shared set-up of the player tests: a fresh engine with every layer the avatar uses, over the
// game's own data folder (the avatar template and its animator), in-memory preferences and save
// file, the JSON fixtures of this folder, and input and frame helpers.
#pragma once

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/base/FrameworkTypes.h"
#include "framework/input/Controls.h"
#include "framework/input/InputTypes.h"
#include "framework/persistence/Storage.h"
#include "gameplay/game/GMgr.h"
#include "gameplay/items/ItemsTypes.h"
#include "gameplay/items/ResourceMgr.h"
#include "gameplay/player/Character.h"
#include "gameplay/player/HarvestTarget.h"
#include "gameplay/player/PlayerController.h"
#include "gameplay/player/PlayerTypes.h"
#include "gameplay/player/WeaponMgr.h"
#include "platform/anim/Anim.h"
#include "platform/audio/Audio.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/physics/Physics.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFile.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Ui.h"

namespace playertest {

using namespace engine;
using Orvane::Character;
using Orvane::GMgr;
using Orvane::PickableType;
using Orvane::PlayerController;
using Orvane::ResourceMgr;
using Orvane::WeaponMgr;
using Orvane::PersistenceStorage::Storage;

inline constexpr double kFrame = 1.0 / 60.0;
// The layers the avatar template searches: trees and stones.
inline constexpr int kTreesLayer = 8;
inline constexpr int kStonesLayer = 9;

inline std::filesystem::path SourceDir() {
    return std::filesystem::path(WC_SOURCE_DIR);
}

// A harvest node for the tests: counts the avatar's hits.
class StubHarvestTarget : public Behaviour, public Orvane::HarvestTarget {
public:
    int hits = 0;
    void OnAvatarHit(Character&) override { ++hits; }
    static void Describe(TypeBuilder<StubHarvestTarget>& t) { t.Field("hits", &StubHarvestTarget::hits); }
};

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Assets::Reset();
        storage::PreferenceStore::Instance().OpenInMemory();
        storage::SaveFile::Instance().OpenInMemory();
        Resources::SetDataRoot(SourceDir() / "data");
        Application::platform = "LinuxPlayer";
        Assets::RegisterEngineTypes();
        RegisterUiTypes();
        RegisterPhysicsTypes();
        RegisterPhysicsSystem();
        RegisterNavTypes();
        RegisterTweenSystem();
        RegisterAnimSystem();
        RegisterAudioTypes();
        RegisterAudioSystem();
        Orvane::RegisterFrameworkTypes();
        Orvane::RegisterInputTypes();
        Orvane::RegisterItemsTypes();
        Orvane::RegisterPlayerTypes();
        RegisterType<StubHarvestTarget, Behaviour>("StubHarvestTarget");
        Random::InitState(20240611u);
        Time::SetTimeScale(1);
        Engine::CreateScene("Test");
    }
    void TearDown() override {
        UnloadScenes();
        Engine::Reset();
        Assets::Reset();
        Time::SetTimeScale(1);
        Application::platform = "LinuxPlayer";
    }
    // Unloads every scene, so every component gets its destruction hooks (static event handlers
    // go with them), as quitting the game would.
    static void UnloadScenes() {
        std::vector<Scene*> scenes;
        for (auto& s : Engine::Scenes())
            scenes.push_back(s.get());
        for (Scene* s : scenes)
            Engine::UnloadScene(s);
    }

    // A live object tree from a fixture file of tests/gameplay/player/data, woken as a scene
    // load would.
    static GameObject* LoadFixture(const std::string& name) {
        const std::filesystem::path path = SourceDir() / "tests/gameplay/player/data" / (name + ".json");
        std::ifstream in(path);
        EXPECT_TRUE(in.good()) << "missing fixture " << path;
        return Build(json::parse(in), path.string());
    }
    static GameObject* Build(const json& object, const std::string& file = "inline") {
        GameObject* g = Resources::BuildFromJson(object, *Engine::ActiveScene(), file);
        Engine::ActivateTree(*g);
        return g;
    }
    static GameObject* Find(GameObject* root, const std::string& path) {
        Transform* t = path.empty() ? root->transform() : root->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    }
    // A game manager without a level flow: while it lives, the game runs.
    static GMgr* StartGame() {
        GMgr* game = GameObject::Create("GMgr")->AddComponent<GMgr>();
        game->SetEnabled(false); // no level flow
        game->GameRunning = true;
        return game;
    }
    // The game rests from the next frame on.
    static void StopGame() {
        if (GMgr* game = GMgr::Instance().Get()) Engine::Destroy(game->gameObject());
        Frames();
    }

    static void Frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            Engine::Tick(kFrame);
    }
    // Frames until at least `seconds` of real time have passed.
    static void Seconds(double seconds) { Frames(static_cast<int>(std::ceil(seconds / kFrame - 1e-6))); }

    static void Press(Vector2 at) {
        InputSource::PushMouseMove(at);
        InputSource::PushMouseButton(0, true);
        Frames();
    }
    static void DragTo(Vector2 at) {
        InputSource::PushMouseMove(at);
        Frames();
    }
    static void Release() {
        InputSource::PushMouseButton(0, false);
        Frames();
    }
};

} // namespace playertest
