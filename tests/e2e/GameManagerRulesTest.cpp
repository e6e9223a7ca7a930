// The game manager's rules in the real main scene, each from a data folder that starts on the
// level the rule is about: the one-time clean-up's cap of the level counter, the treasure chest's
// timing, the wipe of the next level's records, the boat-fill pad, the tutorial cards and the
// extra-tree pad.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/persistence/Storage.h"
#include "gameplay/buildings/ExtraFillBoatTrigger.h"
#include "gameplay/buildings/Level.h"
#include "gameplay/buildings/Unlockable.h"
#include "gameplay/buildings/UnlockableExchangeTrigger.h"
#include "gameplay/camera/CameraFollow.h"
#include "gameplay/core/Requests.h"
#include "gameplay/game/GMgr.h"
#include "gameplay/rewards/TreasureChest.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFile.h"
#include "tests/e2e/support/GameSession.h"
#include "tests/e2e/support/ScratchDir.h"

using Orvane::GMgr;
using Orvane::PersistenceStorage::Storage;

namespace {

struct Install {
    int level = 0;
    bool oneTimeCleanUpPending = false; // the second one-time wipe has not run yet
    int extraTrees = 0;
    const char* platform = "LinuxPlayer";
    int playtime = 0; // seconds of play stored by earlier runs
};

class GameManagerRules : public ::testing::Test {
protected:
    void TearDown() override {
        Orvane::Requests::observer = nullptr;
        Orvane::UnlockableExchangeTrigger::SetIsPlayerOnTrigger(false);
        session_.reset();
        dir_.reset();
    }

    // Starts the game on a data folder that holds `install`, and runs it until the level plays.
    GMgr& Start(const Install& install) {
        dir_ = std::make_unique<e2e::ScratchDir>("rules");
        storage::PreferenceStore::Instance().Open(dir_->path());
        Storage::LevelTotal.SetValue(install.level);
        Storage::FirstSaveClean.SetValue(false);
        Storage::V2_CleanSave.SetValue(install.oneTimeCleanUpPending);
        Storage::ExtraTrees.SetValue(install.extraTrees);
        Storage::TotalPlaytime.SetValue(install.playtime);
        storage::PreferenceStore::Instance().Save();
        storage::PreferenceStore::Instance().Close();
        requests_.clear();
        Orvane::Requests::observer = [this](const std::string& line) { requests_.push_back(line); };
        session_ = std::make_unique<e2e::GameSession>(dir_->path());
        // The scene loads on the first frame: the platform is the host's before anything wakes.
        engine::Application::platform = install.platform;
        for (int frame = 0; frame < 600 && !Playing(); ++frame)
            session_->Frame();
        EXPECT_TRUE(Playing()) << "level " << install.level << " did not load";
        // The level is armed (its timers set) 0.3 s after it turns playable.
        session_->Run(0.5);
        return *GMgr::Instance();
    }

    static bool Playing() {
        auto gm = GMgr::Instance();
        return gm && gm->GameRunning;
    }

    void Run(double seconds) { session_->Run(seconds); }

    // Runs frames until game time passes `time`.
    void RunPast(double time) {
        while (engine::Time::timeAsDouble() <= time)
            session_->Frame();
    }

    static bool Active(const engine::Ref<engine::GameObject>& g) { return g.Get() && g->activeInHierarchy(); }

    std::unique_ptr<e2e::ScratchDir> dir_;
    std::unique_ptr<e2e::GameSession> session_;
    std::vector<std::string> requests_;
};

TEST_F(GameManagerRules, TheOneTimeCleanUpCapsTheStoredLevelCounterAtEightOutsideTheEditor) {
    struct Case {
        Install install;
        int played, stored;
    };
    const Case cases[] = {
        {{12, true}, 12, 8}, {{9, true}, 9, 8},     {{8, true}, 8, 8},
        {{5, true}, 5, 5},   {{12, false}, 12, 12}, {{12, true, 0, "LinuxEditor"}, 12, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.install.level) +
                     (c.install.oneTimeCleanUpPending ? " pending" : "") + " on " + c.install.platform);
        GMgr& gm = Start(c.install);
        EXPECT_EQ(gm.CurrentLevelNumber(), c.played) << "the level is chosen before the wipes";
        EXPECT_EQ(Storage::LevelTotal.Value(), c.stored);
        EXPECT_FALSE(Storage::V2_CleanSave.Value());
        TearDown();
    }
}

