/*
 * Checks a countdown timer whose running flag and finish moment live in the preference store, so
 * that it survives a relaunch. Two clocks are at work: the wall clock sets the finish moment and
 * what is left when a timer is built or extended, while game time drives the display, which loses
 * one second per tick. Tests set up the store or call Start, move the clocks by hand, and compare
 * a log of the timer's events with the expected list. The order of events counts: on the last tick
 * the stop is reported before the display change.
 */
#include "framework/persistence/SavedTimerProperty.h"

#include "tests/framework/persistence/TimerTestSupport.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <climits>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace Orvane::PersistenceStorage {
namespace {

using testing::kFrameSeconds;
using testing::Seconds;
using testing::TimerLog;

// The keys are spelled out, not built from the name, so a change of key format fails here. Such a
// change would leave timers already saved under the old keys unread.
constexpr const char* kName = "Timed_Prop_GoldenAxe";
constexpr const char* kFinishKey = "SavedTimerProperty_FinishTime_Timed_Prop_GoldenAxe";
constexpr const char* kEnabledKey = "SavedTimerProperty_Enabled_Timed_Prop_GoldenAxe";

// Adds helpers to move frames on, to leave a running timer in the store and to write out an
// expected countdown.
class SavedTimerPropertyTest : public testing::TimerTest {
protected:
    // Frames of kFrameSeconds, each ticking the timer as the time manager does.
    static void Run(SavedTimerProperty& timer, int frames) {
        // Game time moves first, since Update compares it with the moment the next tick is due.
        for (int i = 0; i < frames; ++i) {
            engine::Engine::Tick(kFrameSeconds);
            timer.Update();
        }
    }
    // What a previous run of the app left in the store: the flag on and a finish moment.
    static void StoreRunning(DateTime finish) {
        // Must run before the timer is constructed by a test that wants it to resume from this
        // state.
        BoolProperty(kEnabledKey, false).SetValue(true);
        DateTimeProperty(kFinishKey, DateTime()).SetValue(finish);
    }
    // Lists the log lines from one second value down to another, both included. The values must be
    // under 60, because the minutes are fixed at 00.
    static std::vector<std::string> Countdown(int from, int to) {
        std::vector<std::string> out;
        for (int s = from; s >= to; --s) {
            // "visual:00:00:59" is 15 characters, which with the closing null fills the buffer
            // exactly.
            char text[16];
            std::snprintf(text, sizeof text, "visual:00:00:%02d", s);
            out.emplace_back(text);
        }
        return out;
    }
};

TEST_F(SavedTimerPropertyTest, KeysFollowTheNameAndAFreshStoreReadsStopped) {
    SavedTimerProperty timer(kName);

    EXPECT_EQ(timer.propertyName, kName);
    EXPECT_EQ(timer.PROPERTY_FINISH_TIME, kFinishKey);
    EXPECT_EQ(timer.PROPERTY_ENABLED, kEnabledKey);
    EXPECT_FALSE(timer.IsEnabled());
    EXPECT_EQ(timer.GetFinishDate(), DateTime());
    EXPECT_FALSE(timer.TimerString().has_value());
    EXPECT_EQ(timer.nextVisualUpdate, 0.0f);
    // Making a timer only reads: nothing is written until it starts.
    EXPECT_TRUE(store.Dump().empty());

    // Frames alone do not start a stopped timer or give it a text.
    Run(timer, 20);
    EXPECT_FALSE(timer.TimerString().has_value());
}

// A stopped timer takes the duration as given and leaves the caller's copy alone. Start reports
// the state but no display change, so there is no text until the first tick.
TEST_F(SavedTimerPropertyTest, StartOnAStoppedTimerFinishesSixtySecondsFromNowAndReportsAtOnce) {
    SavedTimerProperty timer(kName);
    TimerLog log(timer);
    TimeData duration(0, 0, 60);

    timer.Start(duration);

    EXPECT_EQ(log.entries, std::vector<std::string>{"state:on"});
    EXPECT_EQ(duration.ToString(), "TimeData: 0:0:60");
    EXPECT_EQ(timer.GetFinishDate(), now + Seconds(60));
    EXPECT_EQ(timer.GetFinishDate().Kind(), DateTimeKind::Local);
    EXPECT_EQ(store.GetInt(kEnabledKey, -1), 1);
    EXPECT_EQ(timer.visualTimer, Seconds(60));
    EXPECT_EQ(timer.GetFinishTime(), Seconds(60));
    EXPECT_FALSE(timer.TimerString().has_value());
}

TEST_F(SavedTimerPropertyTest, CountsDownOncePerSecondOfGameTimeAndFinishesOnTheTickThatReachesZero) {
    SavedTimerProperty timer(kName);
    TimerLog log(timer);
    std::vector<float> tickTimes;
    timer.OnVisualTimeChange.Add(&tickTimes, [&] { tickTimes.push_back(engine::Time::time()); });
    std::optional<std::string> textWhenStopped;
    // Reads the text from inside the stop event, which shows whether the display was brought to
    // zero before or after the listeners were told.
    timer.OnStateChanged.Add(&textWhenStopped, [&] {
        if (!timer.IsEnabled()) textWhenStopped = timer.TimerString();
    });

    timer.Start(TimeData(0, 0, 60));
    // A tick falls on every fifth frame, as game time must pass the due moment and not just reach
    // it. The 60th tick comes at frame 1 + 59 * 5 = 296, so 400 frames leave room to show that
    // nothing follows.
    Run(timer, 400);

    std::vector<std::string> expected{"state:on"};
    for (const std::string& step : Countdown(59, 1))
        expected.push_back(step);
    expected.push_back("state:off");
    expected.push_back("visual:00:00:00");
    EXPECT_EQ(log.entries, expected);
    EXPECT_EQ(textWhenStopped, "00:00:00") << "the display reads zero by the time the stop is reported";

    // 59 steps from 00:00:59 to 00:00:01, plus the final 00:00:00.
    ASSERT_EQ(tickTimes.size(), 60u);
    for (size_t i = 1; i < tickTimes.size(); ++i)
        EXPECT_GE(tickTimes[i] - tickTimes[i - 1], 1.0f) << "tick " << i;

    EXPECT_FALSE(timer.IsEnabled());
    EXPECT_EQ(store.GetInt(kEnabledKey, -1), 0);
    EXPECT_EQ(timer.TimerString(), "00:00:00");
    // The wall clock has not moved in this test, so the stored moment still lies ahead; it was the
    // game-time count that ended the timer.
    EXPECT_EQ(timer.GetFinishDate(), now + Seconds(60)) << "a finished timer keeps its finish moment";
}

// What is left is split into hours, minutes and whole seconds, each added to the matching field
// without carrying over. With 1:02:05.7 left, {0, 0, 60} becomes {1, 2, 65}, or 3785 s from now.
// Days are dropped, so 26 hours left count as 2, and a finish moment in the past gives negative
// parts that shorten the new run.
TEST_F(SavedTimerPropertyTest, StartOnARunningTimerCarriesOverOnlyTheHoursMinutesAndSecondsLeft) {
    struct Case {
        const char* what;
        TimeSpan remaining;
        TimeData added;
        TimeData expected;
    };
    const Case cases[] = {
        {"30.4 s left: the fraction is dropped", Seconds(30.4), {0, 0, 60}, {0, 0, 90}},
        {"finished 5 s ago: shortened by 5 s", Seconds(-5), {0, 0, 60}, {0, 0, 55}},
        {"1 day 2 hours left: the day is dropped", Seconds(26 * 3600), {0, 0, 60}, {2, 0, 60}},
        {"fields add up past their ranges", Seconds(3600 + 2 * 60 + 5.7), {0, 0, 60}, {1, 2, 65}},
        {"finished 1:30:05 ago", Seconds(-(3600 + 30 * 60 + 5)), {0, 0, 60}, {-1, -30, 55}},
        {"finished 3 days 4 hours ago", Seconds(-(76 * 3600)), {0, 0, 60}, {-4, 0, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.DeleteAll();
        // The state is stored before the timer is made, so the timer starts out running.
        StoreRunning(now + c.remaining);
        SavedTimerProperty timer(kName);
        TimerLog log(timer);
        TimeData duration = c.added;

        timer.Start(duration);

        EXPECT_EQ(duration.ToString(), c.expected.ToString()) << "the caller's duration is extended";
        const TimeSpan length =
            Seconds(c.expected.hours * 3600.0 + c.expected.minutes * 60.0 + c.expected.seconds);
        EXPECT_EQ(timer.GetFinishDate(), now + length);
        EXPECT_EQ(timer.visualTimer, length);
        // Holds even for the rows whose total is negative: a finish moment in the past ends the
        // timer at a tick, not in Start.
        EXPECT_TRUE(timer.IsEnabled());
        // Extending a timer that is already running reports the state again, once.
        EXPECT_EQ(log.entries, std::vector<std::string>{"state:on"});
    }
}

// 60 - 29.6 leaves 30.4 s, cut to 30, so the new length is 90 s from the present moment. No frame
// has run and the display still holds 60 s; taking the rest from there would give 120.
TEST_F(SavedTimerPropertyTest, ExtendingAStartedTimerUsesTheWallClockLeft) {
    SavedTimerProperty timer(kName);
    timer.Start(TimeData(0, 0, 60));
    AdvanceClock(Seconds(29.6));
    TimeData more(0, 0, 60);

    timer.Start(more);

    EXPECT_EQ(more.ToString(), "TimeData: 0:0:90");
    EXPECT_EQ(timer.GetFinishDate(), now + Seconds(90));
}

// Hours are the whole count and are not split into days, so they grow past two digits. Fractions
// are cut, which lets the text read zero while half a second, or a single tick, is still left.
TEST_F(SavedTimerPropertyTest, DisplayShowsWholeHoursThenMinutesAndSecondsLeftAfterTheTick) {
    struct Case {
        TimeSpan leftAfterTick;
        const char* text;
    };
    const Case cases[] = {
        {Seconds(3600 + 2 * 60 + 5.7), "01:02:05"},
        {Seconds(59), "00:00:59"},
        {Seconds(10 * 60), "00:10:00"},
        {Seconds(99 * 3600 + 59 * 60 + 59), "99:59:59"},
        {Seconds(100 * 3600), "100:00:00"},
        {Seconds(123 * 3600 + 4 * 60 + 5), "123:04:05"},
        {Seconds(0.5), "00:00:00"},
        {TimeSpan(1), "00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        store.DeleteAll();
        // One second more than wanted, because the first tick takes that second off before the
        // text is made.
        StoreRunning(now + c.leftAfterTick + Seconds(1));
        SavedTimerProperty timer(kName);

        Run(timer, 1);

        EXPECT_EQ(timer.TimerString(), c.text);
        EXPECT_TRUE(timer.IsEnabled()) << "anything left keeps the timer running";
    }
}

// The first tick leaves 0.5 s, shown as zeroes with the timer still on. The second leaves -0.5 s,
// which ends the timer, and the display is held at zero instead of going negative.
TEST_F(SavedTimerPropertyTest, LessThanASecondLeftShowsZeroesWhileRunningAndTheNextTickFinishes) {
    StoreRunning(now + Seconds(1.5));
    SavedTimerProperty timer(kName);
    TimerLog log(timer);

    Run(timer, 1);
    EXPECT_EQ(log.entries, std::vector<std::string>{"visual:00:00:00"});
    EXPECT_TRUE(timer.IsEnabled());

    Run(timer, 10);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"visual:00:00:00", "state:off", "visual:00:00:00"}));
    EXPECT_FALSE(timer.IsEnabled());
}

// Nine frames hold two ticks, at frames 1 and 6, so the display falls from 10 to 8 while the wall
// clock moves nine hours.
TEST_F(SavedTimerPropertyTest, TheDisplayCountsGameTimeNotTheWallClock) {
    SavedTimerProperty timer(kName);
    TimerLog log(timer);
    timer.Start(TimeData(0, 0, 10));

    // The wall clock races an hour ahead per frame; the display still steps once a second.
    for (int i = 0; i < 9; ++i) {
        AdvanceClock(Seconds(3600));
        Run(timer, 1);
    }

    EXPECT_EQ(timer.TimerString(), "00:00:08");
    EXPECT_TRUE(timer.IsEnabled());
    EXPECT_LT(timer.GetFinishTime(), TimeSpan()) << "the stored finish moment has long passed";
}

// A finish moment that cannot be read counts as the zero date, which lies far in the past. The
// timer therefore stops at its first tick and does not stay on for good.
TEST_F(SavedTimerPropertyTest, ARunningTimerWithAnUnusableFinishMomentFinishesAtItsFirstTick) {
    struct Case {
        const char* what;
        const char* stored; // null: no finish moment stored
    };
    // The last row is 2^63 - 1: read as a binary date it has the UTC bit set and a tick count far
    // past the calendar's end, so it is rejected.
    const Case cases[] = {
        {"absent", nullptr},
        {"empty", ""},
        {"not a number", "abc"},
        {"the zero date", "0"},
        {"out of range", "9223372036854775807"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.DeleteAll();
        BoolProperty(kEnabledKey, false).SetValue(true);
        if (c.stored) store.SetString(kFinishKey, c.stored);
        SavedTimerProperty timer(kName);
        TimerLog log(timer);
        EXPECT_EQ(timer.GetFinishDate(), DateTime());

        Run(timer, 1);

        EXPECT_EQ(log.entries, (std::vector<std::string>{"state:off", "visual:00:00:00"}));
        EXPECT_FALSE(timer.IsEnabled());
    }
}

// INT_MAX hours are about 7.7e19 ticks, more than 64 bits hold, so the length has to be limited
// before it is added to the date.
TEST_F(SavedTimerPropertyTest, DurationsBeyondTheCalendarEndAtItsEdgeWithoutOverflow) {
    SavedTimerProperty timer(kName);
    TimeData endless(INT_MAX, INT_MAX, INT_MAX);

    timer.Start(endless);
    EXPECT_EQ(timer.GetFinishDate().Ticks(), DateTime::MaxTicks);
    Run(timer, 1);
    EXPECT_TRUE(timer.IsEnabled());
    // The display counts down the time to the limited finish moment, not the length asked for; the
    // one second is the tick just run.
    const TimeSpan left = DateTime(DateTime::MaxTicks, DateTimeKind::Local) - now - Seconds(1);
    // The hours here have more than two digits, so the text is cut at its first colon.
    EXPECT_EQ(timer.TimerString()->substr(0, timer.TimerString()->find(':')),
              std::to_string(left.WholeHours()));

    // Extending it again holds the fields at int's end rather than wrapping them negative.
    TimeData again(INT_MAX, 0, 0);
    timer.Start(again);
    EXPECT_EQ(again.hours, INT_MAX);
    EXPECT_EQ(timer.GetFinishDate().Ticks(), DateTime::MaxTicks);

    // Far into the past: the finish moment is year 1 and the first tick ends it.
    SavedTimerProperty other("Other");
    other.Start(TimeData(INT_MIN, 0, 0));
    EXPECT_EQ(other.GetFinishDate().Ticks(), DateTime::MinTicks);
    // Start accepts the negative length and turns the timer on; it is this tick that ends it.
    Run(other, 1);
    EXPECT_FALSE(other.IsEnabled());
}

// Start does not reset the moment the next tick is due, so restarting cannot make ticks come
// faster than one a second.
TEST_F(SavedTimerPropertyTest, AStartWithinASecondOfTheLastTickWaitsForThatSecondToRunOut) {
    SavedTimerProperty timer(kName);
    timer.Start(TimeData(0, 0, 2));
    Run(timer, 6); // ticks at 0.25 s and 1.5 s; the second one finishes it
    ASSERT_FALSE(timer.IsEnabled());
    // The last tick at 1.5 s plus one second.
    ASSERT_EQ(timer.nextVisualUpdate, 2.5f);

    TimerLog log(timer);
    timer.Start(TimeData(0, 0, 60));
    Run(timer, 4); // 1.75 s to 2.5 s: the last tick's second has not run out
    EXPECT_EQ(log.entries, std::vector<std::string>{"state:on"});
    Run(timer, 1); // 2.75 s
    EXPECT_EQ(log.entries, (std::vector<std::string>{"state:on", "visual:00:00:59"}));
}

// Finish clears the flag and reports the stop, but touches neither the text nor the stored finish
// moment. Five frames hold one tick, hence 59.
TEST_F(SavedTimerPropertyTest, FinishStopsARunningTimerAndItsTicks) {
    SavedTimerProperty timer(kName);
    timer.Start(TimeData(0, 1, 0));
    Run(timer, 5);
    TimerLog log(timer);

    timer.Finish();
    Run(timer, 20);

    EXPECT_EQ(log.entries, std::vector<std::string>{"state:off"});
    EXPECT_FALSE(timer.IsEnabled());
    EXPECT_EQ(timer.TimerString(), "00:00:59") << "the display keeps its last step";
    EXPECT_EQ(timer.GetFinishDate(), now + Seconds(60));
}

// The events are raised with nobody listening, and the countdown must not depend on it. The
// remaining two ticks fall within the 20 frames.
TEST_F(SavedTimerPropertyTest, WithoutSubscribersTheTimerRunsTheSame) {
    SavedTimerProperty timer(kName);
    ASSERT_EQ(timer.OnStateChanged.Count(), 0u);
    ASSERT_EQ(timer.OnVisualTimeChange.Count(), 0u);

    timer.Start(TimeData(0, 0, 3));
    EXPECT_TRUE(timer.IsEnabled());
    Run(timer, 1);
    EXPECT_EQ(timer.TimerString(), "00:00:02");
    Run(timer, 20);

    EXPECT_FALSE(timer.IsEnabled());
    EXPECT_EQ(timer.TimerString(), "00:00:00");
    EXPECT_EQ(store.GetInt(kEnabledKey, -1), 0);
}

} // namespace
} // namespace Orvane::PersistenceStorage
