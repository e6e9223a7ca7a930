// Shared set-up of the harvest tests: a fresh engine with the physics, tween, animation,
// navigation, UI, framework, items, game and harvest types over this folder's small data root
// (its constants name a small tree and stone template and an empty level; its pool lends
// bare items and "+n" labels), an in-memory preference store, a game manager that has loaded
// a level at a chosen level counter, and helpers to build slots, segments and nodes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/gameplay/support/GameplayTestSupport.h"

#include "framework/FrameworkTypes.h"
#include "framework/persistence/Storage.h"
#include "framework/pools/GamePool.h"
#include "gameplay/game/GMgr.h"
#include "gameplay/harvest/HarvestTypes.h"
#include "gameplay/harvest/Stone.h"
#include "gameplay/harvest/StoneSegment.h"
#include "gameplay/harvest/Tree.h"
#include "gameplay/harvest/TreeFracture.h"
#include "gameplay/harvest/TreeSegment.h"
#include "gameplay/harvest/TreeWaypoint.h"
#include "gameplay/harvest/Wood.h"
#include "gameplay/items/ItemsTypes.h"
#include "gameplay/items/Pickable.h"
#include "gameplay/items/PickupAnimation.h"
#include "platform/anim/Anim.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/physics/Physics.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Ui.h"

namespace harvesttest {

using namespace engine;
using gameplaytest::kFrame;
using gameplaytest::SourceDir;
using Orvane::GamePool;
using Orvane::GMgr;
using Orvane::PickableType;
using Orvane::Stone;
using Orvane::StoneSegment;
using Orvane::Tree;
using Orvane::TreeFracture;
using Orvane::TreeSegment;
using Orvane::TreeWaypoint;
using Orvane::Wood;
using Orvane::PersistenceStorage::Storage;

class HarvestTest : public gameplaytest::GameplayTest {
protected:
    void RegisterTypes() override {
        Orvane::RegisterItemsTypes();
        Orvane::RegisterGameTypes();
        Orvane::RegisterHarvestTypes();
    }
    void SetUp() override { StartWorld(LevelWorld(DataRoot(), 20261226u)); }
    void TearDown() override { EndWorld(); }

    // This folder's data root; the shared-template tests use the game's own instead.
    virtual std::filesystem::path DataRoot() const { return SourceDir() / "tests/gameplay/harvest/data"; }

    // A game at the level counter: the game pool and a game manager (with the four tutorial cards
    // as children) whose level load has finished; the level itself is empty.
    static GMgr* StartGame(int levelCounter, int extraTrees = 0) {
        // Not the install's first launch: the one-time save clean-ups would cap the counter at 8.
        Storage::FirstSaveClean.SetValue(false);
        Storage::V2_CleanSave.SetValue(false);
        Storage::LevelTotal.SetValue(levelCounter);
        Storage::ExtraTrees.SetValue(extraTrees);
        MakePool();
        json cards = json::array();
        for (const char* name : {"Card1", "Card2", "Mine1", "Mine2"})
            cards.push_back({{"name", name}, {"active", false}});
        Build({{"name", "GMgr"},
               {"components", json::array({{{"type", "GMgr"},
                                            {"tutorialCanvas1", "@Card1"},
                                            {"tutorialCanvas2", "@Card2"},
                                            {"tutorialCanvasMine1", "@Mine1"},
                                            {"tutorialCanvasMine2", "@Mine2"}}})},
               {"children", cards}});
        Seconds(1.0);
        GMgr* gm = GMgr::Instance().Get();
        EXPECT_NE(gm, nullptr);
        if (gm) {
            EXPECT_EQ(gm->CurrentLevelNumber(), levelCounter);
        }
        return gm;
    }

