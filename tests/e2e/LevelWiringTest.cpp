// What the level templates and the main scene wire up, in the real game from a data folder that
// starts on a level: price rows standing above their pads, a built site taking its price row
// away, the launch point of paid items, the boat's presentation on the first level of a world,
// its wake trails and particle effects, enough slots for every tree or stone a level asks for,
// the "more levels" panel shrinking away, the engine settings of the game, and a level's lab
// selling and presenting its experiment, and a relaunch within the level keeping what was paid
// at the lab.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/persistence/Storage.h"
#include "gameplay/buildings/Lab.h"
#include "gameplay/buildings/Level.h"
#include "gameplay/buildings/Unlockable.h"
#include "gameplay/buildings/UnlockableBoat.h"
#include "gameplay/buildings/UnlockableCanvas.h"
#include "gameplay/buildings/UnlockableExchangeTrigger.h"
#include "gameplay/camera/CameraFollow.h"
#include "gameplay/game/GMgr.h"
#include "gameplay/harvest/StoneSegment.h"
#include "gameplay/harvest/TreeSegment.h"
#include "gameplay/items/ResourceMgr.h"
#include "gameplay/player/Character.h"
#include "gameplay/player/PlayerController.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/tween/Tween.h"
#include "tests/e2e/support/GameSession.h"
#include "tests/e2e/support/Install.h"
#include "tests/e2e/support/ScratchDir.h"

using Orvane::GMgr;
using Orvane::PersistenceStorage::Storage;

namespace {

struct LevelCase {
    int level;
    bool mine;
    bool boatPresented; // the last site's completion shows the boat
};

void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << "level " << c.level;
}

class LevelWiringTest : public ::testing::TestWithParam<LevelCase> {
protected:
    void SetUp() override {
        e2e::WriteStartLevel(scratch_.path(), GetParam().level);
        session_.emplace(scratch_.path());
        for (int frame = 0; frame < 600 && !Running(); ++frame)
            session_->Frame();
        ASSERT_TRUE(Running()) << "the level did not load";
        session_->Run(4); // past the level's opening presentations
        level_ = GMgr::Instance()->currentLevel.Get();
        ASSERT_NE(level_, nullptr);
    }
    static bool Running() {
        auto gm = GMgr::Instance();
        return gm && gm->GameRunning;
    }
    Orvane::Unlockable* Site(const std::string& name) const {
        engine::Transform* t = level_->transform()->Find(name);
        return t ? t->gameObject()->GetComponent<Orvane::Unlockable>() : nullptr;
    }

    e2e::ScratchDir scratch_{"wiring-" + std::to_string(GetParam().level)};
    std::optional<e2e::GameSession> session_;
    Orvane::Level* level_ = nullptr;
};

TEST_P(LevelWiringTest, PriceRowsStandAboveTheirPads) {
    int rows = 0;
    for (engine::GameObject* g : engine::Engine::LiveObjects()) {
        auto* canvas = g->GetComponent<Orvane::UnlockableCanvas>();
        if (!canvas || !g->activeInHierarchy()) continue;
        ++rows;
        const auto* site = canvas->unlockable.Get();
        ASSERT_NE(site, nullptr) << g->Path();
        // The rows are authored 3 m or more over the site (the boat's 3.5 m); laid out from a
        // zero anchored position they ended at the site's own height, half in the ground.
        EXPECT_GT(g->transform()->position().y, site->transform()->position().y + 2.5f) << g->Path();
    }
    EXPECT_GE(rows, 2) << "the first site and the boat show their prices";
}

TEST_P(LevelWiringTest, ABuiltSiteTakesItsPriceRowAway) {
    Orvane::Unlockable* site = Site("Site1");
    ASSERT_NE(site, nullptr);
    ASSERT_TRUE(site->canvas);
    engine::GameObject* row = site->canvas->gameObject();
    ASSERT_TRUE(row->activeInHierarchy());
    for (const auto& line : site->requiredResources)
        site->Deliver(line.type, line.requiredAmount);
    session_->Run(2); // the building has grown in
    ASSERT_TRUE(site->Unlocked());
    EXPECT_FALSE(row->activeInHierarchy()) << "the price row stays beside the house";
}

TEST_P(LevelWiringTest, TheLaunchPointOfPaidItemsIsSet) {
    auto player = Orvane::PlayerController::Instance();
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->pickupTarget);
}

