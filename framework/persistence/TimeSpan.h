#pragma once

#include "framework/persistence/DateTime.h"

#include <compare>
#include <cstdint>

namespace Orvane::PersistenceStorage {

// A signed length of time in ticks of 100 nanoseconds. Its components (days, hours, minutes,
// seconds) are cut from the tick count toward zero, so a negative span has negative components:
// -1 day 2 hours 3 minutes 4.5 seconds has Days -1, Hours -2, Minutes -3, Seconds -4.
class TimeSpan {
public:
    static constexpr std::int64_t TicksPerSecond = DateTime::TicksPerSecond;
    static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;

    // The empty span.
    constexpr TimeSpan() = default;
    // A span of raw ticks.
    constexpr explicit TimeSpan(std::int64_t ticks) : ticks_(ticks) {}

    // A span of whole seconds.
    static constexpr TimeSpan FromSeconds(std::int64_t seconds) { return TimeSpan(seconds * TicksPerSecond); }

    // The length in ticks.
    constexpr std::int64_t Ticks() const { return ticks_; }

    // Whole days.
    constexpr std::int64_t Days() const { return ticks_ / TicksPerDay; }
    // Hours past the whole days: -23 to 23.
    constexpr int Hours() const { return static_cast<int>(ticks_ / TicksPerHour % 24); }
    // Minutes past the whole hours: -59 to 59.
    constexpr int Minutes() const { return static_cast<int>(ticks_ / TicksPerMinute % 60); }
    // Seconds past the whole minutes: -59 to 59.
    constexpr int Seconds() const { return static_cast<int>(ticks_ / TicksPerSecond % 60); }

    // The whole length in hours, cut toward zero (may exceed 23).
    constexpr std::int64_t WholeHours() const { return ticks_ / TicksPerHour; }
    // The whole length in seconds, fractions included.
    constexpr double TotalSeconds() const {
        return static_cast<double>(ticks_) / static_cast<double>(TicksPerSecond);
    }

    constexpr TimeSpan operator-(TimeSpan other) const { return TimeSpan(ticks_ - other.ticks_); }
    constexpr TimeSpan operator+(TimeSpan other) const { return TimeSpan(ticks_ + other.ticks_); }
    constexpr TimeSpan operator-() const { return TimeSpan(-ticks_); }

    friend constexpr auto operator<=>(const TimeSpan&, const TimeSpan&) = default;

private:
    std::int64_t ticks_ = 0;
};

// The span from b to a on their own clocks (their ticks compared as they are, kinds ignored):
// negative when a lies before b. Every two representable dates are less than 2^62 ticks apart.
constexpr TimeSpan operator-(const DateTime& a, const DateTime& b) {
    return TimeSpan(a.Ticks() - b.Ticks());
}

// The date a span later (earlier when negative), of the same kind, kept within the calendar's
// range (year 1 to 9999) rather than running off either end.
constexpr DateTime operator+(const DateTime& date, TimeSpan span) {
    const std::int64_t room =
        span.Ticks() >= 0 ? DateTime::MaxTicks - date.Ticks() : DateTime::MinTicks - date.Ticks();
    const bool fits = span.Ticks() >= 0 ? span.Ticks() <= room : span.Ticks() >= room;
    return DateTime(fits ? date.Ticks() + span.Ticks() : date.Ticks() + room, date.Kind());
}

} // namespace Orvane::PersistenceStorage
