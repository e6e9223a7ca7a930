// Shared set-up of the player tests: a fresh engine with every layer the avatar uses, over the
// game's own data folder (the avatar template and its animator), in-memory preferences and save
// file, the JSON fixtures of this folder, and input and frame helpers.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/gameplay/support/GameplayTestSupport.h"

#include "framework/FrameworkTypes.h"
#include "framework/input/Controls.h"
#include "framework/input/InputTypes.h"
#include "framework/persistence/Storage.h"
#include "gameplay/buildings/BuildingsTypes.h"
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
#include "platform/engine/Types.h"
#include "platform/input/Input.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/physics/Physics.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFile.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Ui.h"

namespace playertest {

using namespace engine;
using gameplaytest::kFrame;
using gameplaytest::SourceDir;
using Orvane::Character;
using Orvane::GMgr;
using Orvane::PickableType;
using Orvane::PlayerController;
using Orvane::ResourceMgr;
using Orvane::WeaponMgr;
using Orvane::PersistenceStorage::Storage;

// The layers the avatar template searches: trees and stones.
inline constexpr int kTreesLayer = 8;
inline constexpr int kStonesLayer = 9;

// A harvest node for the tests: counts the avatar's hits.
class StubHarvestTarget : public Behaviour, public Orvane::HarvestTarget {
public:
    int hits = 0;
    void OnAvatarHit(Character&) override { ++hits; }
    static void Describe(TypeBuilder<StubHarvestTarget>& t) { t.Field("hits", &StubHarvestTarget::hits); }
};

class PlayerTest : public gameplaytest::GameplayTest {
protected:
    void RegisterTypes() override {
        Orvane::RegisterInputTypes();
        Orvane::RegisterItemsTypes();
        Orvane::RegisterPlayerTypes();
        // The avatar carries the feeding zones of the workers and trucks.
        Orvane::RegisterBuildingsTypes();
        RegisterType<StubHarvestTarget, Behaviour>("StubHarvestTarget");
    }
    void SetUp() override {
        World world = LevelWorld(SourceDir() / "data", 20240611u);
        world.saveFile = true;
        world.linuxPlayer = true;
        world.audio = true;
        StartWorld(world);
    }
    void TearDown() override { EndWorld(); }

    // A live object tree from a fixture file of tests/gameplay/player/data, woken as a scene
    // load would.
    static GameObject* LoadFixture(const std::string& name) {
        return LoadFixtureFrom(SourceDir() / "tests/gameplay/player/data", name);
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
