// Shared set-up of the build-site and level tests: a fresh engine with every layer the sites,
// the level and the boat use, over the game's own data folder (its constants, the price-row
// template and the pool templates), in-memory preferences and save file, the JSON fixtures of
// this folder, a game manager that does not run its level flow, the player's totals and avatar,
// and a record of what the sites asked of the sound, haptics, telemetry and ad services.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/gameplay/support/GameplayTestSupport.h"

#include "framework/FrameworkTypes.h"
#include "framework/constants/Const.h"
#include "framework/input/InputTypes.h"
#include "framework/persistence/Storage.h"
#include "framework/pools/GamePool.h"
#include "framework/ui/WhiteLoadingBackground.h"
#include "gameplay/buildings/BuildingsTypes.h"
#include "gameplay/buildings/Level.h"
#include "gameplay/buildings/Unlockable.h"
#include "gameplay/buildings/UnlockableExchangeTrigger.h"
#include "gameplay/camera/CameraFollow.h"
#include "gameplay/core/Requests.h"
#include "gameplay/game/GMgr.h"
#include "gameplay/harvest/HarvestTypes.h"
#include "gameplay/items/ItemsTypes.h"
#include "gameplay/items/ResourceMgr.h"
#include "gameplay/player/Character.h"
#include "gameplay/player/PlayerController.h"
#include "gameplay/player/PlayerTypes.h"
#include "platform/anim/Anim.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/physics/Physics.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFile.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Ui.h"

namespace buildingstest {

using namespace engine;
using gameplaytest::kFrame;
using gameplaytest::SourceDir;
using Orvane::GMgr;
using Orvane::Level;
using Orvane::PickableType;
using Orvane::PlayerController;
using Orvane::ResourceMgr;
using Orvane::Unlockable;
using Orvane::UnlockableExchangeTrigger;
using Orvane::PersistenceStorage::Storage;

class BuildingsTest : public gameplaytest::GameplayTest {
protected:
    void RegisterTypes() override {
        Orvane::RegisterInputTypes();
        Orvane::RegisterGameTypes();
        Orvane::RegisterItemsTypes();
        Orvane::RegisterPlayerTypes();
        Orvane::RegisterCameraTypes();
        Orvane::RegisterHarvestTypes();
        Orvane::RegisterBuildingsTypes();
    }
    void SetUp() override {
        World world = LevelWorld(SourceDir() / "data", 20261226u);
        world.saveFile = true;
        world.linuxPlayer = true;
        StartWorld(world);
        UnlockableExchangeTrigger::SetIsPlayerOnTrigger(false);
        engine::Application::SetReachabilityOverride(1);
        requests.clear();
        Orvane::Requests::observer = [this](const std::string& line) { requests.push_back(line); };
        // The game's level templates stay out: these tests build their own levels, and a level
        // load that a test starts (for the game manager's level number, or the end show's next
        // level) stops where it finds no template.
        if (auto* prefabs = Orvane::Constants::Const::Prefabs()) {
            prefabs->level1 = nullptr;
            prefabs->level2 = nullptr;
            // The price rows come from the constants; a constants file that does not name the row
            // template yet gets it here.
            if (!prefabs->unlockableCanvasEntryPrefab)
                prefabs->unlockableCanvasEntryPrefab =
                    Resources::LoadTemplate("templates/UnlockableCanvasEntry");
        }
    }
    void TearDown() override {
        Orvane::Requests::observer = nullptr;
        EndWorld();
        UnlockableExchangeTrigger::SetIsPlayerOnTrigger(false);
    }

    // What the sites asked of the services, in order.
    std::vector<std::string> requests;
    size_t CountRequests(const std::string& line) const {
        return static_cast<size_t>(std::count(requests.begin(), requests.end(), line));
    }

    // A live object tree from a fixture file of tests/gameplay/buildings/data, woken as a scene
    // load would.
    static GameObject* LoadFixture(const std::string& name) {
        return LoadFixtureFrom(SourceDir() / "tests/gameplay/buildings/data", name);
    }
    // A live copy of one of the game's templates ("templates/BuildSite").
    static GameObject* FromTemplate(const std::string& path, const json& overrides = json::object()) {
        json object = {{"template", path}};
        if (!overrides.empty()) object["overrides"] = overrides;
        return Build(object);
    }
    template <typename T>
    static T* FindComponent(GameObject* root, const std::string& path) {
        GameObject* g = Find(root, path);
        return g ? g->GetComponent<T>() : nullptr;
    }

