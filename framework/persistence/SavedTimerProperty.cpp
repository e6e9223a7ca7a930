#include "framework/persistence/SavedTimerProperty.h"

#include "framework/persistence/TimeManager.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <limits>

namespace Orvane::PersistenceStorage {
namespace {

// a + b held at int's ends, so extending a timer of absurd length cannot overflow.
int SaturatingAdd(int a, int b) {
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    return static_cast<int>(
        std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The length of a TimeData; beyond the calendar's whole range it is held there, which is as
// good as endless and keeps the tick count inside 64 bits.
TimeSpan SpanOf(const TimeData& timeData) {
    const std::int64_t seconds = static_cast<std::int64_t>(timeData.hours) * 3600 +
                                 static_cast<std::int64_t>(timeData.minutes) * 60 + timeData.seconds;
    constexpr std::int64_t kLimit = DateTime::MaxTicks / DateTime::TicksPerSecond + 1;
    return TimeSpan::FromSeconds(std::clamp(seconds, -kLimit, kLimit));
}

} // namespace

SavedTimerProperty::SavedTimerProperty(std::string name)
    : propertyName(std::move(name)), PROPERTY_FINISH_TIME(FinishTimePrefix + propertyName),
      PROPERTY_ENABLED(EnabledPrefix + propertyName), FinishDate(PROPERTY_FINISH_TIME, DateTime()),
      Enabled(PROPERTY_ENABLED, false) {
    EnabledCache = Enabled.Value();
    FinishedCache = !EnabledCache;
    RecalculateVisualTimer();
}

void SavedTimerProperty::Start(TimeData& duration) {
    if (IsEnabled()) {
        // Only the hours, minutes and seconds of what is left carry over (all negative once the
        // finish moment has passed, which shortens the new run).
        const TimeSpan remaining = GetFinishTime();
        duration.hours = SaturatingAdd(duration.hours, remaining.Hours());
        duration.minutes = SaturatingAdd(duration.minutes, remaining.Minutes());
        duration.seconds = SaturatingAdd(duration.seconds, remaining.Seconds());
    }
    Enabled.SetValue(true);
    EnabledCache = true;
    FinishedCache = false;
    SetFinishTime(duration);
    RecalculateVisualTimer();
    OnStateChanged.Raise();
}

void SavedTimerProperty::Finish() {
    Enabled.SetValue(false);
    EnabledCache = false;
    FinishedCache = true;
    OnStateChanged.Raise();
}

bool SavedTimerProperty::IsEnabled() const {
    return Enabled.Value();
}

void SavedTimerProperty::Update() {
    if (!EnabledCache) return;
    const float now = engine::Time::time();
    if (!(now > nextVisualUpdate)) return;
    nextVisualUpdate = now + 1.0f;
    visualTimer = visualTimer - TimeSpan::FromSeconds(1);
    if (visualTimer.TotalSeconds() > 0) {
        char text[48];
        std::snprintf(text, sizeof text, "%02" PRId64 ":%02d:%02d", visualTimer.WholeHours(),
                      visualTimer.Minutes(), visualTimer.Seconds());
        timerString_ = text;
    } else {
        timerString_ = TimeManager::ZEROES_TEXT;
        Finish();
    }
    OnVisualTimeChange.Raise();
}

DateTime SavedTimerProperty::GetFinishDate() const {
    return FinishDate.Value();
}

TimeSpan SavedTimerProperty::GetFinishTime() const {
    return GetFinishDate() - TimeManager::TimeNow();
}

void SavedTimerProperty::SetFinishTime(const TimeData& timeData) {
    FinishDate.SetValue(TimeManager::TimeNow() + SpanOf(timeData));
}

void SavedTimerProperty::RecalculateVisualTimer() {
    visualTimer = GetFinishDate() - TimeManager::TimeNow();
}

} // namespace Orvane::PersistenceStorage
