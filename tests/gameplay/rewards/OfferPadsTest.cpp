// The offer pads: the ring fills while the player stands on the pad and a full ring pays the
// pad's reward (at once on a desktop build); stepping off, or a phone without a video, pays
// nothing. The golden-axe pickup flies to its spawn point before it can be taken, and its reward
// starts the 60-second golden axe, which the HUD badge counts down.
#include "tests/gameplay/buildings/BuildingsTestSupport.h"

#include "framework/persistence/PersistenceTypes.h"
#include "framework/persistence/TimeManager.h"
#include "gameplay/core/LevelEvents.h"
#include "gameplay/rewards/OfferPads.h"
#include "gameplay/rewards/RewardsTypes.h"
#include "platform/physics/Collider.h"

namespace buildingstest {
namespace {

using Orvane::ExtraLumbermanAdTrigger;
using Orvane::ExtraTreeTrigger;
using Orvane::GoldenAxeButton;
using Orvane::GoldenAxeTrigger;
using Orvane::OfferPad;
using Orvane::TimeManager;

// A pad of `type` with its trigger zone and ring, standing at `at`.
json PadObject(const std::string& type, Vector3 at, json extra = json::object()) {
    // References start with @ and name a child by its path, with the component after a colon. Keys
    // in extra are merged over these and win where both exist.
    json pad = {{"type", type}, {"progressCanvas", "@Progress"}, {"fillImage", "@Progress/Ring:Image"}};
    pad.update(extra);
    return {
        {"name", type},
        {"transform", {{"position", {at.x, at.y, at.z}}}},
        {"components",
         json::array(
             {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {2, 1, 2}}, {"center", {0, 0.5, 0}}},
              pad})},
        {"children",
         json::array({{{"name", "Progress"},
                       {"components", json::array({{{"type", "RectTransform"}},
                                                   {{"type", "Canvas"}, {"renderMode", "WorldSpace"}}})},
                       {"children", json::array({{{"name", "Ring"},
                                                  {"components", json::array({{{"type", "RectTransform"}},
                                                                              {{"type", "Image"}}})}}})}}})}};
}

class OfferPadsTest : public BuildingsTest {
protected:
    void RegisterTypes() override {
        BuildingsTest::RegisterTypes();
        Orvane::RegisterPersistenceTypes();
        Orvane::RegisterRewardsTypes();
    }
    // Called by each test instead of SetUp, because the tests need different level counters. The
    // level is handed to the game manager by hand, as it comes from a fixture and not from a level
    // load.
    void Load(int levelCounter) {
        Build({{"name", "TimeManager"}, {"components", json::array({{{"type", "TimeManager"}}})}});
        game = MakeGameManager(/*running=*/true, levelCounter);
        level = LoadFixture("level");
        game->currentLevel = level->GetComponent<Level>();
        MakePlayer();
        Frames();
    }
    template <typename T>
    T* MakePad(Vector3 at, json extra = json::object()) {
        // The component's JSON name is looked up by C++ type, so T must be among the types
        // registered above.
        GameObject* g = Build(PadObject(engine::TypeRegistry::Find(typeid(T))->name, at, extra));
        return g->GetComponent<T>();
    }
    void StepOn(const OfferPad& pad) {
        AvatarTransform()->SetPosition(pad.transform()->position());
        // Two frames let the trigger zone notice the new position. They already count towards
        // filling the ring, so waits after StepOn start slightly late.
        Frames(2);
    }
    void StepOff() {
        // Far from the spots used for pads in these tests, so stepping off one cannot mean
        // stepping onto another.
        AvatarTransform()->SetPosition(Vector3(0, 0, -30));
        Frames(2);
    }
    // Needs the TimeManager object that Load builds, so call it after Load.
    static Orvane::PersistenceStorage::SavedTimerProperty& GoldenAxeTimer() {
        return *TimeManager::Instance()->Timed_Prop_GoldenAxe;
    }

    GMgr* game = nullptr;
    GameObject* level = nullptr;
};