TEST_F(GameManagerRules, TheChestIsDueSeventySecondsIntoALevelAndWaitsTenMoreWhileThePlayerPays) {
    GMgr& gm = Start({5});
    EXPECT_NEAR(gm.nextChestSpawn, gm.LevelStartTime + 70, 1e-3);
    const int chestsBefore = Storage::ChestSpawnIndex.Value();

    // On a site's pad when the chest falls due: it waits ten seconds, again and again.
    Orvane::UnlockableExchangeTrigger::SetIsPlayerOnTrigger(true);
    const float due = gm.nextChestSpawn;
    RunPast(due);
    EXPECT_FALSE(gm.ChestAlreadySpawnedOnThisLevel);
    EXPECT_NEAR(gm.nextChestSpawn, due + 10, 0.05);
    RunPast(gm.nextChestSpawn);
    EXPECT_NEAR(gm.nextChestSpawn, due + 20, 0.1);

    // Off the pad: the chest's moment comes. The install's first chest is presented, and lands
    // 1.2 s later beside the level's first chest spawn point, under the level.
    Orvane::UnlockableExchangeTrigger::SetIsPlayerOnTrigger(false);
    RunPast(gm.nextChestSpawn);
    Run(0.1);
    EXPECT_TRUE(gm.ChestAlreadySpawnedOnThisLevel);
    EXPECT_EQ(Storage::ChestSpawnIndex.Value(), chestsBefore + 1);
    auto cam = Orvane::CameraFollow::Instance();
    ASSERT_TRUE(cam);
    EXPECT_EQ(cam->MovingToUnlocked(), chestsBefore == 0) << "only the install's first chest is presented";
    Orvane::Level* level = gm.currentLevel.Get();
    ASSERT_TRUE(level);
    EXPECT_TRUE(level->GetComponentsInChildren<Orvane::TreasureChest>().empty()) << "it comes 1.2 s later";
    Run(1.2 + 1.1);
    const auto chests = level->GetComponentsInChildren<Orvane::TreasureChest>();
    ASSERT_EQ(chests.size(), 1u);
    const size_t n = level->chestSpawnPoints.size();
    const engine::Vector3 point =
        level->chestSpawnPoints[static_cast<size_t>(chestsBefore) % n]->transform()->position();
    const engine::Vector3 landed = chests[0]->transform()->position();
    EXPECT_NEAR(landed.x, point.x, 0.51);
    EXPECT_NEAR(landed.z, point.z, 0.51);
    EXPECT_NEAR(landed.y, -1.6, 1e-3) << "the forest's ground";
    EXPECT_TRUE(chests[0]->playerTrigger->enabled()) << "landed";
    EXPECT_FALSE(chests[0]->rewards.empty()) << "the boat is owed everything";

    // No second chest comes on this level.
    Run(80);
    EXPECT_EQ(level->GetComponentsInChildren<Orvane::TreasureChest>().size(), 1u);
}

TEST_F(GameManagerRules, LevelsZeroAndEightNeverMakeAChest) {
    for (int level : {0, 8}) {
        SCOPED_TRACE("level " + std::to_string(level));
        GMgr& gm = Start({level});
        RunPast(gm.LevelStartTime + 75);
        EXPECT_FALSE(gm.ChestAlreadySpawnedOnThisLevel) << "the chest stays due and never comes";
        TearDown();
    }
}

TEST_F(GameManagerRules, ALevelChangeWipesTheRecordsTheNextLevelWouldRestore) {
    GMgr& gm = Start({2});
    Orvane::Level* level = gm.currentLevel.Get();
    ASSERT_TRUE(level && !level->allUnlockables.empty());
    // Every site of this level paid one unit and saved; the next level numbers its sites the same
    // way, so without the wipe it would open them paid.
    for (const auto& ref : level->allUnlockables) {
        Orvane::Unlockable* site = ref.Get();
        ASSERT_TRUE(site);
        if (site->requiredResources.empty()) continue;
        site->requiredResources.front().collectedAmount = 1;
        site->Save();
        ASSERT_TRUE(storage::SaveFile::Instance().KeyExists(site->SaveKey()));
    }

    gm.LoadNextLevel();
    for (int frame = 0; frame < 600 && !(Playing() && gm.CurrentLevelNumber() == 3); ++frame)
        session_->Frame();
    ASSERT_EQ(gm.CurrentLevelNumber(), 3);
    Orvane::Level* next = gm.currentLevel.Get();
    ASSERT_TRUE(next && !next->allUnlockables.empty());
    for (const auto& ref : next->allUnlockables) {
        Orvane::Unlockable* site = ref.Get();
        ASSERT_TRUE(site);
        for (const auto& line : site->requiredResources)
            EXPECT_EQ(line.collectedAmount, 0)
                << site->SaveKey() << " opened with the previous level's payment";
        if (auto record = storage::SaveFile::Instance().Load(site->SaveKey())) {
            EXPECT_EQ(record->find("\"collectedAmount\":1"), std::string::npos) << *record;
        }
    }
}