TEST_P(LevelWiringTest, TheLastSiteShowsTheBoatOnTheFirstLevelOfAWorld) {
    Orvane::Unlockable* last = Site("Site3");
    ASSERT_NE(last, nullptr);
    auto camera = Orvane::CameraFollow::Instance();
    ASSERT_TRUE(camera);
    ASSERT_FALSE(camera->MovingToUnlocked());
    last->OnResourcesCompletedEvent.Invoke();
    session_->Run(1.7); // the presentation starts 1.5 s later
    EXPECT_EQ(camera->MovingToUnlocked(), GetParam().boatPresented);
}

TEST_P(LevelWiringTest, TheBoatHasItsWakeAndItsParticleEffects) {
    ASSERT_EQ(level_->boatTRs.size(), 2u);
    for (const auto& trail : level_->boatTRs)
        EXPECT_TRUE(trail);
    ASSERT_TRUE(level_->unlockableBoat);
    EXPECT_TRUE(level_->unlockableBoat->boatPS);
    EXPECT_TRUE(level_->unlockableBoat->extraFillPS);
}

// A level asks for up to 14 nodes and each takes a random free slot: half again as many slots.
TEST_P(LevelWiringTest, TheSegmentHasHalfAgainAsManySlotsAsNodes) {
    if (GetParam().mine) {
        ASSERT_TRUE(level_->stoneSegment);
        EXPECT_GE(level_->stoneSegment->waypoints.size(), 20u);
    } else {
        ASSERT_TRUE(level_->treeSegment);
        EXPECT_GE(level_->treeSegment->waypoints.size(), 21u);
    }
}

TEST_P(LevelWiringTest, TheGameRunsWithItsEngineSettings) {
    EXPECT_EQ(engine::Tweens::TweenerCapacity(), 500);
    EXPECT_EQ(engine::Tweens::SequenceCapacity(), 300);
    EXPECT_EQ(engine::Application::targetFrameRate, 60);
    EXPECT_EQ(engine::QualitySettings::vSyncCount, 1);
    EXPECT_FALSE(engine::Input::multiTouchEnabled);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelWiringTest,
                         ::testing::Values(LevelCase{0, false, true}, LevelCase{3, false, false},
                                           LevelCase{8, true, true}, LevelCase{15, true, false}),
                         [](const auto& paramInfo) {
                             return "Level" + std::to_string(paramInfo.param.level);
                         });

// On level 16 the "more levels" panel is shown and, 10 s into the level, shrinks away.
TEST(MoreLevelsTest, ThePanelShrinksAwayOnLevelSixteen) {
    e2e::ScratchDir scratch("more-levels");
    e2e::WriteStartLevel(scratch.path(), 16);
    e2e::GameSession s(scratch.path());
    for (int frame = 0; frame < 600; ++frame) {
        auto gm = GMgr::Instance();
        if (gm && gm->GameRunning) break;
        s.Frame();
    }
    auto gm = GMgr::Instance();
    ASSERT_TRUE(gm && gm->GameRunning);
    engine::GameObject* panel = gm->currentLevel->moreLevelsCanvas.Get();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->activeInHierarchy());
    s.Run(5);
    EXPECT_NEAR(panel->transform()->localScale().x, 1.0f, 1e-4f) << "still shown at 5 s";
    s.Run(7);
    EXPECT_NEAR(panel->transform()->localScale().x, 0.0f, 1e-4f) << "gone after 11 s";
}

