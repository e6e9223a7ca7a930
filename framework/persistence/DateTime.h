#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace Orvane::PersistenceStorage {

// Which clock a date's ticks are read on.
enum class DateTimeKind : std::uint8_t {
    Unspecified = 0,
    Utc = 1,
    Local = 2,
};

// A calendar date and time of day: ticks of 100 nanoseconds since 00:00:00 on 1 January of year 1
// (proleptic Gregorian calendar), with a kind that says whether the ticks are UTC, local wall-clock
// time or neither. The representable range is year 1 to year 9999; a date outside it (only made
// from raw ticks) is not valid and has no binary form.
//
// Local time is the C library's local zone (TZ), looked up per instant, so daylight saving and
// historical offsets come from the system's zone data. A wall-clock time in the hour that repeats
// when clocks go back is taken as its standard-time occurrence: it keeps its wall-clock reading
// through the binary form, though not always its instant.
class DateTime {
public:
    // 100-nanosecond ticks, the unit of a date.
    using TickDuration = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    // A point on the system clock in ticks; it holds every representable date.
    using SysTicks = std::chrono::time_point<std::chrono::system_clock, TickDuration>;

    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerDay = 86'400 * TicksPerSecond;
    // 00:00:00 on 1 January 0001.
    static constexpr std::int64_t MinTicks = 0;
    // 23:59:59.9999999 on 31 December 9999.
    static constexpr std::int64_t MaxTicks = 3'652'059 * TicksPerDay - 1;
    // 00:00:00 on 1 January 1970, the system clock's epoch.
    static constexpr std::int64_t UnixEpochTicks = 719'162 * TicksPerDay;

    // The zero date: 1 January 0001, kind unspecified; its binary form is 0.
    constexpr DateTime() = default;
    // A date from raw ticks, not checked (see IsValid).
    constexpr DateTime(std::int64_t ticks, DateTimeKind kind) : ticks_(ticks), kind_(kind) {}

    // The date of a calendar day and time of day, or nothing when a field is out of its range.
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour, int minute, int second,
                                             DateTimeKind kind);
    // The device's local clock now.
    static DateTime Now();
    // The UTC clock now.
    static DateTime UtcNow();
    // A UTC date from a point on the system clock (truncated to whole ticks, toward the past).
    static DateTime FromSystemClock(std::chrono::system_clock::time_point time);

    // Decodes the 64-bit binary form: bits 0-61 ticks, bit 62 UTC, bit 63 local (whose ticks are
    // the UTC instant, wrapped by 2^62 when negative). Nothing when the result is out of range.
    static std::optional<DateTime> FromBinary(std::int64_t data);
    // The 64-bit binary form (see FromBinary); nothing for a date that is not valid.
    std::optional<std::int64_t> ToBinary() const;

    // True when the ticks lie in the representable range.
    constexpr bool IsValid() const { return ticks_ >= MinTicks && ticks_ <= MaxTicks; }

    // The tick count, read on the clock of the date's kind.
    constexpr std::int64_t Ticks() const { return ticks_; }
    // Whether the ticks are UTC, local or neither.
    constexpr DateTimeKind Kind() const { return kind_; }

    // Calendar fields of the date as its kind reads it.
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;

    // The date seconds later (earlier when negative), to the nearest tick, kept within the
    // representable range.
    DateTime AddSeconds(double seconds) const;

    // The same instant as a UTC date; an unspecified date counts as local. Kept within range.
    DateTime ToUniversalTime() const;
    // The same instant as a local date; an unspecified date counts as UTC. Kept within range.
    DateTime ToLocalTime() const;
    // The instant on the system clock; an unspecified date counts as local, as in ToUniversalTime.
    SysTicks ToSystemClock() const;

    // The local zone's offset from UTC, in ticks, at a UTC instant; instants outside the
    // representable range take the offset at its nearest end.
    static std::int64_t LocalOffsetAtUtc(std::int64_t utcTicks);
    // The local zone's offset from UTC, in ticks, for a local wall-clock time. A time that occurs
    // twice (clocks going back) or never (clocks going forward) takes the zone's standard offset.
    static std::int64_t LocalOffsetAtLocal(std::int64_t localTicks);

    friend constexpr bool operator==(const DateTime&, const DateTime&) = default;

private:
    std::int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
};

} // namespace Orvane::PersistenceStorage
