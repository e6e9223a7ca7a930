/*
 * Runs the saved golden axe timer through launches, frames and restarts. Two clocks are in play:
 * Frames moves game time, which drives the ticks and the displayed text, while the test's `now` is
 * the wall clock that the finish time is measured against. The finish time and the enabled flag
 * live in the store, so they outlast Quit and are picked up by the next Launch. A TimerLog has to
 * be attached before the frame whose events matter, and destroyed before its timer, because its
 * destructor unsubscribes.
 */
#include "framework/persistence/TimeManager.h"

#include "tests/framework/persistence/TimerTestSupport.h"

#include "framework/persistence/PersistenceTypes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace Orvane {
namespace {

using PersistenceStorage::BoolProperty;
using PersistenceStorage::DateTime;
using PersistenceStorage::DateTimeKind;
using PersistenceStorage::DateTimeProperty;
using PersistenceStorage::TimeData;
using PersistenceStorage::TimeSpan;
using PersistenceStorage::testing::Seconds;
using PersistenceStorage::testing::TimerLog;

// The keys are a fixed prefix plus the timer's property name; tests use them to plant a saved
// timer before a launch.
constexpr const char* kFinishKey = "SavedTimerProperty_FinishTime_Timed_Prop_GoldenAxe";
constexpr const char* kEnabledKey = "SavedTimerProperty_Enabled_Timed_Prop_GoldenAxe";

class TimeManagerTest : public PersistenceStorage::testing::TimerTest {
protected:
    void SetUp() override {
        TimerTest::SetUp();
        RegisterPersistenceTypes();
    }

