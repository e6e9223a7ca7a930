// The level loop as a person plays it: from an empty data folder the autopilot chops, pays the
// build sites and the boat of level 0; level 1 loads; a relaunch in the middle of level 1 brings
// back the sites' progress and the player's totals and spawns no second starting pile.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "framework/persistence/Storage.h"
#include "gameplay/buildings/Level.h"
#include "gameplay/buildings/Unlockable.h"
#include "gameplay/buildings/UnlockableExchangeTrigger.h"
#include "gameplay/game/GMgr.h"
#include "gameplay/items/Pickable.h"
#include "gameplay/items/PickablePile.h"
#include "gameplay/items/PickableStack.h"
#include "gameplay/items/ResourceMgr.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "tests/e2e/support/Autopilot.h"
#include "tests/e2e/support/GameSession.h"
#include "tests/e2e/support/ScratchDir.h"

namespace fs = std::filesystem;
using Orvane::GMgr;
using Orvane::PersistenceStorage::Storage;

namespace {

bool LevelRunning(int level) {
    auto gm = GMgr::Instance();
    return gm && gm->GameRunning && gm->CurrentLevelNumber() == level && Storage::LevelTotal.Value() == level;
}

std::map<std::string, int> SiteProgress() {
    std::map<std::string, int> out;
    for (engine::GameObject* g : engine::Engine::LiveObjects())
        if (auto* u = g->GetComponent<Orvane::Unlockable>()) {
            int collected = 0;
            for (auto& line : u->requiredResources)
                collected += line.collectedAmount;
            out[g->Path()] = collected + (u->Unlocked() ? 100000 : 0);
        }
    return out;
}

int PickablesInLevel() {
    int n = 0;
    for (engine::GameObject* g : engine::Engine::LiveObjects())
        if (g->activeInHierarchy() && g->GetComponent<Orvane::Pickable>()) ++n;
    return n;
}

TEST(LevelLoopTest, FirstLevelIsPlayedThroughAndARelaunchRestoresTheNext) {
    e2e::ScratchDir dir("loop");
    e2e::GameSession s(dir.path());
    e2e::Autopilot pilot;
    ASSERT_TRUE(e2e::PlayUntil(s, pilot, 10, [] { return LevelRunning(0); })) << "level 0 did not load";
    EXPECT_FALSE(Storage::FirstSaveClean.Value());
    EXPECT_FALSE(Storage::V2_CleanSave.Value());

    ASSERT_TRUE(e2e::PlayUntil(s, pilot, 900, [] { return LevelRunning(1); }))
        << "level 0 not completed; autopilot: " << pilot.Goal();

    // Play on in level 1 until something has been paid, then leave the game like a person; the
    // offers stay untaken, so that the boat is not filled before the player walks off.
    pilot.SetTakesOffers(false);
    auto paidSomethingAndWalkedOff = [&pilot] {
        if (Orvane::UnlockableExchangeTrigger::IsPlayerOnTrigger() || pilot.Goal().rfind("harvest", 0) != 0)
            return false;
        for (auto& [path, collected] : SiteProgress())
            if (collected > 0) return true;
        return false;
    };
    ASSERT_TRUE(e2e::PlayUntil(s, pilot, 600, paidSomethingAndWalkedOff)) << "autopilot: " << pilot.Goal();
    pilot.Release();
    s.Run(7); // standing still, past the player's 3-second save
    auto progress = SiteProgress();
    auto totals = Orvane::ResourceMgr::Instance()->Resources;
    const int pickablesBefore = PickablesInLevel();

    s.Relaunch();
    ASSERT_TRUE(e2e::PlayUntil(s, pilot, 10, [] { return LevelRunning(1); }));
    EXPECT_EQ(SiteProgress(), progress);
    EXPECT_EQ(Orvane::ResourceMgr::Instance()->Resources, totals);
    EXPECT_TRUE(Orvane::Level::StartingPileSpawnedOnThisLevel().Value());
    EXPECT_LE(PickablesInLevel(), pickablesBefore);
    // The pile's items are not saved: after the relaunch its stack stays empty, where a second
    // pile would stand whole.
    Orvane::Level* level = GMgr::Instance()->currentLevel.Get();
    ASSERT_NE(level, nullptr);
    Orvane::PickablePile* pile = level->startingPickablePile.Get();
    ASSERT_TRUE(pile && pile->stack.Get());
    EXPECT_EQ(pile->stack->PickableCount(), 0) << "a second starting pile was spawned";
}

} // namespace
