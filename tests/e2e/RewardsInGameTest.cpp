// The rewards in the whole game, headless through the main scene: on the desktop every offer pad
// pays when its ring is full; on a phone the pad plays the simulated network's video (its case
// file named by WC_SDK_CASES) and pays only for a rewarded one; the golden axe runs its minute on
// its badge and across a relaunch; the treasure chest flies in on its timer and pays packets
// worth exactly what it showed.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "framework/persistence/Storage.h"
#include "framework/persistence/TimeManager.h"
#include "gameplay/buildings/ExtraFillBoatTrigger.h"
#include "gameplay/buildings/Level.h"
#include "gameplay/buildings/UnlockableBoat.h"
#include "gameplay/core/Requests.h"
#include "gameplay/game/GMgr.h"
#include "gameplay/harvest/Tree.h"
#include "gameplay/harvest/TreeSegment.h"
#include "gameplay/items/Pickable.h"
#include "gameplay/items/ResourceMgr.h"
#include "gameplay/player/Character.h"
#include "gameplay/player/PlayerController.h"
#include "gameplay/rewards/OfferPads.h"
#include "gameplay/rewards/TreasureChest.h"
#include "gameplay/workers/ExtraLumberman.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/sdk/AdMediation.h"
#include "platform/sdk/SdkCases.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/RectTransform.h"
#include "services/ServicesTypes.h"
#include "services/ads/AdManager.h"
#include "tests/e2e/support/GameSession.h"
#include "tests/e2e/support/Install.h"

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Vector3;
using Orvane::GMgr;
using Orvane::PersistenceStorage::DateTime;
using Orvane::PersistenceStorage::Storage;

namespace {

class RewardsInGame : public ::testing::Test {
protected:
    void TearDown() override {
        session.reset();
        Orvane::TimeManager::SetClockForTests({});
        sdk::AdMediation::Instance().Shutdown();
        sdk::AdMediation::Instance().listener = {};
        Orvane::AdManager::RewardedVideoListener::adManager = {};
        sdk::SdkCases::Use({});
        ::unsetenv("WC_SDK_CASES");
        engine::Application::platform = "LinuxPlayer";
        Orvane::Requests::observer = nullptr;
        if (!dir.empty()) fs::remove_all(dir);
    }

