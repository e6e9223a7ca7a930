// The tween pool in the engine's frame: game and unscaled time, destruction, engine reset.
#include "TweenTestSupport.h"

namespace tween_test {
namespace {

class TweenSystemTest : public TweenTest {
protected:
    // The base set-up resets the engine and the pool first; the tween system is registered on that
    // clean engine, so from here on Engine::Tick steps the tweens and no test calls Tweens::Step
    // itself.
    void SetUp() override {
        TweenTest::SetUp();
        RegisterTweenSystem();
        RegisterTweenSystem(); // a second call adds nothing
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Engine::Tick(1.0 / 60.0);
    }
};

TEST_F(TweenSystemTest, FramesAdvanceTweensByGameTime) {
    Transform* t = Make("A");
    DO::LocalMoveX(t, 1, 1).SetEase(Ease::Linear);
    Frames(30);
    EXPECT_NEAR(t->localPosition().x, 0.5f, 1e-4f);
    Time::SetTimeScale(2);
    // 15 frames are 0.25 s of real time, doubled to 0.5 s of game time, which is the missing half
    // of the move.
    Frames(15);
    EXPECT_NEAR(t->localPosition().x, 1.0f, 1e-4f);
}

TEST_F(TweenSystemTest, TimeScaleZeroHaltsGameTimeButNotRealTime) {
    Transform* scaled = Make("Scaled");
    Transform* unscaled = Make("Unscaled");
    bool realCall = false, gameCall = false;
    DO::LocalMoveX(scaled, 1, 1).SetEase(Ease::Linear);
    DO::LocalMoveX(unscaled, 1, 1).SetEase(Ease::Linear).SetUpdate(true);
    DO::DelayedCall(1.0f, [&] { realCall = true; });
    DO::DelayedCall(
        1.0f, [&] { gameCall = true; }, false);
    Time::SetTimeScale(0); // a rewarded video holds game time
    // 90 frames are 1.5 s of unscaled time, enough to end both one-second real-time tweens, while
    // game time gains nothing.
    Frames(90);
    EXPECT_EQ(scaled->localPosition().x, 0);
    EXPECT_EQ(unscaled->localPosition().x, 1);
    EXPECT_TRUE(realCall);
    EXPECT_FALSE(gameCall);
    Time::SetTimeScale(1);
    // One frame more than a second, so that rounding in the summed 1/60 steps cannot leave the
    // tweens just short of their end.
    Frames(61);
    EXPECT_TRUE(gameCall);
    EXPECT_EQ(scaled->localPosition().x, 1);
}

TEST_F(TweenSystemTest, DestroyedObjectsTweensDieAtTheNextFrameQuietly) {
    GameObject* parent = GameObject::Create("Dialog");
    GameObject* child = GameObject::Create("Glow");
    child->transform()->SetParent(parent->transform(), false);
    int calls = 0;
    Tween endless =
        DO::Scale(child->transform(), 0.7f, 2).SetLoops(-1, LoopType::Yoyo).OnKill([&] { ++calls; });
    Frames(10);
    LogCapture capture;
    Engine::Destroy(parent); // the child goes with it at the end of this frame
    Frames(1);
    EXPECT_TRUE(endless.IsActive()); // tweens step before the frame's destructions
    Frames(1);
    EXPECT_FALSE(endless.IsActive());
    // OnKill stays silent when the target is gone, unlike after a call to Kill.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(capture.lines.empty());
}

TEST_F(TweenSystemTest, EngineResetDropsEveryTween) {
    Transform* t = Make("A");
    DO::LocalMoveX(t, 1, 1);
    DO::Sequence().AppendInterval(1);
    EXPECT_EQ(Tweens::ActiveCount(), 2);
    // Only the engine is reset here; the registered tween system has to empty the pool along with
    // it.
    Engine::Reset();
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

} // namespace
} // namespace tween_test