    // A game manager that does not run its level flow, with the tutorial cards as children
    // (all hidden); the test says whether the game runs.
    static GMgr* MakeGameManager(bool running, int levelCounter = 0) {
        Storage::LevelTotal.SetValue(levelCounter);
        json cards = json::array();
        for (const char* name :
             {"Card1", "Card2", "Card3", "Card4", "Lab1", "Lab2", "Lab3", "Mine1", "Mine2"})
            cards.push_back({{"name", name}, {"active", false}});
        GameObject* g = Build({{"name", "GMgr"},
                               {"components", json::array({{{"type", "GMgr"},
                                                            {"enabled", false},
                                                            {"tutorialCanvas1", "@Card1"},
                                                            {"tutorialCanvas2", "@Card2"},
                                                            {"tutorialCanvas3", "@Card3"},
                                                            {"tutorialCanvas4", "@Card4"},
                                                            {"tutorialCanvasLab1", "@Lab1"},
                                                            {"tutorialCanvasLab2", "@Lab2"},
                                                            {"tutorialCanvasLab3", "@Lab3"},
                                                            {"tutorialCanvasMine1", "@Mine1"},
                                                            {"tutorialCanvasMine2", "@Mine2"}}})},
                               {"children", cards}});
        GMgr* mgr = g->GetComponent<GMgr>();
        mgr->GameRunning = running;
        return mgr;
    }
    // Lets the game manager take up a level counter as its level number, the way a level load
    // does (without level templates the load stops right after).
    static void LoadLevelNumber(GMgr& mgr, int levelCounter) {
        Storage::LevelTotal.SetValue(levelCounter);
        LogCapture quiet;
        mgr.StartRoutine(mgr.LoadLevel(false));
        Seconds(0.2);
        EXPECT_EQ(mgr.CurrentLevelNumber(), levelCounter);
    }
    // The player's totals, with every kind at `amount`.
    static ResourceMgr* MakeTotals(int amount = 0) {
        GameObject* g =
            Build({{"name", "ResourceMgr"}, {"components", json::array({{{"type", "ResourceMgr"}}})}});
        ResourceMgr* totals = g->GetComponent<ResourceMgr>();
        for (int k = 0; k <= static_cast<int>(PickableType::IRIDIUM); ++k)
            totals->SetResource(static_cast<PickableType>(k), amount);
        return totals;
    }
    // The player: an avatar with a kinematic body and a capsule, standing at `at`, and the
    // player controller with the avatar's launch point for spent items.
    static PlayerController* MakePlayer(Vector3 at = Vector3(0, 0, -20)) {
        GameObject* avatar = Build(
            {{"name", "Avatar"},
             {"transform", {{"position", {at.x, at.y, at.z}}}},
             {"components",
              json::array({{{"type", "Character"}},
                           {{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                           {{"type", "CapsuleCollider"},
                            {"radius", 0.4},
                            {"height", 1.8},
                            {"center", {0, 0.9, 0}}}})},
             {"children",
              json::array({{{"name", "PickupTarget"}, {"transform", {{"position", {0, 1.5, 0}}}}},
                           {{"name", "Figure"},
                            {"components", json::array({{{"type", "Animator"},
                                                         {"controller", "animators/Character"}}})}}})}});
        GameObject* g = Build(
            {{"name", "PlayerController"}, {"components", json::array({{{"type", "PlayerController"}}})}});
        PlayerController* player = g->GetComponent<PlayerController>();
        auto* character = avatar->GetComponent<Orvane::Character>();
        character->animator = Find(avatar, "Figure")->GetComponent<Animator>();
        player->character = character;
        player->pickupTarget = Find(avatar, "PickupTarget")->transform();
        return player;
    }
    static Transform* AvatarTransform() { return PlayerController::Instance()->character->transform(); }

    // Ends every root object and empties the save file, for the next case of a table.
    static void ClearWorld() {
        for (GameObject* g : Engine::LiveObjects())
            if (!g->transform()->parent()) Engine::Destroy(g);
        Frames();
        storage::SaveFile::Instance().OpenInMemory();
    }
    static std::string SavedRecord(const std::string& key) {
        return storage::SaveFile::Instance().Load(key).value_or("");
    }
};

} // namespace buildingstest