TEST_F(OfferPadsTest, OnADesktopEachPadPaysItsRewardWhenTheRingIsFull) {
    // The extra-worker pad: the manager sees the count from before the reward.
    Load(2);
    Storage::ExtraLumbermans.SetValue(2);
    // Stays -1 if the event is not raised at all, which tells that apart from a handler that ran
    // and saw a count.
    int seen = -1;
    Orvane::LevelEvents::OnExtraLumbermanAdded.Add(
        &seen, std::function<void()>([&seen] { seen = Storage::ExtraLumbermans.Value(); }));
    auto* worker = MakePad<ExtraLumbermanAdTrigger>(Vector3(0, 0, 0));
    StepOn(*worker);
    // The ring takes about 1.5 s. At 1.4 s plus the two frames of StepOn it is still short; 0.15 s
    // more completes it.
    Seconds(1.4);
    EXPECT_EQ(Storage::ExtraLumbermans.Value(), 2) << "the ring is not full yet";
    Seconds(0.15);
    EXPECT_EQ(CountRequests("rewarded video 3"), 1u);
    // The handler read 2 while the stored count ends at 3, so the event goes out before the count
    // is raised. Turning the two round would change what the manager sees.
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(Storage::ExtraLumbermans.Value(), 3);
    EXPECT_EQ(CountRequests("sound TREASURE_CHEST_AD 1 1"), 1u);
    EXPECT_TRUE(worker->gameObject()->activeSelf()) << "the manager, not the pad, hides it";
    // The handler writes to a local variable of this test, so it has to be removed before that
    // variable goes out of scope.
    Orvane::LevelEvents::OnExtraLumbermanAdded.Remove(&seen);
    StepOff();

    // The extra-tree pad: one more golden tree, the pad goes and the check comes back 35 s later.
    auto* tree = MakePad<ExtraTreeTrigger>(Vector3(6, 0, 0));
    // This pad was built by the test, so the level's reference has to be pointed at it by hand.
    game->currentLevel->extraTreeTrigger = tree->gameObject();
    Storage::ExtraTrees.SetValue(1);
    requests.clear();
    StepOn(*tree);
    Seconds(1.55);
    EXPECT_EQ(CountRequests("rewarded video 1"), 1u);
    EXPECT_EQ(Storage::ExtraTrees.Value(), 2);
    EXPECT_FALSE(tree->gameObject()->activeSelf());
    // The 35 s run from the reward, which came a few frames ago; the tolerance of 0.1 s covers
    // that gap.
    EXPECT_NEAR(game->nextExtraTreeCheckSpawn, Time::time() + 35, 0.1);
    EXPECT_EQ(CountRequests("sound TREASURE_CHEST_POP 1 1"), 0u);
    // The pop sound is delayed: there was none right after the reward, and one is counted a
    // quarter of a second later.
    Seconds(0.25);
    EXPECT_EQ(CountRequests("sound TREASURE_CHEST_POP 1 1"), 1u);
}

TEST_F(OfferPadsTest, SteppingOffEarlyOrAPhoneWithoutAVideoPaysNothing) {
    Load(2);
    auto* pad = MakePad<ExtraLumbermanAdTrigger>(Vector3(0, 0, 0));
    StepOn(*pad);
    Seconds(1.4);
    StepOff();
    // Together with the 1.4 s on the pad this is 2.4 s, so a ring that went on filling without the
    // player would have paid.
    Seconds(1.0);
    EXPECT_EQ(CountRequests("rewarded video 3"), 0u);
    EXPECT_EQ(Storage::ExtraLumbermans.Value(), 0);
    // On again: a fresh ring from an empty fill.
    StepOn(*pad);
    // A ring kept from the first visit would stand near 1.4 / 1.5, or 0.93. Two frames on the pad
    // leave it below 0.05.
    EXPECT_LT(pad->fillImage->fillAmount, 0.05f);
    Seconds(1.55);
    EXPECT_EQ(Storage::ExtraLumbermans.Value(), 1);
    StepOff();

    // Switched after stepping off, so the next entry is a new attempt made wholly as a phone.
    Application::platform = "Android";
    requests.clear();
    StepOn(*pad);
    Seconds(2.0);
    // The whole list is compared: one toast in two seconds, and no video request or reward sound
    // beside it.
    EXPECT_EQ(requests, std::vector<std::string>{"toast Ad is loading. Please try again 0.5 0.5"});
    EXPECT_EQ(Storage::ExtraLumbermans.Value(), 1);
}

