#pragma once

#include "framework/persistence/DateTime.h"
#include "framework/persistence/Property.h"
#include "framework/persistence/TimeData.h"
#include "framework/persistence/TimeSpan.h"
#include "platform/engine/Event.h"

#include <optional>
#include <string>

namespace Orvane::PersistenceStorage {

// A named countdown that survives a restart of the app. The preference store keeps its finish
// moment (local wall-clock time) and whether it runs; while the app runs, its display counts down
// one step per second of game time and the timer finishes itself when the display reaches zero.
// The wall clock counts only when the remaining time is re-based: when the timer is made and when
// it is started. Main thread only.
class SavedTimerProperty {
public:
    // Key prefixes of the two stored values; the timer's name follows directly.
    static constexpr const char* FinishTimePrefix = "SavedTimerProperty_FinishTime_";
    static constexpr const char* EnabledPrefix = "SavedTimerProperty_Enabled_";

    // Reads the stored running flag and takes the remaining time from the stored finish moment
    // and the wall clock now.
    explicit SavedTimerProperty(std::string propertyName);
    SavedTimerProperty(const SavedTimerProperty&) = delete;
    SavedTimerProperty& operator=(const SavedTimerProperty&) = delete;

    // Starts the countdown for duration, or extends a running one by its remaining hours, minutes
    // and seconds (whole days and fractions of a second of what is left are dropped); the
    // caller's duration then holds the extended length. Raises OnStateChanged.
    void Start(TimeData& duration);
    // Start for a duration nobody reads back.
    void Start(TimeData&& duration) { Start(duration); }
    // Stops the timer (stored) and raises OnStateChanged.
    void Finish();
    // The stored running flag, read from the preference store at each call.
    bool IsEnabled() const;
    // The once-a-second tick of the display; the time manager calls it every frame.
    void Update();

    // The display text ("HH:MM:SS", more digits of hours from 100 on), absent until the first tick.
    const std::optional<std::string>& TimerString() const { return timerString_; }

    // The stored finish moment (the zero date when none or unreadable).
    DateTime GetFinishDate() const;
    // The span from the wall clock now to the stored finish moment; negative once it has passed.
    TimeSpan GetFinishTime() const;
    // Stores the finish moment: the wall clock now plus the hours, minutes and seconds of timeData.
    void SetFinishTime(const TimeData& timeData);
    // visualTimer = the stored finish moment minus the wall clock now.
    void RecalculateVisualTimer();

    // The timer's name.
    const std::string propertyName;
    // Store key of the finish moment.
    const std::string PROPERTY_FINISH_TIME;
    // Store key of the running flag.
    const std::string PROPERTY_ENABLED;
    // The finish moment in local wall-clock time; default the zero date.
    DateTimeProperty FinishDate;
    // Whether the timer runs; default false.
    BoolProperty Enabled;

    // Raised when the timer starts and when it finishes (and once by the time manager's start
    // hook); handlers ask IsEnabled() and read TimerString() themselves.
    engine::Event<> OnStateChanged;
    // The remaining time as the display counts it.
    TimeSpan visualTimer;
    // Raised after every one-second tick, after OnStateChanged when that tick finished the timer.
    engine::Event<> OnVisualTimeChange;
    // Game time, in seconds, after which the next tick may happen.
    float nextVisualUpdate = 0.0f;

private:
    // The running flag as last read or written by this object; the tick looks only at this.
    bool EnabledCache = false;
    // Always the opposite of EnabledCache.
    bool FinishedCache = true;
    // Absent until the first tick.
    std::optional<std::string> timerString_;
};

} // namespace Orvane::PersistenceStorage