    // A fresh install opened on `level`, run until the level plays.
    void Start(int level) {
        dir = e2e::FreshInstall("rewards", level);
        session = std::make_unique<e2e::GameSession>(dir);
        ASSERT_TRUE(RunUntil(10, [level] { return e2e::LevelPlaying(level); })) << "level " << level;
    }
    // Runs frames until `done` holds or `gameSeconds` of game time pass.
    bool RunUntil(double gameSeconds, const std::function<bool()>& done) {
        const double end = engine::Time::timeAsDouble() + gameSeconds;
        while (!done() && engine::Time::timeAsDouble() < end)
            session->Frame();
        return done();
    }
    // Runs frames with a short sleep until `done` holds, while the ad network's thread works and
    // a video stops game time.
    bool RunUntilWall(double wallSeconds, const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
        while (!done() && std::chrono::steady_clock::now() < until) {
            session->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    static Orvane::Character* Avatar() {
        auto player = Orvane::PlayerController::Instance();
        return player ? player->character.Get() : nullptr;
    }
    static Orvane::Level* CurrentLevel() {
        auto gm = GMgr::Instance();
        return gm ? gm->currentLevel.Get() : nullptr;
    }
    void WarpTo(Vector3 at) {
        Avatar()->agent->Warp(at);
        session->Frame();
    }
    void StepOn(const GameObject& pad) { WarpTo(pad.transform()->position()); }
    // Back to the level's spawn point, away from every pad.
    void StepOff() {
        WarpTo(CurrentLevel()->playerSpawnTransform->position());
        session->Run(0.3);
    }
    // How wide the pad's ring stands in the world, in metres.
    static float RingAcross(const Orvane::OfferPad& pad) {
        const engine::Transform* ring = pad.fillImage->transform();
        return ring->lossyScale().x * ring->gameObject()->GetComponent<engine::RectTransform>()->sizeDelta.x;
    }
    template <typename T>
    static T* FindLive() {
        for (GameObject* g : engine::Engine::LiveObjects())
            if (auto* c = g->GetComponent<T>(); c && g->activeInHierarchy()) return c;
        return nullptr;
    }
    static int BoatCollected() {
        int sum = 0;
        for (const auto& line : CurrentLevel()->unlockableBoat->requiredResources)
            sum += line.collectedAmount;
        return sum;
    }
    static Orvane::PersistenceStorage::SavedTimerProperty& GoldenAxeTimer() {
        return *Orvane::TimeManager::Instance()->Timed_Prop_GoldenAxe;
    }
    // The badge on the HUD of the main scene.
    static Orvane::GoldenAxeButton* Badge() {
        for (GameObject* g : engine::Engine::LiveObjects())
            if (auto* b = g->GetComponent<Orvane::GoldenAxeButton>()) return b;
        return nullptr;
    }
    // The seconds the badge shows, from its "hh:mm:ss".
    static int BadgeSeconds() {
        const std::string& t = Badge()->timeText->text;
        if (t.size() != 8) return -1;
        return std::stoi(t.substr(0, 2)) * 3600 + std::stoi(t.substr(3, 2)) * 60 + std::stoi(t.substr(6, 2));
    }
    // A golden-axe pickup made by a real hit: the avatar chops the nearest tree until one flies
    // out. The game makes one at most every 100 s of game time; the wait is skipped here.
    Orvane::GoldenAxeTrigger* ChopForGoldenAxe() {
        GMgr::Instance()->previousGoldenAxeSpawn = engine::Time::time() - 101;
        Orvane::Tree* nearest = nullptr;
        const Vector3 me = Avatar()->transform()->position();
        float best = 1e9f;
        for (GameObject* g : engine::Engine::LiveObjects())
            if (auto* tree = g->GetComponent<Orvane::Tree>();
                tree && g->activeInHierarchy() && !tree->IsDead()) {
                const float d = engine::Distance(g->transform()->position(), me);
                if (d < best) best = d, nearest = tree;
            }
        if (!nearest) return nullptr;
        WarpTo(nearest->transform()->position() + Vector3(1.2f, 0, 0));
        RunUntil(10, [] { return FindLive<Orvane::GoldenAxeTrigger>() != nullptr; });
        return FindLive<Orvane::GoldenAxeTrigger>();
    }

    // A chest on level `L`: its flight, its rewards and its pay-out.
    void ChestPaysOnLevel(int L);

    fs::path dir;
    std::unique_ptr<e2e::GameSession> session;
};

TEST_F(RewardsInGame, OnTheDesktopEveryOfferPadPaysWhenItsRingIsFull) {
    Start(3);
    // The extra-tree pad shows 10 s into a level, the boat-fill pad 30 s in.
    ASSERT_TRUE(RunUntil(40, [] {
        Orvane::Level* l = CurrentLevel();
        return l->extraTreeTrigger->activeInHierarchy() &&
               l->extraFillBoatTrigger->gameObject()->activeInHierarchy();
    }));
    struct Pad {
        const char* name;
        std::function<GameObject*()> find;
        std::function<int()> measure; // what the reward raises
    };
    const std::vector<Pad> pads = {
        {"extra tree", [] { return CurrentLevel()->extraTreeTrigger.Get(); },
         [] { return Storage::ExtraTrees.Value(); }},
        {"extra worker",
         [] {
             auto* pad = FindLive<Orvane::ExtraLumbermanAdTrigger>();
             return pad ? pad->gameObject() : nullptr;
         },
         [] { return Storage::ExtraLumbermans.Value(); }},
        {"boat fill", [] { return CurrentLevel()->extraFillBoatTrigger->gameObject(); },
         [] { return BoatCollected(); }},
        {"golden axe",
         [this] {
             Orvane::GoldenAxeTrigger* pickup = ChopForGoldenAxe();
             if (!pickup) return static_cast<GameObject*>(nullptr);
             StepOff();
             session->Run(1.2); // it lands before it can be taken
             return pickup->gameObject();
         },
         [] { return GoldenAxeTimer().IsEnabled() ? 1 : 0; }},
    };
    for (const Pad& p : pads) {
        GameObject* pad = p.find();
        ASSERT_TRUE(pad && pad->activeInHierarchy()) << p.name;
        engine::Ref<GameObject> alive(pad);
        const int before = p.measure();
        StepOn(*pad);
        session->Run(0.7);
        // Halfway: the ring stands over the pad at its authored size, a metre or two across.
        const auto* offer = pad->GetComponent<Orvane::OfferPad>();
        EXPECT_NEAR(offer->fillImage->fillAmount, 0.45f, 0.05f) << p.name;
        EXPECT_NEAR(offer->progressCanvas->transform()->localScale().x, 1.0f, 1e-3f) << p.name;
        const float across = RingAcross(*offer);
        EXPECT_GT(across, 0.5f) << p.name;
        EXPECT_LT(across, 3.0f) << p.name;
        session->Run(0.65);
        EXPECT_EQ(p.measure(), before) << p.name << ": the ring is not full yet";
        session->Run(0.25);
        EXPECT_GT(p.measure(), before) << p.name << ": paid when the ring is full";
        EXPECT_FALSE(alive.Get() && alive->activeInHierarchy()) << p.name << ": the pad goes once it paid";
        StepOff();
    }
    EXPECT_EQ(Storage::ExtraTrees.Value(), 1);
    EXPECT_EQ(Storage::ExtraLumbermans.Value(), 1);
    EXPECT_TRUE(GMgr::Instance()->GoldenAxeActive);
    EXPECT_FALSE(GMgr::Instance()->IsGoldenAxeSpawned);
}

TEST_F(RewardsInGame, OnAPhoneThePadPaysOnlyForARewardedVideoAndStaysReadyOtherwise) {
    struct Case {
        const char* name;
        nlohmann::json ads;
        bool pays;
    };
    const std::vector<Case> cases = {
        {"a video watched to its reward", {{"videoSeconds", 0.3}}, true},
        {"a video that fails to show", {{"showFails", true}}, false},
        {"a video closed before its reward", {{"videoSeconds", 0.3}, {"rewarded", false}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(3);
        // The simulated network reads its cases from the file the environment names.
        nlohmann::json ads = {{"initSeconds", 0}, {"loadSeconds", 0}};
        ads.update(c.ads);
        const fs::path caseFile = dir / "sdk-cases.json";
        std::ofstream(caseFile) << nlohmann::json{{"ads", ads}}.dump();
        ::setenv("WC_SDK_CASES", caseFile.c_str(), 1);
        sdk::SdkCases::Use(sdk::SdkCases::FromFile(sdk::SdkCases::Choose("", engine::Resources::DataRoot())));
        engine::Application::platform = "Android";
        Orvane::EnsureServiceObjects();
        session->Frame();
        Orvane::AdManager::Instance()->Initialize();
        ASSERT_TRUE(RunUntilWall(10, [] { return Orvane::Requests::IsRewardedVideoLoaded(); }));
        ASSERT_TRUE(RunUntil(15, [] { return CurrentLevel()->extraTreeTrigger->activeInHierarchy(); }));

        GameObject* pad = CurrentLevel()->extraTreeTrigger.Get();
        auto* offer = pad->GetComponent<Orvane::ExtraTreeTrigger>();
        std::vector<std::string> asked;
        Orvane::Requests::observer = [&asked](const std::string& line) {
            if (line.rfind("rewarded video", 0) == 0) asked.push_back(line);
        };
        StepOn(*pad);
        session->Run(1.6);
        EXPECT_EQ(asked, std::vector<std::string>{"rewarded video 1"}) << "the full ring asks for the video";
        RunUntilWall(3, [] { return Storage::ExtraTrees.Value() > 0; });
        session->Run(0.5);
        EXPECT_EQ(Storage::ExtraTrees.Value(), c.pays ? 1 : 0);
        EXPECT_EQ(pad->activeSelf(), !c.pays) << "only the reward takes the pad away";
        EXPECT_EQ(engine::Time::timeScale(), 1) << "game time runs again after the video";
        EXPECT_NEAR(offer->progressCanvas->transform()->localScale().x, 0.0f, 1e-3f) << "the ring is down";
        if (!c.pays) {
            // Ready again: off and on, a fresh ring fills and asks again.
            StepOff();
            RunUntilWall(3, [] { return Orvane::Requests::IsRewardedVideoLoaded(); });
            StepOn(*pad);
            session->Run(0.5);
            EXPECT_GT(offer->fillImage->fillAmount, 0.2f);
            EXPECT_LT(offer->fillImage->fillAmount, 0.5f);
        }
        Orvane::Requests::observer = nullptr;
        TearDown();
    }
}

TEST_F(RewardsInGame, TheGoldenAxeRunsItsMinuteOnTheBadgeAndAcrossARelaunch) {
    // The wall clock of this run: a start moment, the game time of this launch, and the seconds
    // of earlier launches and of the app standing closed.
    const DateTime origin = DateTime::Now();
    double earlier = 0;
    struct Case {
        const char* name;
        double closedSeconds;
        const char* unreadableKey; // a stored value of the timer made unreadable while closed
        int leftAfterRelaunch;     // -1: not running after the relaunch
        bool finishesAtFirstTick;  // it still runs at the launch and its first tick ends it
    };
    const std::vector<Case> cases = {
        {"relaunched 20 s later", 20, nullptr, 60 - 15 - 20, false},
        {"relaunched after its end", 60, nullptr, -1, true},
        {"its stored finish moment unreadable", 5, "SavedTimerProperty_FinishTime_Timed_Prop_GoldenAxe", -1,
         true},
        // A running flag that does not read as a number reads as stopped.
        {"its stored running flag unreadable", 5, "SavedTimerProperty_Enabled_Timed_Prop_GoldenAxe", -1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        earlier = 0;
        Orvane::TimeManager::SetClockForTests(
            [origin, &earlier] { return origin.AddSeconds(earlier + engine::Time::timeAsDouble()); });
        Start(3);
        Orvane::GoldenAxeButton* badge = Badge();
        ASSERT_TRUE(badge);
        EXPECT_FALSE(badge->activeWrapper->activeSelf());
        Orvane::GoldenAxeTrigger* pickup = ChopForGoldenAxe();
        ASSERT_TRUE(pickup);
        StepOff();
        session->Run(1.2);
        StepOn(*pickup->gameObject());
        ASSERT_TRUE(RunUntil(2, [] { return GoldenAxeTimer().IsEnabled(); }));
        StepOff();
        const double started = engine::Time::timeAsDouble();
        session->Run(2.1);
        EXPECT_TRUE(badge->activeWrapper->activeInHierarchy());
        EXPECT_TRUE(GMgr::Instance()->GoldenAxeActive);
        EXPECT_TRUE(Avatar()->weaponsWrapperGoldenAxe->activeSelf());
        EXPECT_GE(BadgeSeconds(), 56);
        EXPECT_LE(BadgeSeconds(), 58);
        RunUntil(15 - (engine::Time::timeAsDouble() - started), [] { return false; });
        EXPECT_GE(BadgeSeconds(), 44);
        EXPECT_LE(BadgeSeconds(), 46);

        // Quit mid-countdown; the app stands closed, then opens again.
        earlier += engine::Time::timeAsDouble() + c.closedSeconds;
        session.reset();
        if (c.unreadableKey) {
            storage::PreferenceStore::Instance().Open(dir);
            storage::PreferenceStore::Instance().SetString(c.unreadableKey, "not a value");
            storage::PreferenceStore::Instance().Save();
            storage::PreferenceStore::Instance().Close();
        }
        session = std::make_unique<e2e::GameSession>(dir);
        ASSERT_TRUE(RunUntil(10, [] { return e2e::LevelPlaying(3); }));
        badge = Badge();
        if (c.leftAfterRelaunch < 0) {
            session->Run(1.1);
            EXPECT_FALSE(GoldenAxeTimer().IsEnabled());
            EXPECT_FALSE(badge->activeWrapper->activeSelf());
            EXPECT_FALSE(GMgr::Instance()->GoldenAxeActive);
            EXPECT_FALSE(Avatar()->weaponsWrapperGoldenAxe->activeSelf());
            if (c.finishesAtFirstTick) {
                EXPECT_EQ(badge->timeText->text, "00:00:00");
            }
        } else {
            EXPECT_TRUE(badge->activeWrapper->activeInHierarchy());
            EXPECT_TRUE(GMgr::Instance()->GoldenAxeActive);
            EXPECT_NEAR(BadgeSeconds(), c.leftAfterRelaunch, 3) << badge->timeText->text;
            // It counts down on to the end, and the golden axe goes with it.
            ASSERT_TRUE(RunUntil(c.leftAfterRelaunch + 3, [] { return !GoldenAxeTimer().IsEnabled(); }));
            EXPECT_FALSE(badge->activeWrapper->activeSelf());
            EXPECT_FALSE(GMgr::Instance()->GoldenAxeActive);
            EXPECT_FALSE(Avatar()->weaponsWrapperGoldenAxe->activeSelf());
            EXPECT_EQ(badge->timeText->text, "00:00:00");
        }
        TearDown();
    }
}

TEST_F(RewardsInGame, TheChestFliesInOnItsTimerAndPaysPacketsSizedFromTheBoatsUnpaidPrice) {
    // A forest level whose boat asks little (packets of 1 and 2) and a mine level whose boat asks
    // hundreds (packets of 8, 2 and 1), each on its own ground.
    for (const int L : {3, 15}) {
        SCOPED_TRACE("level " + std::to_string(L));
        ChestPaysOnLevel(L);
        TearDown();
    }
}

void RewardsInGame::ChestPaysOnLevel(int L) {
    Start(L);
    if (HasFatalFailure()) return;
    Orvane::Level* level = CurrentLevel();
    const int spawnIndex = Storage::ChestSpawnIndex.Value();
    // 70 s into the level the chest is due; it comes 1.2 s after the decision.
    Orvane::TreasureChest* chest = nullptr;
    ASSERT_TRUE(RunUntil(75, [&chest] { return (chest = FindLive<Orvane::TreasureChest>()) != nullptr; }));
    EXPECT_GE(engine::Time::timeAsDouble() - GMgr::Instance()->LevelStartTime, 70.0);
    const std::vector<Orvane::Unlockable::Resource> owed = level->unlockableBoat->requiredResources;

    // Its rewards: a share of 0.2 to 0.4 of each open line, in the boat's order.
    size_t r = 0;
    for (const auto& line : owed) {
        const int left = line.requiredAmount - line.collectedAmount;
        if (line.AllCollected || static_cast<int>(0.4f * static_cast<float>(left)) < 1) continue;
        if (r >= chest->rewards.size()) break;
        if (chest->rewards[r].pickableType != line.type) continue; // a small line may round to 0
        EXPECT_GE(chest->rewards[r].amount, static_cast<int>(0.2f * static_cast<float>(left)));
        EXPECT_LE(chest->rewards[r].amount, static_cast<int>(0.4f * static_cast<float>(left)));
        ++r;
    }
    ASSERT_FALSE(chest->rewards.empty());
    EXPECT_EQ(r, chest->rewards.size()) << "every reward matches an open line of the boat";
    EXPECT_EQ(chest->canvasEntries.size(), chest->rewards.size());

    // The flight: the zone stays off until the landing, on the ground next to its spawn point.
    EXPECT_FALSE(chest->playerTrigger->enabled());
    ASSERT_TRUE(RunUntil(1.2, [chest] { return chest->playerTrigger->enabled(); }));
    const auto& points = level->chestSpawnPoints;
    const Vector3 point = points[static_cast<size_t>(spawnIndex) % points.size()]->transform()->position();
    const Vector3 landed = chest->transform()->position();
    EXPECT_NEAR(landed.y, L < 8 ? -1.6f : -2.7f, 1e-3f);
    EXPECT_LT(engine::Distance(Vector3(landed.x, 0, landed.z), Vector3(point.x, 0, point.z)), 1.0f);

    // The player walks up: the panel opens; its button pays on the desktop.
    StepOn(*chest->gameObject());
    session->Run(0.5);
    EXPECT_NEAR(chest->rewardsCanvas->transform()->localScale().x, 1.0f, 1e-3f);
    // Open, it stands over the chest a few metres wide, not filling the view.
    const engine::Transform* panel = chest->rewardsCanvas->transform();
    const float wide =
        panel->lossyScale().x * chest->rewardsCanvas->GetComponent<engine::RectTransform>()->sizeDelta.x;
    EXPECT_GT(wide, 1.0f);
    EXPECT_LT(wide, 5.0f);
    std::map<Orvane::PickableType, int> shown;
    for (const auto& reward : chest->rewards)
        shown[reward.pickableType] += reward.amount;
    auto totals = Orvane::ResourceMgr::Instance();
    std::map<Orvane::PickableType, int> before;
    for (const auto& [type, amount] : shown)
        before[type] = totals->GetResourceCount(type);

    // Every item that comes out of hiding from here on, by kind: its weight when it appears.
    std::set<int> active;
    for (GameObject* g : engine::Engine::LiveObjects())
        if (g->GetComponent<Orvane::Pickable>() && g->activeInHierarchy()) active.insert(g->GetInstanceID());
    std::map<Orvane::PickableType, int> thrown;
    engine::Ref<GameObject> alive(chest->gameObject());
    chest->OnOpenClicked();
    for (int frame = 0; frame < 60 * 8 && alive.Get(); ++frame) {
        session->Frame();
        std::set<int> now;
        for (GameObject* g : engine::Engine::LiveObjects()) {
            auto* item = g->GetComponent<Orvane::Pickable>();
            if (!item || !g->activeInHierarchy()) continue;
            now.insert(g->GetInstanceID());
            if (!active.contains(g->GetInstanceID())) thrown[item->Type] += item->Weight();
        }
        active = std::move(now);
    }
    EXPECT_FALSE(alive.Get()) << "the chest shrinks away after its packets";
    EXPECT_EQ(thrown, shown) << "the packets add up to exactly the shown amounts";
    // The avatar beside the chest picks them up: each adds its weight to the totals.
    Avatar()->agent->Warp(landed);
    session->Run(3);
    for (const auto& [type, amount] : shown)
        EXPECT_GT(totals->GetResourceCount(type), before[type]) << static_cast<int>(type);
}

TEST_F(RewardsInGame, AChestLeftUnopenedIsGoneAfterARelaunchAndTheLevelDropsAnotherOne) {
    Start(3);
    ASSERT_TRUE(RunUntil(75, [] { return FindLive<Orvane::TreasureChest>() != nullptr; }));
    session->Run(1.5); // landed, waiting
    const int chestsBefore = Storage::ChestSpawnIndex.Value();
    session->Relaunch();
    ASSERT_TRUE(RunUntil(10, [] { return e2e::LevelPlaying(3); }));
    session->Run(1);
    EXPECT_EQ(FindLive<Orvane::TreasureChest>(), nullptr) << "a chest keeps nothing in the stores";
    EXPECT_FALSE(GMgr::Instance()->ChestAlreadySpawnedOnThisLevel);
    // 70 s into the relaunched level the next spawn point gets one.
    ASSERT_TRUE(RunUntil(75, [] { return FindLive<Orvane::TreasureChest>() != nullptr; }));
    EXPECT_EQ(Storage::ChestSpawnIndex.Value(), chestsBefore + 1);
}

TEST_F(RewardsInGame, TheExtraTreesGoldenTreeFliesOutOfThePadAndThePadComesBackAfterThirtyFiveSeconds) {
    Start(3);
    ASSERT_TRUE(RunUntil(15, [] { return CurrentLevel()->extraTreeTrigger->activeInHierarchy(); }));
    GameObject* pad = CurrentLevel()->extraTreeTrigger.Get();
    const Vector3 padAt = pad->transform()->position();
    StepOn(*pad);
    ASSERT_TRUE(RunUntil(2, [] { return Storage::ExtraTrees.Value() == 1; }));
    const float rewardAt = engine::Time::time();
    Orvane::Tree* tree = CurrentLevel()->treeSegment->lastAddedTree.Get();
    ASSERT_TRUE(tree);
    EXPECT_TRUE(tree->IsGolden());
    // It starts 2 m over the pad (a frame of its flight at most) and lands on its waypoint a
    // second after the reward.
    const Vector3 start = tree->transform()->position();
    session->Frame();
    const Vector3 step = tree->transform()->position();
    EXPECT_LT(engine::Distance(start, padAt + Vector3(0, 2, 0)), engine::Distance(start, step) + 0.01f);
    StepOff();
    session->Run(1.1 - (engine::Time::time() - rewardAt));
    const Vector3 landed = tree->transform()->position();
    session->Run(0.5);
    EXPECT_LT(engine::Distance(tree->transform()->position(), landed), 1e-3f) << "it has landed";
    EXPECT_GT(engine::Distance(landed, padAt + Vector3(0, 2, 0)), 1.0f) << "on its waypoint, not the pad";

    // The pad is gone at once and offered again no earlier than 35 s after the reward.
    EXPECT_FALSE(pad->activeSelf());
    RunUntil(34.5 - (engine::Time::time() - rewardAt), [] { return false; });
    EXPECT_FALSE(pad->activeSelf());
    EXPECT_TRUE(RunUntil(2, [pad] { return pad->activeSelf(); }));
}

} // namespace
