// The real main scene, headless, as a player meets it: a site's pad makes the paid items fly from
// the player to the site, a pickup run raises the live player's collect pitch, and a behaviour
// that throws on every frame does not stop the level from being played to its end.
#include <set>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "framework/persistence/Storage.h"
#include "gameplay/buildings/Level.h"
#include "gameplay/buildings/Unlockable.h"
#include "gameplay/buildings/UnlockableExchangeTrigger.h"
#include "gameplay/game/GMgr.h"
#include "gameplay/items/ItemSpawner.h"
#include "gameplay/items/Pickable.h"
#include "gameplay/items/ResourceMgr.h"
#include "gameplay/player/Character.h"
#include "gameplay/player/PlayerController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/storage/SaveFile.h"
#include "tests/e2e/support/Autopilot.h"
#include "tests/e2e/support/GameSession.h"
#include "tests/e2e/support/ScratchDir.h"

using Orvane::GMgr;
using Orvane::PickableType;
using Orvane::UnlockableExchangeTrigger;

namespace {

// A piece of game code with a fault: it throws on every frame.
class ThrowsEveryFrame : public engine::Behaviour {
public:
    // Raised before the throw in Update, so it counts calls of the hook, not completed updates.
    int updates = 0;
    static void Describe(engine::TypeBuilder<ThrowsEveryFrame>& t) {
        t.Field("updates", &ThrowsEveryFrame::updates);
    }

protected:
    void Update() override {
        ++updates;
        throw std::runtime_error("the fault of the day");
    }
};

// False while there is no game manager yet, so the wait loops can call it from the first frame on.
bool Running(int level) {
    auto gm = GMgr::Instance();
    return gm && gm->GameRunning && gm->CurrentLevelNumber() == level;
}

// Runs frames until the level plays (at most 10 s of game time).
bool UntilRunning(e2e::GameSession& s, int level) {
    // The condition is tested before each frame: a level that already plays costs no frame. 600
    // frames for 10 s means 60 frames per second of game time.
    for (int frame = 0; frame < 600 && !Running(level); ++frame)
        s.Frame();
    return Running(level);
}

TEST(MainSceneTest, PayingASitesPadSendsAFlightOfItemsForEveryChunkTheTablesChoose) {
    e2e::ScratchDir dir("pad-flights");
    // Declared after the scratch directory and so destroyed before it: the game closes while its
    // data folder still exists.
    e2e::GameSession s(dir.path());
    ASSERT_TRUE(UntilRunning(s, 0));
    s.Run(1); // the pads arm half a second after the level wakes

    auto gm = GMgr::Instance();
    Orvane::Level* level = gm->currentLevel.Get();
    ASSERT_NE(level, nullptr);
    Orvane::Unlockable* site = nullptr;
    // Takes the first open site whose first required resource is wood. The test reads the paid
    // amount from that first line below, so a site with wood further down its list would not do.
    for (const auto& ref : level->allUnlockables)
        if (Orvane::Unlockable* u = ref.Get(); u && u->gameObject()->activeInHierarchy() && !u->Unlocked() &&
                                               u->exchangeTrigger.Get() && !u->requiredResources.empty() &&
                                               u->requiredResources.front().type == PickableType::WOOD) {
            site = u;
            break;
        }
    ASSERT_NE(site, nullptr) << "no open wood site on level 0";
    auto player = Orvane::PlayerController::Instance();
    ASSERT_TRUE(player && player->pickupTarget.Get()) << "the main scene sets the player's launch point";
    auto totals = Orvane::ResourceMgr::Instance();
    totals->SetResource(PickableType::WOOD, 650);

    // The avatar steps onto the pad.
    Orvane::Character* avatar = player->character.Get();
    ASSERT_TRUE(avatar && avatar->agent.Get());
    avatar->agent->Warp(site->exchangeTrigger->transform()->position());

    // Instance ids of the items already counted. A flight lasts several frames, and without this
    // set the same item would count again on each of them.
    std::set<int> seen;
    int ticks = 0, flights = 0, expected = 0;
    for (int frame = 0; frame < 600 && !site->Unlocked(); ++frame) {
        // The stock, the rest to pay and the paid amount are read before the frame, because the
        // payment inside it changes them and ChooseChunk must get the values the tick started
        // from.
        const int have = totals->GetResourceCount(PickableType::WOOD);
        const int rem = site->GetRemainingCapacity(PickableType::WOOD);
        const int max = site->GetMaxCap(PickableType::WOOD);
        const int before = site->requiredResources.front().collectedAmount;
        s.Frame();
        int flown = 0;
        for (engine::GameObject* g : engine::Engine::LiveObjects()) {
            auto* item = g->GetComponent<Orvane::Pickable>();
            if (!item || !g->activeInHierarchy() || seen.contains(g->GetInstanceID())) continue;
            engine::Collider* trigger = item->pickupTrigger.Get();
            // An active item with its pickup trigger switched off is one in flight; an item that
            // can be picked up has its trigger on and is not counted.
            if (trigger && !trigger->enabled()) {
                seen.insert(g->GetInstanceID());
                ++flown;
            }
        }
        // The difference over one frame: a line that goes from 10 to 14 paid 4. Zero means no tick
        // fell in this frame, and then no new item may fly either.
        const int paid = site->requiredResources.front().collectedAmount - before;
        if (paid > 0) {
            ++ticks;
            const auto chunk = UnlockableExchangeTrigger::ChooseChunk(have, rem, max);
            EXPECT_EQ(paid, chunk.taken) << "tick " << ticks;
            EXPECT_EQ(flown, chunk.flights)
                << "tick " << ticks << ": " << have << " held, " << rem << " to pay";
            expected += chunk.flights;
        } else {
            EXPECT_EQ(flown, 0) << "an item flew on a frame that paid nothing";
        }
        flights += flown;
    }
    EXPECT_TRUE(site->Unlocked());
    // Without a single payment the sums below would both be 0 and agree, so at least one tick is
    // required.
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(flights, expected);
}

TEST(MainSceneTest, APickupRunRaisesTheLivePlayersCollectPitch) {
    e2e::ScratchDir dir("pitch");
    e2e::GameSession s(dir.path());
    ASSERT_TRUE(UntilRunning(s, 0));
    s.Run(1);
    auto player = Orvane::PlayerController::Instance();
    ASSERT_TRUE(player && player->character.Get());
    // The items appear where the avatar stands, so it need not walk to collect them.
    const engine::Vector3 at = player->character->transform()->position();
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(Orvane::Items::SpawnPickableInRun(PickableType::WOOD, at, false), nullptr);
    // The pitch falls back soon after the last pickup, so the peak is tracked frame by frame. Five
    // pickups from 1 give 1 + 5 × 0.01 = 1.05.
    float highest = 0;
    for (int frame = 0; frame < 60; ++frame) {
        s.Frame();
        highest = std::max(highest, player->soundPitch);
    }
    EXPECT_NEAR(highest, 1.05f, 1e-4) << "each of the five items raises the pitch by 0.01";
    s.Run(1);
    EXPECT_FLOAT_EQ(player->soundPitch, 1.0f) << "back to 1 after 0.2 s without a pickup";
}

TEST(MainSceneTest, ABehaviourThatThrowsOnEveryFrameLeavesTheLevelPlayableToItsEnd) {
    engine::RegisterType<ThrowsEveryFrame, engine::Behaviour>("ThrowsEveryFrame");
    e2e::ScratchDir dir("faulty");
    e2e::GameSession s(dir.path());
    ASSERT_TRUE(UntilRunning(s, 0));
    // Starts before the faulty object exists, so its first throw is captured too.
    engine::LogCapture log;
    auto* faulty = engine::GameObject::Create("Faulty")->AddComponent<ThrowsEveryFrame>();
    // Checked again after the change of level, when the plain pointer could no longer tell whether
    // the object still lives.
    const engine::Ref<ThrowsEveryFrame> faultyRef(faulty);

    e2e::Autopilot pilot;
    // 900 s of game time, not of wall time; the loop ends sooner once level 1 plays.
    const double end = engine::Time::timeAsDouble() + 900;
    while (!Running(1) && engine::Time::timeAsDouble() < end) {
        pilot.Step();
        s.Frame();
    }
    ASSERT_TRUE(Running(1)) << "level 0 not completed; autopilot: " << pilot.Goal();
    ASSERT_TRUE(faultyRef.Get());
    // At 60 frames per second 1000 updates are about 17 s of play, far more than a behaviour
    // dropped after its first throws would reach.
    EXPECT_GT(faultyRef->updates, 1000) << "the faulty behaviour kept being called";
    EXPECT_TRUE(log.Contains("Faulty")) << "the fault names the object";
    EXPECT_TRUE(log.Contains("Update")) << "the fault names the hook";
    EXPECT_TRUE(log.Contains("the fault of the day"));
    // The saves went on: the player's record is whole.
    const auto record = storage::SaveFile::Instance().Load("player_data");
    // Must hold before the next line, which dereferences the optional.
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ((*record)[0], '{');
}

} // namespace