TEST_F(GameManagerRules, TheBoatFillPadComesOnThirtySecondsIntoEveryLevelButTheFirst) {
    struct Case {
        int level;
        bool on;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{8, true}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        GMgr& gm = Start({c.level});
        Orvane::Level* level = gm.currentLevel.Get();
        ASSERT_TRUE(level && level->extraFillBoatTrigger.Get());
        engine::GameObject* pad = level->extraFillBoatTrigger->gameObject();
        EXPECT_FALSE(pad->activeSelf()) << "off when the level starts";
        RunPast(gm.LevelStartTime + 29);
        EXPECT_FALSE(pad->activeSelf());
        RunPast(gm.LevelStartTime + 30.2);
        EXPECT_EQ(pad->activeSelf(), c.on);
        TearDown();
    }
}

TEST_F(GameManagerRules, TheTutorialStartsWithTheFirstCardOnLevelsZeroAndOneAndTheMinesCardOnEight) {
    struct Case {
        int level;
        const char* card; // the one card showing; null for none
        const char* step; // the tutorial step reported; null for none
    };
    const Case cases[] = {
        {0, "tutorialCanvas1", "tutorial cut_trees_1"},
        {1, "tutorialCanvas1", "tutorial cut_trees_2"},
        {8, "tutorialCanvasMine1", nullptr},
        {3, nullptr, nullptr},
        {9, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        GMgr& gm = Start({c.level});
        const std::pair<const char*, engine::Ref<engine::GameObject>*> cards[] = {
            {"tutorialCanvas1", &gm.tutorialCanvas1},
            {"tutorialCanvas2", &gm.tutorialCanvas2},
            {"tutorialCanvas3", &gm.tutorialCanvas3},
            {"tutorialCanvas4", &gm.tutorialCanvas4},
            {"tutorialCanvasLab1", &gm.tutorialCanvasLab1},
            {"tutorialCanvasLab2", &gm.tutorialCanvasLab2},
            {"tutorialCanvasLab3", &gm.tutorialCanvasLab3},
            {"tutorialCanvasMine1", &gm.tutorialCanvasMine1},
            {"tutorialCanvasMine2", &gm.tutorialCanvasMine2},
        };
        for (const auto& [name, card] : cards) {
            ASSERT_TRUE(card->Get()) << name << " is not set in the main scene";
            EXPECT_EQ(Active(*card), c.card && std::string(c.card) == name) << name;
        }
        int steps = 0;
        for (const std::string& r : requests_)
            if (r.rfind("tutorial ", 0) == 0) {
                ++steps;
                EXPECT_TRUE(c.step && r == c.step) << r;
            }
        EXPECT_EQ(steps, c.step ? 1 : 0);
        TearDown();
    }
}

TEST_F(GameManagerRules, TheExtraTreePadIsOfferedExceptOnLevelsZeroAndEightOrWithThreeExtraTrees) {
    struct Case {
        Install install;
        bool offered;
    };
    const Case cases[] = {
        {{0}, false}, {{8}, false}, {{5}, true}, {{12}, true}, {{5, false, 3}, false}, {{5, false, 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.install.level) + ", extra trees " +
                     std::to_string(c.install.extraTrees));
        GMgr& gm = Start(c.install);
        Orvane::Level* level = gm.currentLevel.Get();
        ASSERT_TRUE(level && level->extraTreeTrigger.Get());
        // The free-slot draw is random: a later frame may find the slot an earlier one missed.
        RunPast(gm.LevelStartTime + 12);
        EXPECT_EQ(level->extraTreeTrigger->activeSelf(), c.offered);
        TearDown();
    }
}

TEST_F(GameManagerRules, PlaytimeKeepsGrowingByTheFramesTimeAfterHundredsOfHours) {
    // 600,000 s is past the point where a single-precision count stops moving by a frame's time.
    GMgr& gm = Start({1, false, 0, "LinuxPlayer", 600000});
    const double before = gm.TotalPlaytimeCached;
    Run(10);
    EXPECT_NEAR(gm.TotalPlaytimeCached - before, 10.0, 0.05);
    gm.SaveTotalPlaytime();
    EXPECT_GE(Storage::TotalPlaytime.Value(), 600010);
}

} // namespace
