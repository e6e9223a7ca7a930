// The boat-fill pad: the ring fills for 1.5 s while the player stands on it, then the video's
// reward fills the boat and the pad goes; without a video the player gets a toast.
#include "BuildingsTestSupport.h"

#include "gameplay/buildings/ExtraFillBoatTrigger.h"
#include "gameplay/buildings/UnlockableBoat.h"

namespace buildingstest {
namespace {

using Orvane::ExtraFillBoatTrigger;
using Orvane::UnlockableBoat;

// Moves the avatar on and off the boat-fill pad, steps game time, and reads the outcome from the
// ring's scale, the fill image, the boat's collected amounts and the recorded service requests.
// Each case calls Load first, because the pointers are null until it has built the manager, the
// level fixture and the player. Cases about the reward alone call the pad's OnReward directly and
// skip the wait.
class FillPadTest : public BuildingsTest {
protected:
    void Load(int levelCounter = 1) {
        game = MakeGameManager(/*running=*/true, levelCounter);
        root = LoadFixture("level");
        game->currentLevel = root->GetComponent<Level>();
        pad = FindComponent<ExtraFillBoatTrigger>(root, "Shore/FillPad");
        boat = FindComponent<UnlockableBoat>(root, "Shore/Boat");
        MakePlayer();
        Frames();
    }
    void StepOn() {
        // The avatar's capsule starts at its origin, so the origin goes half a unit under the
        // pad's position.
        AvatarTransform()->SetPosition(pad->transform()->position() - Vector3(0, 0.5f, 0));
        Frames(2);
    }
    void StepOff() {
        AvatarTransform()->SetPosition(Vector3(0, 0, -20));
        Frames(2);
    }
    Transform* Ring() { return pad->progressCanvas->transform(); }

    GMgr* game = nullptr;
    GameObject* root = nullptr;
    ExtraFillBoatTrigger* pad = nullptr;
    UnlockableBoat* boat = nullptr;
};

TEST_F(FillPadTest, OnADesktopTheRingFillsAndTheRewardFillsTheBoatAndTheTriggerGoes) {
    Load();
    EXPECT_FLOAT_EQ(Ring()->localScale().x, 0.0f) << "no offer running";
    StepOn();
    // A quarter of a second out of 1.5 s is about 0.17 of the fill; the bounds of 0.1 and 0.3
    // leave room for the frames spent in StepOn.
    Seconds(0.25);
    EXPECT_NEAR(Ring()->localScale().x, 1.0f, 1e-4f);
    EXPECT_GT(pad->fillImage->fillAmount, 0.1f);
    EXPECT_LT(pad->fillImage->fillAmount, 0.3f);
    EXPECT_EQ(boat->requiredResources[0].collectedAmount, 0);
    Seconds(1.3); // 1.55 s on the pad
    EXPECT_EQ(CountRequests("rewarded video 4"), 1u);
    EXPECT_EQ(CountRequests("sound TREASURE_CHEST_AD 1 1"), 1u);
    EXPECT_EQ(boat->requiredResources[0].collectedAmount, 18) << "30 % of 60 wood";
    EXPECT_EQ(boat->requiredResources[1].collectedAmount, 6) << "30 % of 20 bricks";
    EXPECT_EQ(boat->extraFillPS->particleCount(), 60);
    EXPECT_FALSE(pad->gameObject()->activeSelf());
}

TEST_F(FillPadTest, LeavingBeforeTheRingIsFullAsksForNoVideo) {
    Load();
    StepOn();
    // One second fills about two thirds. The second spent off the pad would bring the total past
    // 1.5 s if the fill did not stop on leaving.
    Seconds(1.0);
    StepOff();
    Seconds(1.0);
    EXPECT_EQ(CountRequests("rewarded video 4"), 0u);
    EXPECT_NEAR(Ring()->localScale().x, 0.0f, 1e-4f);
    EXPECT_LT(pad->fillImage->fillAmount, 1.0f);
    EXPECT_TRUE(pad->gameObject()->activeSelf());
}

TEST_F(FillPadTest, OnAPhoneWithoutAVideoThePlayerIsToldWhy) {
    for (bool online : {true, false}) {
        Application::platform = "Android";
        engine::Application::SetReachabilityOverride(online ? 1 : 0);
        Load();
        // Only requests made from here on count, so the comparison below demands exactly one toast
        // in two seconds on the pad, and no video or sound.
        requests.clear();
        LogCapture log;
        StepOn();
        Seconds(2.0);
        EXPECT_EQ(requests,
                  (std::vector<std::string>{online ? "toast Ad is loading. Please try again 0.5 0.5"
                                                   : "toast There is no internet connection! 0.5 0.5"}));
        EXPECT_FLOAT_EQ(Ring()->localScale().x, 0.0f);
        EXPECT_EQ(boat->requiredResources[0].collectedAmount, 0);
        ClearWorld();
    }
}

TEST_F(FillPadTest, ARewardAfterTheGameStoppedOnlyPlaysItsSound) {
    Load();
    game->GameRunning = false;
    pad->OnReward();
    EXPECT_EQ(CountRequests("sound TREASURE_CHEST_AD 1 1"), 1u);
    EXPECT_TRUE(pad->gameObject()->activeSelf());
    EXPECT_EQ(boat->requiredResources[0].collectedAmount, 0);
}

TEST_F(FillPadTest, AFillThatCompletesTheBoatStartsTheEndShow) {
    Load();
    // One wood is missing and the reward brings 18. The counts are written directly, so the
    // bricks' AllCollected flag has to be set by hand too.
    boat->requiredResources[0].collectedAmount = 59;
    boat->requiredResources[1].collectedAmount = 20;
    boat->requiredResources[1].AllCollected = true;
    pad->OnReward();
    EXPECT_TRUE(boat->Unlocked());
    EXPECT_FALSE(game->GameRunning);
    EXPECT_EQ(CountRequests("level_finish"), 1u);
}

} // namespace
} // namespace buildingstest
