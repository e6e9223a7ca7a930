// What a level counter loads, from a data folder that starts on that level: the forest or the
// mine, the number of trees or stones standing, the level label, the boat's price and the size
// of the starting pile.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "framework/persistence/Storage.h"
#include "gameplay/buildings/Level.h"
#include "gameplay/buildings/UnlockableBoat.h"
#include "gameplay/game/GMgr.h"
#include "gameplay/harvest/Stone.h"
#include "gameplay/harvest/StoneSegment.h"
#include "gameplay/harvest/Tree.h"
#include "gameplay/harvest/TreeSegment.h"
#include "gameplay/harvest/TreeWaypoint.h"
#include "gameplay/items/PickablePile.h"
#include "gameplay/items/PickableStack.h"
#include "gameplay/player/NewWeaponPickup.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Graphic.h"
#include "tests/e2e/support/GameSession.h"
#include "tests/e2e/support/Install.h"
#include "tests/e2e/support/ScratchDir.h"

namespace fs = std::filesystem;
using Orvane::GMgr;
using Orvane::PickableType;
using Orvane::PersistenceStorage::Storage;

namespace {

struct LevelCase {
    int level;
    bool mine;
    int nodes; // plain trees or stones standing after the start
    // The boat's price lines after their scaling.
    std::vector<std::pair<PickableType, int>> boat;
    int pile; // items in the starting pile
    const char* label;
    bool weapon; // the next weapon waits on the weapon spawn point
};

void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << "level " << c.level;
}

class LevelCountersTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelCountersTest, LoadsTheLevelsNodesLabelBoatPriceAndPile) {
    const LevelCase& c = GetParam();
    e2e::ScratchDir scratch("level-" + std::to_string(c.level));
    const fs::path& dir = scratch.path();
    // An install that has played before: its one-time wipes are behind it (on a fresh install the
    // second wipe would take a counter above 8 back to 8).
    e2e::WriteStartLevel(dir, c.level);

    e2e::GameSession s(dir);
    for (int frame = 0; frame < 600; ++frame) {
        auto gm = GMgr::Instance();
        if (gm && gm->GameRunning) break;
        s.Frame();
    }
    auto gm = GMgr::Instance();
    ASSERT_TRUE(gm && gm->GameRunning) << "level " << c.level << " did not load";
    s.Run(0.5); // the segment's start hook has run
    ASSERT_EQ(gm->CurrentLevelNumber(), c.level);
    Orvane::Level* level = gm->currentLevel.Get();
    ASSERT_NE(level, nullptr);

    // Trees in the forest, stones in the mine, and only what the level asks for.
    int standing = 0;
    if (c.mine) {
        ASSERT_FALSE(level->treeSegment);
        ASSERT_TRUE(level->stoneSegment);
        for (auto& stone : level->stoneSegment->stones)
            if (stone && !stone->IsDead() && !stone->IsGolden()) ++standing;
    } else {
        ASSERT_FALSE(level->stoneSegment);
        ASSERT_TRUE(level->treeSegment);
        for (auto& tree : level->treeSegment->trees)
            if (tree && !tree->IsDead() && !tree->IsGolden()) ++standing;
    }
    EXPECT_EQ(standing, c.nodes);

    ASSERT_TRUE(level->levelText);
    EXPECT_EQ(level->levelText->text, c.label);
    ASSERT_TRUE(level->levelText2);
    EXPECT_EQ(level->levelText2->gameObject()->activeSelf(), c.level > 0);

    ASSERT_TRUE(level->unlockableBoat);
    const auto& price = level->unlockableBoat->requiredResources;
    ASSERT_EQ(price.size(), c.boat.size());
    for (size_t i = 0; i < price.size(); ++i) {
        EXPECT_EQ(price[i].type, c.boat[i].first) << "line " << i;
        EXPECT_EQ(price[i].requiredAmount, c.boat[i].second) << "line " << i;
    }

    ASSERT_TRUE(level->startingPickablePile && level->startingPickablePile->stack);
    EXPECT_EQ(level->startingPickablePile->stack->PickableCount(), c.pile);
    EXPECT_TRUE(Orvane::Level::StartingPileSpawnedOnThisLevel().Value());

    int pickups = 0;
    for (engine::GameObject* g : engine::Engine::LiveObjects())
        if (g->activeInHierarchy() && g->GetComponent<Orvane::NewWeaponPickup>()) {
            ++pickups;
            ASSERT_TRUE(level->newWeaponSpawnTransform);
            EXPECT_LT(
                engine::Distance(g->transform()->position(), level->newWeaponSpawnTransform->position()),
                0.01f);
        }
    EXPECT_EQ(pickups, c.weapon ? 1 : 0);
}

// Boat slots come from the templates' price tables: the forest asks for wood alone on level 0,
// then for bricks and corn too; levels 4 to 7 multiply the wood by L - 2 and the bricks by L + 3.
// The mine asks for titanium from its first level on, for oil on levels 10 to 13 and for iridium
// in its place from level 14.
constexpr PickableType WOOD = PickableType::WOOD, BRICK = PickableType::BRICK, CORN = PickableType::CORN,
                       STONE = PickableType::STONE, TITANIUM = PickableType::TITANIUM,
                       OIL = PickableType::OIL, IRIDIUM = PickableType::IRIDIUM;
INSTANTIATE_TEST_SUITE_P(
    Counters, LevelCountersTest,
    ::testing::Values(
        LevelCase{0, false, 2, {{WOOD, 40}}, 0, "<size=0.5>PINE FOREST</size>\n级别 1 / 8", false},
        LevelCase{3,
                  false,
                  5,
                  {{WOOD, 40}, {BRICK, 10}, {CORN, 10}},
                  80,
                  "<size=0.5>PINE FOREST</size>\n级别 4 / 8",
                  true},
        LevelCase{7,
                  false,
                  11,
                  {{WOOD, 200}, {BRICK, 100}, {CORN, 10}},
                  250,
                  "<size=0.5>PINE FOREST</size>\n级别 8 / 8",
                  false},
        LevelCase{
            8, true, 4, {{STONE, 40}, {TITANIUM, 6}}, 0, "<size=0.5>IRIDIUM MINE</size>\n级别 1 / 8", false},
        LevelCase{12,
                  true,
                  8,
                  {{STONE, 200}, {TITANIUM, 100}, {OIL, 24}},
                  160,
                  "<size=0.5>IRIDIUM MINE</size>\n级别 5 / 8",
                  false},
        LevelCase{16,
                  true,
                  10,
                  {{STONE, 400}, {TITANIUM, 260}, {IRIDIUM, 16}},
                  0,
                  "<size=0.5>IRIDIUM MINE</size>\n级别 1 / 8",
                  false}),
    [](const auto& paramInfo) { return "Level" + std::to_string(paramInfo.param.level); });

} // namespace
