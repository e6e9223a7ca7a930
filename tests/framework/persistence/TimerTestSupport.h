// Shared set-up of the saved-timer tests: a fresh engine and scene, an empty preference store in
// memory, a fixed time zone and a wall clock that only moves when a test moves it.
#pragma once

#include "framework/persistence/DateTime.h"
#include "framework/persistence/TimeManager.h"
#include "framework/persistence/TimeSpan.h"
#include "platform/engine/Engine.h"
#include "tests/framework/persistence/PersistenceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::PersistenceStorage::testing {

// Game time per frame: a quarter second is exact in binary, so the tick counts are repeatable.
inline constexpr double kFrameSeconds = 0.25;

// A span of (possibly fractional) seconds, to the nearest tick.
inline TimeSpan Seconds(double seconds) {
    return TimeSpan(std::llround(seconds * static_cast<double>(TimeSpan::TicksPerSecond)));
}

class TimerTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        engine::Engine::Reset();
        engine::Engine::CreateScene("Test");
        TimeManager::SetClockForTests([this] { return now; });
    }
    void TearDown() override {
        TimeManager::SetClockForTests({});
        engine::Engine::Reset();
    }

    // Runs n frames of kFrameSeconds each.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine::Engine::Tick(kFrameSeconds);
    }

    // Moves the wall clock on (back when negative); game time does not move.
    void AdvanceClock(TimeSpan span) { now = now + span; }

    // 10 May 2024, 12:00 local time: a plain day, far from any clock change.
    DateTime now = *DateTime::FromParts(2024, 5, 10, 12, 0, 0, DateTimeKind::Local);

private:
    ScopedTimeZone zone_{"CET-1CEST,M3.5.0,M10.5.0/3"};
};

// Records what a timer's two events report, in order: "state:on" / "state:off" with the stored
// flag at the raise, "visual:<text>" with the display text.
class TimerLog {
public:
    explicit TimerLog(SavedTimerProperty& timer) : timer_(timer) {
        timer.OnStateChanged.Add(this, &TimerLog::OnState);
        timer.OnVisualTimeChange.Add(this, &TimerLog::OnVisual);
    }
    ~TimerLog() {
        timer_.OnStateChanged.Remove(this, &TimerLog::OnState);
        timer_.OnVisualTimeChange.Remove(this, &TimerLog::OnVisual);
    }
    TimerLog(const TimerLog&) = delete;
    TimerLog& operator=(const TimerLog&) = delete;

    std::vector<std::string> entries;

private:
    void OnState() { entries.push_back(timer_.IsEnabled() ? "state:on" : "state:off"); }
    void OnVisual() { entries.push_back("visual:" + timer_.TimerString().value_or("<none>")); }

    SavedTimerProperty& timer_;
};

} // namespace Orvane::PersistenceStorage::testing