    // A segment of the type ("TreeSegment" or "StoneSegment") with `slots` waypoints 4 units
    // apart along x; it stands its nodes at its first frame.
    static GameObject* MakeSegment(const char* type, int slots, float respawnInterval = 3) {
        json children = json::array(), refs = json::array();
        for (int i = 0; i < slots; ++i) {
            const std::string name = "Slot" + std::to_string(i);
            children.push_back({{"name", name},
                                {"transform", {{"position", {4.0 * i, 0, 0}}}},
                                {"components", json::array({{{"type", "TreeWaypoint"}}})}});
            refs.push_back("@" + name + ":TreeWaypoint");
        }
        return Build(
            {{"name", "Segment"},
             {"components",
              json::array({{{"type", type}, {"waypoints", refs}, {"RespawnInterval", respawnInterval}}})},
             {"children", children}});
    }

    // A slot of its own at the position.
    static TreeWaypoint* MakeSlot(Vector3 position) {
        GameObject* g = Build({{"name", "Slot"},
                               {"transform", {{"position", {position.x, position.y, position.z}}}},
                               {"components", json::array({{{"type", "TreeWaypoint"}}})}});
        return g->GetComponent<TreeWaypoint>();
    }

    // A tree from this folder's template, standing on a slot of its own with the level's tier;
    // with `settle` its 1.3 s pop-in has run.
    static Tree* MakeTree(Vector3 position = Vector3(0), bool settle = true) {
        GameObject* tmpl = Resources::LoadTemplate("templates/TestTree");
        Tree* tree = Engine::Instantiate(*tmpl->GetComponent<Tree>());
        tree->Respawn(MakeSlot(position));
        if (GMgr* gm = GMgr::Instance().Get()) tree->SetLevel(gm->TreeLevel());
        if (settle) Seconds(1.35);
        return tree;
    }

    // A stone from this folder's template, standing on a slot of its own with the level's tier;
    // with `settle` its 0.8 s pop-in has run and it can be hit.
    static Stone* MakeStone(Vector3 position = Vector3(0), bool settle = true) {
        GameObject* tmpl = Resources::LoadTemplate("templates/TestStone");
        Stone* stone = Engine::Instantiate(*tmpl->GetComponent<Stone>());
        stone->Respawn(MakeSlot(position));
        if (GMgr* gm = GMgr::Instance().Get()) stone->SetLevel(gm->TreeLevel());
        if (settle) Seconds(0.85);
        return stone;
    }

    // The copies of a pool template that are lent out now.
    static std::vector<GameObject*> Lent(const std::string& templateName) {
        std::vector<GameObject*> out;
        GamePool* pool = GamePool::Instance().Get();
        if (!pool) return out;
        auto it = pool->ENTRIES.find(templateName);
        if (it == pool->ENTRIES.end() || !it->second.list) return out;
        for (auto& copy : it->second.list->objects)
            if (!copy.ready)
                if (GameObject* g = copy.gob.Get()) out.push_back(g);
        return out;
    }
    // The texts of the "+n" labels showing now.
    static std::vector<std::string> LabelTexts() {
        std::vector<std::string> out;
        for (GameObject* g : Lent("PickupAnimation"))
            if (auto* label = g->GetComponent<Orvane::PickupAnimation>())
                if (Text* text = label->text.Get()) out.push_back(text->text);
        return out;
    }

    // The harvest node that a collider found on `mask` belongs to, as the avatar's swing sees it.
    static std::vector<Orvane::HarvestTarget*> NodesInReach(Vector3 at, float radius, int mask) {
        std::vector<Collider*> buffer(20, nullptr);
        const int n = Physics::OverlapSphereNonAlloc(at, radius, std::span(buffer), mask);
        std::vector<Orvane::HarvestTarget*> out;
        for (int i = 0; i < n; ++i)
            for (Transform* t = buffer[static_cast<size_t>(i)]->transform(); t; t = t->parent())
                if (auto* target = t->gameObject()->GetComponent<Orvane::HarvestTarget>()) {
                    out.push_back(target);
                    break;
                }
        return out;
    }
};

inline void ExpectVec(const Vector3& actual, const Vector3& expected, float tol = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

} // namespace harvesttest