TEST_F(OfferPadsTest, TheGoldenAxePickupLandsBeforeItCanBeTakenAndStartsTheGoldenAxe) {
    // One level below 8 and one above, so both wrappers and both ground heights are covered.
    for (int L : {3, 9}) {
        Load(L);
        requests.clear();
        GameObject* g =
            Engine::Instantiate(*Resources::LoadTemplate("templates/GoldenAxeTrigger"), level->transform());
        auto* pickup = g->GetComponent<GoldenAxeTrigger>();
        // Set by hand because the pickup is created here directly; otherwise the check that the
        // reward clears the flag would prove nothing.
        game->IsGoldenAxeSpawned = true;
        // The second point gives the landing place in x and z. Its height of 7 is not used, as the
        // landing check shows.
        pickup->Initialize(Vector3(1, 3, 1), Vector3(4, 7, -2));
        EXPECT_TRUE(pickup->wrapperForest->activeSelf() == (L < 8));
        EXPECT_TRUE(pickup->wrapperMine->activeSelf() == (L >= 8));
        EXPECT_FALSE(pickup->playerTrigger->enabled());
        Seconds(0.5);
        EXPECT_FALSE(pickup->playerTrigger->enabled());
        // Puts the avatar where the pickup is in mid-flight. Its trigger is still off, so this
        // must not begin an offer even though the flight ends a moment later.
        StepOn(*pickup);
        Seconds(1.0);
        EXPECT_EQ(CountRequests("rewarded video 2"), 0u) << "entered while flying: nothing";
        const Vector3 landed = pickup->transform()->position();
        EXPECT_NEAR(landed.x, 4.0f, 1e-3f);
        EXPECT_NEAR(landed.z, -2.0f, 1e-3f);
        EXPECT_NEAR(landed.y, L < 8 ? -1.6f : -2.7f, 1e-3f) << "the ground, not the target's height";
        EXPECT_TRUE(pickup->playerTrigger->enabled());
        // Leaves first, so that the next step on is a new entry with the trigger switched on.
        StepOff();
        // A Ref reads as null once its object is destroyed, whereas the raw pointer g would dangle
        // after the reward.
        Ref<GameObject> alive(g);
        StepOn(*pickup);
        Seconds(1.55);
        EXPECT_EQ(CountRequests("rewarded video 2"), 1u);
        EXPECT_TRUE(GoldenAxeTimer().IsEnabled());
        EXPECT_FALSE(game->IsGoldenAxeSpawned);
        // The pickup is removed after its reward; one more frame lets that finish before the
        // reference is read.
        Frames(1);
        EXPECT_FALSE(alive.Get());
        // The next pass calls Load again, which needs a world without this pass's managers, level
        // and player.
        ClearWorld();
    }
}

TEST_F(OfferPadsTest, TheBadgeShowsWhileTheGoldenAxeRunsAndCountsItDown) {
    Load(3);
    GameObject* hud = Build(
        {{"name", "Badge"},
         {"components",
          json::array(
              {{{"type", "GoldenAxeButton"}, {"activeWrapper", "@On"}, {"timeText", "@On/Time:Text"}}})},
         {"children",
          json::array(
              {{{"name", "On"},
                {"active", false},
                {"children", json::array({{{"name", "Time"},
                                           {"components", json::array({{{"type", "RectTransform"}},
                                                                       {{"type", "Text"}}})}}})}}})}});
    auto* badge = hud->GetComponent<GoldenAxeButton>();
    Frames(2);
    EXPECT_FALSE(badge->activeWrapper->activeSelf());
    // Started directly, without a pickup: the badge follows the saved timer, whatever set it
    // going.
    GoldenAxeTimer().Start(Orvane::PersistenceStorage::TimeData(0, 0, 60));
    Seconds(2.1);
    EXPECT_TRUE(badge->activeWrapper->activeSelf());
    const std::string shown = badge->timeText->text;
    // The saved timer ticks once a second from its start; two seconds in, under a minute is left.
    EXPECT_GE(shown, "00:00:55");
    EXPECT_LE(shown, "00:00:59");
}

} // namespace
} // namespace buildingstest