// A level's lab offers the level's experiment with the earlier levels' objects standing; a player
// with the price who stands on the lab's pad pays it, the camera flies to the object, the object
// appears, and the lab moves on to the next experiment of the level or puts up its boat sign.
TEST(LabPlayTest, TheLabSellsAndPresentsTheLevelsExperiment) {
    struct Case {
        int level;
        int builtBefore;    // experiments standing at the start
        bool secondOnOffer; // the level sells a second one afterwards
    };
    const Case cases[] = {{1, 0, true}, {9, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        e2e::ScratchDir scratch("lab-" + std::to_string(c.level));
        e2e::WriteStartLevel(scratch.path(), c.level);
        e2e::GameSession s(scratch.path());
        for (int frame = 0; frame < 600 && !(GMgr::Instance() && GMgr::Instance()->GameRunning); ++frame)
            s.Frame();
        auto gm = GMgr::Instance();
        ASSERT_TRUE(gm && gm->GameRunning);
        s.Run(4); // past the lab's presentation
        engine::GameObject* labObject = gm->currentLevel->lab.Get();
        ASSERT_TRUE(labObject && labObject->activeInHierarchy());
        auto* lab = labObject->GetComponent<Orvane::Lab>();
        ASSERT_NE(lab, nullptr);
        Orvane::Unlockable* site = lab->unlockable.Get();
        ASSERT_NE(site, nullptr);

        ASSERT_EQ(lab->currentUnlockableIndex, c.builtBefore);
        const Orvane::Lab::LabResource experiment = lab->labResources[static_cast<size_t>(c.builtBefore)];
        EXPECT_EQ(experiment.unlockAtLevel, c.level);
        for (int i = 0; i < static_cast<int>(lab->labResources.size()); ++i)
            EXPECT_EQ(lab->labResources[static_cast<size_t>(i)].gobToUnlock->activeSelf(), i < c.builtBefore)
                << i;
        EXPECT_FALSE(lab->goToBoatCanvas->activeSelf());
        EXPECT_TRUE(site->canvas->gameObject()->activeInHierarchy());

        // The player comes with the price and stands on the pad.
        auto totals = Orvane::ResourceMgr::Instance();
        for (const auto& line : experiment.requiredResources)
            totals->AddResource(line.type, line.requiredAmount);
        Orvane::Character* avatar = Orvane::PlayerController::Instance()->character.Get();
        engine::NavMeshAgent* agent = avatar->agent.Get();
        if (agent) agent->SetEnabled(false);
        avatar->transform()->SetPosition(site->exchangeTrigger->transform()->position() -
                                         engine::Vector3(0, 0.5f, 0));
        if (agent) agent->SetEnabled(true);
        bool presented = false;
        for (int frame = 0; frame < 60 * 20 && !experiment.gobToUnlock->activeSelf(); ++frame) {
            s.Frame();
            presented = presented || Orvane::CameraFollow::Instance()->MovingToUnlocked();
        }
        EXPECT_TRUE(experiment.gobToUnlock->activeSelf()) << "the purchase reveals the experiment's object";
        EXPECT_TRUE(presented) << "the camera presents it";
        for (const auto& line : experiment.requiredResources)
            EXPECT_EQ(totals->GetResourceCount(line.type), 0) << "the whole price was paid";
        s.Run(3);
        if (c.secondOnOffer) {
            EXPECT_EQ(lab->currentUnlockableIndex, c.builtBefore + 1);
            EXPECT_TRUE(site->exchangeTrigger->gameObject()->activeSelf());
            EXPECT_FALSE(lab->goToBoatCanvas->activeSelf());
        } else {
            EXPECT_EQ(lab->currentUnlockableIndex, c.builtBefore);
            EXPECT_TRUE(lab->goToBoatCanvas->activeSelf());
        }
    }
}

// Level 1 sells two experiments, one after the other. A relaunch after the first was bought and
// part of the second paid finds the first standing, not presented again, and the second offered
// with what was paid on it; a relaunch after both were bought finds both standing, the boat sign
// up and nothing to pay. The site's record always reads back whole.
TEST(LabPlayTest, ARelaunchWithinTheLevelLosesNothingPaidAtTheLab) {
    e2e::ScratchDir scratch("lab-relaunch");
    e2e::WriteStartLevel(scratch.path(), 1);
    e2e::GameSession s(scratch.path());
    engine::LogCapture log;
    // The game switches its log off outside debug mode as its first scene wakes, before the level
    // is built; the lines looked for here come from building the level.
    const auto relaunch = [&] {
        s.Relaunch();
        engine::Debug::logEnabled = true;
    };
    Orvane::Lab* lab = nullptr;
    // How near the camera came to showing the first experiment's object in the level's opening.
    float closest = 0;
    // Waits for the level, then runs past its opening (which presents the lab itself).
    const auto start = [&] {
        for (int frame = 0; frame < 600 && !(GMgr::Instance() && GMgr::Instance()->GameRunning); ++frame)
            s.Frame();
        auto gm = GMgr::Instance();
        ASSERT_TRUE(gm && gm->GameRunning);
        engine::GameObject* labObject = gm->currentLevel->lab.Get();
        ASSERT_TRUE(labObject && labObject->activeInHierarchy());
        lab = labObject->GetComponent<Orvane::Lab>();
        ASSERT_NE(lab, nullptr);
        ASSERT_NE(lab->unlockable.Get(), nullptr);
        ASSERT_GE(lab->labResources.size(), 2u);
        auto camera = Orvane::CameraFollow::Instance();
        const engine::Vector3 shown =
            lab->labResources[0].gobToUnlock->transform()->position() + camera->offset;
        closest = 1e9f;
        for (int frame = 0; frame < 60 * 4; ++frame) {
            s.Frame();
            closest = std::min(closest, engine::Distance(camera->transform()->position(), shown));
        }
    };
    // The player comes with `amounts` of the price on offer and stands on the pad until it is paid.
    const auto pay = [&](const std::vector<int>& amounts) {
        Orvane::Unlockable* site = lab->unlockable.Get();
        auto totals = Orvane::ResourceMgr::Instance();
        for (size_t i = 0; i < amounts.size(); ++i)
            totals->AddResource(site->requiredResources[i].type, amounts[i]);
        Orvane::Character* avatar = Orvane::PlayerController::Instance()->character.Get();
        engine::NavMeshAgent* agent = avatar->agent.Get();
        if (agent) agent->SetEnabled(false);
        avatar->transform()->SetPosition(site->exchangeTrigger->transform()->position() -
                                         engine::Vector3(0, 0.5f, 0));
        if (agent) agent->SetEnabled(true);
        const auto paid = [&] {
            for (size_t i = 0; i < amounts.size(); ++i)
                if (totals->GetResourceCount(site->requiredResources[i].type) > 0) return false;
            return true;
        };
        for (int frame = 0; frame < 60 * 20 && !paid(); ++frame)
            s.Frame();
        ASSERT_TRUE(paid());
        s.Run(7); // the purchase's show, the next offer and a periodic save of the site
    };

    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(lab->currentUnlockableIndex, 0);
    ASSERT_GT(engine::Distance(lab->labResources[0].gobToUnlock->transform()->position(),
                               lab->transform()->position()),
              3.0f)
        << "the first object stands apart from the lab, whose show opens the level";
    ASSERT_EQ(lab->labResources[1].unlockAtLevel, 1) << "level 1 sells two experiments";
    std::vector<int> first;
    for (const auto& line : lab->labResources[0].requiredResources)
        first.push_back(line.requiredAmount);
    ASSERT_NO_FATAL_FAILURE(pay(first));
    ASSERT_EQ(lab->currentUnlockableIndex, 1);
    const int part = lab->labResources[1].requiredResources[0].requiredAmount / 2;
    ASSERT_GT(part, 0);
    ASSERT_NO_FATAL_FAILURE(pay({part}));

    relaunch();
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_GT(closest, 1.0f) << "the first purchase is not shown again";
    EXPECT_EQ(lab->currentUnlockableIndex, 1);
    EXPECT_TRUE(lab->labResources[0].gobToUnlock->activeSelf());
    EXPECT_FALSE(lab->labResources[1].gobToUnlock->activeSelf());
    Orvane::Unlockable* site = lab->unlockable.Get();
    EXPECT_EQ(site->requiredResources[0].collectedAmount, part) << "what was paid on the second stays";
    EXPECT_FALSE(site->Unlocked());
    EXPECT_TRUE(site->exchangeTrigger->gameObject()->activeSelf());
    EXPECT_FALSE(lab->goToBoatCanvas->activeSelf());

    std::vector<int> rest;
    for (const auto& line : site->requiredResources)
        rest.push_back(line.requiredAmount - line.collectedAmount);
    ASSERT_NO_FATAL_FAILURE(pay(rest));
    ASSERT_TRUE(lab->labResources[1].gobToUnlock->activeSelf());

    relaunch();
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(lab->currentUnlockableIndex, 1);
    EXPECT_TRUE(lab->labResources[0].gobToUnlock->activeSelf());
    EXPECT_TRUE(lab->labResources[1].gobToUnlock->activeSelf());
    site = lab->unlockable.Get();
    EXPECT_TRUE(site->Unlocked()) << "nothing to pay again";
    EXPECT_FALSE(site->exchangeTrigger->gameObject()->activeSelf());
    EXPECT_TRUE(lab->goToBoatCanvas->activeSelf());
    EXPECT_EQ(log.Count("Unlockable load error"), 0u);
}

} // namespace
