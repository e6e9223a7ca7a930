// The rewards as the renderer draws them in a level, in process through the offscreen renderer,
// against golden pictures on the wide desktop screen and on the upright phone: the treasure chest
// just landed beside the player with its panel of rewards open; the golden-axe pickup waiting at
// its spawn point; the golden axe running, its badge on the HUD counting down and the golden axe
// in the avatar's hand; and an offer pad's ring half full over the player.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "framework/persistence/Storage.h"
#include "framework/persistence/TimeManager.h"
#include "gameplay/buildings/Level.h"
#include "gameplay/game/GMgr.h"
#include "gameplay/player/Character.h"
#include "gameplay/player/PlayerController.h"
#include "gameplay/rewards/TreasureChest.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Time.h"
#include "platform/nav/NavMeshAgent.h"
#include "tests/e2e/support/ImageScreen.h"
#include "tests/platform/render/ImageCompare.h"

using namespace Orvane;
using Orvane::PersistenceStorage::DateTime;
using Orvane::PersistenceStorage::Storage;

namespace {

class RewardImage : public e2e::ImageScreen {
protected:
    void SetUp() override {
        ImageScreen::SetUp();
        // The wall clock follows game time from a fixed moment, so the badge's text is the same
        // on every run.
        TimeManager::SetClockForTests([] {
            return DateTime::FromParts(2026, 6, 1, 12, 0, 0, PersistenceStorage::DateTimeKind::Local)
                ->AddSeconds(engine::Time::timeAsDouble());
        });
    }
    void TearDown() override {
        session_.reset();
        dir_.reset();
        TimeManager::SetClockForTests({});
        ImageScreen::TearDown();
    }
    // The game on a fresh data folder on `level`, run until it plays.
    void Start(int level) {
        StartGame("reward-image", level);
        ASSERT_TRUE(GMgr::Instance() && GMgr::Instance()->currentLevel.Get());
    }
    static Character* Avatar() { return PlayerController::Instance()->character.Get(); }
};

TEST_P(RewardImage, ALandedChestWithItsPanelMatchesItsGolden) {
    Start(3);
    // The level's first chest spawn point, as the game drops it there; the player waits beside
    // it until the level's title has gone.
    Level* level = GMgr::Instance()->currentLevel.Get();
    ASSERT_FALSE(level->chestSpawnPoints.empty());
    const engine::Vector3 p = level->chestSpawnPoints[0]->transform()->position();
    Avatar()->agent->Warp(p + engine::Vector3(2.1f, 0, 0));
    session_->Run(9.0);
    TreasureChest* chest =
        GMgr::MakeTreasureChest(level->transform(), p, p + engine::Vector3(0.3f, 0, -0.2f));
    ASSERT_NE(chest, nullptr);
    session_->Run(1.6);
    ASSERT_TRUE(chest->playerTrigger->enabled()) << "landed";
    ASSERT_NEAR(chest->rewardsCanvas->transform()->localScale().x, 1.0f, 1e-3f) << "the panel is open";
    rendertest::ExpectMatchesGolden(Shot(), Golden("reward_chest_landed"));
}

TEST_P(RewardImage, TheGoldenAxeRunningWithItsBadgeMatchesItsGolden) {
    Start(3);
    TimeManager::Instance()->Timed_Prop_GoldenAxe->Start(PersistenceStorage::TimeData(0, 0, 60));
    session_->Run(10.2); // past the level's title
    ASSERT_TRUE(GMgr::Instance()->GoldenAxeActive);
    rendertest::ExpectMatchesGolden(Shot(), Golden("reward_golden_axe"));
}

TEST_P(RewardImage, AGoldenAxePickupWaitingAtItsSpawnPointMatchesItsGolden) {
    Start(3);
    // The player chops near the first golden-axe spawn point; a hit makes the pickup (the game
    // makes one at most every 100 s of game time; the wait is skipped here).
    Level* level = GMgr::Instance()->currentLevel.Get();
    ASSERT_FALSE(level->goldenAxeSpawnPoints.empty());
    const engine::Vector3 p = level->goldenAxeSpawnPoints[0]->transform()->position();
    Avatar()->agent->Warp(p + engine::Vector3(2.5f, 0, -1.0f));
    session_->Run(8.5);
    GMgr::Instance()->previousGoldenAxeSpawn = engine::Time::time() - 101;
    GMgr::Instance()->CheckGoldenAxeSpawn(Avatar()->transform()->position() + engine::Vector3(0, 3, 0));
    ASSERT_TRUE(GMgr::Instance()->IsGoldenAxeSpawned);
    session_->Run(1.8);
    rendertest::ExpectMatchesGolden(Shot(), Golden("reward_golden_axe_pickup"));
}

TEST_P(RewardImage, AnOfferRingFillingOverItsPadMatchesItsGolden) {
    Start(3);
    // The extra-tree offer shows 10 s into the level; the player steps on it and the ring fills.
    Level* level = GMgr::Instance()->currentLevel.Get();
    session_->Run(9.0);
    ASSERT_TRUE(level->extraTreeTrigger->activeInHierarchy());
    Avatar()->agent->Warp(level->extraTreeTrigger->transform()->position());
    session_->Run(0.8);
    rendertest::ExpectMatchesGolden(Shot(), Golden("reward_offer_ring"));
}

INSTANTIATE_TEST_SUITE_P(Screens, RewardImage, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& screen) {
                             return std::string(screen.param ? "Phone" : "Desktop");
                         });

} // namespace
