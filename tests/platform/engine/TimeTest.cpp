// Game time, unscaled and real time, the frame counter and the fixed steps.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "tests/platform/engine/EngineTestSupport.h"

namespace enginetest {
namespace {

// Feeds the engine chosen frame lengths and checks the clocks that come out. Each Tick advances
// real time, unscaled time, scaled game time and the fixed steps that game time pays for. A Probe
// on one object counts those steps, so the tests can compare whole numbers as well as sums of
// seconds. Tests that call Engine::Reset lose that object and must create a new one before they
// count again.
class TimeTest : public EngineTest {
protected:
    Probe* probe = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        probe = GameObject::Create("Stepper")->AddComponent<Probe>();
    }
};

TEST_F(TimeTest, DeltaTimeIsTheFrameTimeClampedToAThirdOfASecondTimesTheScale) {
    Engine::Tick(0.5);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(Time::time(), 1.0f / 3.0f);
    // The clamp shortens the frame for game and unscaled time only; the real clock takes the full
    // half second.
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartupAsDouble(), 0.5);

    Time::SetTimeScale(2);
    Engine::Tick(0.125);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.25f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.125f);
    EXPECT_FLOAT_EQ(Time::time(), 1.0f / 3.0f + 0.25f);
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartupAsDouble(), 0.625);

    // A clock that steps back gives an empty frame, never time running backwards.
    Engine::Tick(-1.0);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartupAsDouble(), 0.625);
    // The empty frame still counts as a frame.
    EXPECT_EQ(Time::frameCount(), 3);
}

TEST_F(TimeTest, TimeScaleZeroStopsGameTimeAndFixedStepsButNotRealTime) {
    Frames(10);
    const float gameTime = Time::time();
    const float unscaled = Time::unscaledTime();
    const double real = Time::realtimeSinceStartupAsDouble();
    const int steps = probe->fixedUpdates;
    const int frame = Time::frameCount();

    Time::SetTimeScale(0);
    Frames(30);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_EQ(Time::time(), gameTime);
    EXPECT_EQ(probe->fixedUpdates, steps);
    EXPECT_EQ(Time::frameCount(), frame + 30);
    // 10 frames before the stop and 30 during it: Update goes on at scale zero, so code there has
    // to cope with a deltaTime of 0.
    EXPECT_EQ(CountOf("Stepper", "Update"), 40u);
    EXPECT_NEAR(Time::unscaledTime(), unscaled + 0.5f, 1e-4f);
    EXPECT_NEAR(Time::realtimeSinceStartupAsDouble(), real + 0.5, 1e-9);

    Time::SetTimeScale(1);
    Frames(30);
    EXPECT_GT(probe->fixedUpdates, steps);
    // Only the 30 frames after the restart are added. The half second spent at scale zero is not
    // made up later.
    EXPECT_NEAR(Time::time(), gameTime + 0.5f, 1e-4f);
}

TEST_F(TimeTest, FixedStepsCoverTheFramesGameTimeInStepsOfTwentyMilliseconds) {
    struct Case {
        double frameSeconds;
        int frames;
        float timeScale;
        int steps;
    };
    // Steps are frame length x frames x scale / 0.02, rounded down: 0.01 x 9 gives 0.09 s, so 4
    // steps with 0.01 s left over. The cases that divide evenly, such as 7 frames of 0.02 s, would
    // come out one step short if rounding errors were allowed to build up.
    const Case cases[] = {
        {1.0 / 60.0, 60, 1.0f, 50}, {0.02, 7, 1.0f, 7},  {0.1, 10, 1.0f, 50},
        {0.01, 9, 1.0f, 4},         {0.05, 8, 0.5f, 10}, {1.0 / 60.0, 120, 0.25f, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.frameSeconds << " s x " << c.frames << " at scale " << c.timeScale);
        Engine::Reset();
        probe = GameObject::Create("Stepper")->AddComponent<Probe>();
        Time::SetTimeScale(c.timeScale);
        Frames(c.frames, c.frameSeconds);
        EXPECT_EQ(probe->fixedUpdates, c.steps);
        EXPECT_NEAR(Time::fixedTime(), 0.02f * c.steps, 1e-4f);
        // Inside a step, the step's length of game time.
        if (c.steps > 0) {
            EXPECT_FLOAT_EQ(probe->lastFixedDelta, Time::fixedDeltaTime());
        }
    }
}

TEST_F(TimeTest, GameTimeKeepsPaceWithRealTimeOverALongSession) {
    Engine::Reset(); // no behaviours: only the clocks
    const int frames = 4 * 3600 * 60;
    // Near 14400 s neighbouring floats lie about 0.001 s apart, so adding 1/60 to a float clock
    // would lose some 0.000065 s a frame, about 14 s an hour. The sums must be kept more finely
    // than the float values handed out.
    for (int i = 0; i < frames; ++i)
        Engine::Tick(1.0 / 60.0);
    EXPECT_NEAR(Time::realtimeSinceStartupAsDouble(), 4 * 3600.0, 1e-3);
    EXPECT_NEAR(Time::timeAsDouble(), 4 * 3600.0, 0.01);
    EXPECT_NEAR(Time::unscaledTime(), 4 * 3600.0f, 0.01f);
}

TEST_F(TimeTest, LongFrameRunsAtMostTheCappedNumberOfFixedSteps) {
    Engine::Tick(1.0); // clamped to a third of a second: 16 steps' worth
    EXPECT_EQ(probe->fixedUpdates, Time::maximumFixedSteps);
    // Exactly one more step: the steps cut off by the cap are dropped and do not spill into the
    // next frame.
    Frames(1, 0.02);
    EXPECT_EQ(probe->fixedUpdates, Time::maximumFixedSteps + 1);
}

} // namespace
} // namespace enginetest