    // The game scene's time manager waking, as at a launch.
    static TimeManager* Launch() {
        return engine::GameObject::Create("TimeManager")->AddComponent<TimeManager>();
    }
    // The app closing: every object goes, the store stays.
    static void Quit() {
        // Reset destroys the manager and its timer, so pointers taken before it must not be used
        // again.
        engine::Engine::Reset();
        engine::Engine::CreateScene("Test");
    }
};

TEST_F(TimeManagerTest, WakingMakesTheGoldenAxeTimerAndListsIt) {
    TimeManager* manager = Launch();

    EXPECT_EQ(TimeManager::Instance().Get(), manager);
    ASSERT_NE(manager->Timed_Prop_GoldenAxe, nullptr);
    EXPECT_EQ(manager->Timed_Prop_GoldenAxe->propertyName, "Timed_Prop_GoldenAxe");
    ASSERT_EQ(manager->SavedTimerProperties.size(), 1u);
    EXPECT_EQ(manager->SavedTimerProperties[0], manager->Timed_Prop_GoldenAxe.get());
    EXPECT_EQ(TimeManager::ZEROES_TEXT, "00:00:00");
    EXPECT_EQ(TimeManager::FINISHED_TEXT, "Finished");
}

TEST_F(TimeManagerTest, TimeNowIsTheLocalWallClockUnlessATestSetsOne) {
    EXPECT_EQ(TimeManager::TimeNow(), now);

    // An empty function gives the real clock back. Its reading cannot be known in advance, so it
    // is bracketed between two others.
    TimeManager::SetClockForTests({});
    const DateTime before = DateTime::Now();
    const DateTime reading = TimeManager::TimeNow();
    const DateTime after = DateTime::Now();
    EXPECT_EQ(reading.Kind(), DateTimeKind::Local);
    EXPECT_LE(before.Ticks(), reading.Ticks());
    EXPECT_LE(reading.Ticks(), after.Ticks());
}

TEST_F(TimeManagerTest, StartHookReportsEachTimerOnceBeforeItsFirstTick) {
    TimeManager* manager = Launch();
    // Subscribed in a later creation hook, as the game manager does.
    TimerLog log(*manager->Timed_Prop_GoldenAxe);
    EXPECT_TRUE(log.entries.empty());

    Frames(1);
    EXPECT_EQ(log.entries, std::vector<std::string>{"state:off"});
    Frames(20);
    EXPECT_EQ(log.entries, std::vector<std::string>{"state:off"}) << "a stopped timer never ticks";
}

TEST_F(TimeManagerTest, GoldenAxeTimerCountsDownThroughTheFrames) {
    TimeManager* manager = Launch();
    // This frame uses up the start hook's report, so the log below begins with the Start call.
    Frames(1);
    TimerLog log(*manager->Timed_Prop_GoldenAxe);

    manager->Timed_Prop_GoldenAxe->Start(TimeData(0, 0, 3));
    // 30 frames are 7.5 s of game time, well past the 3 s. A tick takes a whole second off before
    // it reports, so the texts run 2, 1, 0 and 00:00:03 does not appear. At the end the state
    // event comes before the last text.
    Frames(30);

    EXPECT_EQ(log.entries, (std::vector<std::string>{"state:on", "visual:00:00:02", "visual:00:00:01",
                                                     "state:off", "visual:00:00:00"}));
    EXPECT_EQ(store.GetInt(kEnabledKey, -1), 0);
}

TEST_F(TimeManagerTest, ATimerThatExpiredWhileClosedReportsRunningThenFinishesAtTheFirstTick) {
    BoolProperty(kEnabledKey, false).SetValue(true);
    DateTimeProperty(kFinishKey, DateTime()).SetValue(now + Seconds(-600));

    TimeManager* manager = Launch();
    TimerLog log(*manager->Timed_Prop_GoldenAxe);
    Frames(1);

    // The start hook reports the stored flag as it stands, hence on; the finish time, ten minutes
    // past, is acted on only at the first tick.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"state:on", "state:off", "visual:00:00:00"}));
    EXPECT_FALSE(manager->Timed_Prop_GoldenAxe->IsEnabled());
}

TEST_F(TimeManagerTest, StoppedGameTimeHoldsTheDisplayWhileTheWallClockRunsOnUntilTheNextLaunch) {
    TimeManager* manager = Launch();
    Frames(1);
    manager->Timed_Prop_GoldenAxe->Start(TimeData(0, 0, 60));
    Frames(1);
    ASSERT_EQ(manager->Timed_Prop_GoldenAxe->TimerString(), "00:00:59");

    // A video plays: game time stands still for 30 s of wall-clock time.
    engine::Time::SetTimeScale(0.0f);
    {
        // The inner scope ends this log's subscriptions before Quit destroys the timer.
        TimerLog log(*manager->Timed_Prop_GoldenAxe);
        for (int i = 0; i < 120; ++i) {
            AdvanceClock(Seconds(0.25));
            Frames(1);
        }
        EXPECT_TRUE(log.entries.empty());
    }
    EXPECT_EQ(manager->Timed_Prop_GoldenAxe->TimerString(), "00:00:59");
    // Display and finish time part here: the text still says 59 s, while by the wall clock 60 -
    // 120 * 0.25 = 30 s remain.
    EXPECT_EQ(manager->Timed_Prop_GoldenAxe->GetFinishTime(), Seconds(30));

    // After a restart the remaining time comes from the wall clock, which did count.
    Quit();
    manager = Launch();
    EXPECT_EQ(manager->Timed_Prop_GoldenAxe->visualTimer, Seconds(30));
    TimerLog relaunched(*manager->Timed_Prop_GoldenAxe);
    Frames(1);
    EXPECT_EQ(relaunched.entries, (std::vector<std::string>{"state:on", "visual:00:00:29"}));
}

TEST_F(TimeManagerTest, WithoutSubscribersALaunchTicksAndFinishesTheSame) {
    BoolProperty(kEnabledKey, false).SetValue(true);
    DateTimeProperty(kFinishKey, DateTime()).SetValue(now + Seconds(2.5));

    TimeManager* manager = Launch();
    Frames(1);
    // The first tick takes a second off the 2.5 s, and the text drops the fraction of the 1.5 s
    // left. The 20 frames that follow are 5 s, enough to finish.
    EXPECT_EQ(manager->Timed_Prop_GoldenAxe->TimerString(), "00:00:01");
    EXPECT_TRUE(manager->Timed_Prop_GoldenAxe->IsEnabled());
    Frames(20);
    EXPECT_EQ(manager->Timed_Prop_GoldenAxe->TimerString(), "00:00:00");
    EXPECT_FALSE(manager->Timed_Prop_GoldenAxe->IsEnabled());
}

} // namespace
} // namespace Orvane
