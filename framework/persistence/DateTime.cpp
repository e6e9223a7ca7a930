#include "framework/persistence/DateTime.h"

#include <bit>
#include <cmath>
#include <ctime>
#include <limits>

namespace Orvane::PersistenceStorage {
namespace {

using std::int64_t;
using std::uint64_t;

// Bit 62 marks a UTC date, bit 63 a local one; bits 0 to 61 hold the ticks.
constexpr uint64_t kUtcBit = uint64_t{1} << 62;
constexpr uint64_t kLocalBit = uint64_t{1} << 63;
constexpr uint64_t kTicksMask = kUtcBit - 1;
// 2^62: a local date's negative UTC ticks are stored this much higher.
constexpr int64_t kTicksCeiling = int64_t{1} << 62;

constexpr int64_t kTicksPerHour = 3600 * DateTime::TicksPerSecond;
constexpr int64_t kTicksPerMinute = 60 * DateTime::TicksPerSecond;
// Days from 1 January 0001 to 1 January 1970.
constexpr int64_t kUnixEpochDays = DateTime::UnixEpochTicks / DateTime::TicksPerDay;

constexpr int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
constexpr int64_t FloorMod(int64_t a, int64_t b) {
    return a - FloorDiv(a, b) * b;
}

constexpr int64_t ClampTicks(int64_t ticks) {
    return ticks < DateTime::MinTicks ? DateTime::MinTicks
                                      : (ticks > DateTime::MaxTicks ? DateTime::MaxTicks : ticks);
}

struct ZoneOffset {
    int64_t ticks = 0;
    bool daylight = false;
};

// The local zone's offset and daylight-saving flag at a UTC instant, clamped into range.
ZoneOffset OffsetAtUtc(int64_t utcTicks) {
    const std::time_t seconds = static_cast<std::time_t>(
        FloorDiv(ClampTicks(utcTicks) - DateTime::UnixEpochTicks, DateTime::TicksPerSecond));
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return {};
    return {static_cast<int64_t>(local.tm_gmtoff) * DateTime::TicksPerSecond, local.tm_isdst > 0};
}

std::chrono::year_month_day CalendarDay(int64_t ticks) {
    const std::chrono::days days(FloorDiv(ticks, DateTime::TicksPerDay) - kUnixEpochDays);
    return std::chrono::year_month_day(std::chrono::sys_days(days));
}

} // namespace

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            DateTimeKind kind) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(year),
                                           std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    if (!date.ok()) return std::nullopt;
    const int64_t days = std::chrono::sys_days(date).time_since_epoch().count() + kUnixEpochDays;
    return DateTime(
        days * TicksPerDay + hour * kTicksPerHour + minute * kTicksPerMinute + second * TicksPerSecond, kind);
}

DateTime DateTime::Now() {
    return UtcNow().ToLocalTime();
}

DateTime DateTime::UtcNow() {
    return FromSystemClock(std::chrono::system_clock::now());
}

DateTime DateTime::FromSystemClock(std::chrono::system_clock::time_point time) {
    const int64_t ticks = std::chrono::floor<TickDuration>(time.time_since_epoch()).count() + UnixEpochTicks;
    return DateTime(ClampTicks(ticks), DateTimeKind::Utc);
}

std::optional<DateTime> DateTime::FromBinary(int64_t data) {
    const uint64_t bits = std::bit_cast<uint64_t>(data);
    int64_t ticks = static_cast<int64_t>(bits & kTicksMask);
    if ((bits & kLocalBit) != 0) {
        // Stored UTC ticks within a day below 2^62 are a wrapped negative instant.
        if (ticks > kTicksCeiling - TicksPerDay) ticks -= kTicksCeiling;
        ticks += LocalOffsetAtUtc(ticks);
        if (ticks < 0) ticks += TicksPerDay;
        if (ticks < MinTicks || ticks > MaxTicks) return std::nullopt;
        return DateTime(ticks, DateTimeKind::Local);
    }
    if (ticks > MaxTicks) return std::nullopt;
    return DateTime(ticks, (bits & kUtcBit) != 0 ? DateTimeKind::Utc : DateTimeKind::Unspecified);
}

std::optional<int64_t> DateTime::ToBinary() const {
    if (!IsValid()) return std::nullopt;
    switch (kind_) {
    case DateTimeKind::Utc:
        return std::bit_cast<int64_t>(static_cast<uint64_t>(ticks_) | kUtcBit);
    case DateTimeKind::Local: {
        // A local date keeps its UTC instant, so it reads back right wherever the offset moved.
        int64_t utc = ticks_ - LocalOffsetAtLocal(ticks_);
        if (utc < 0) utc += kTicksCeiling;
        return std::bit_cast<int64_t>(static_cast<uint64_t>(utc) | kLocalBit);
    }
    case DateTimeKind::Unspecified:
        break;
    }
    return ticks_;
}

int DateTime::Year() const {
    return static_cast<int>(CalendarDay(ticks_).year());
}

int DateTime::Month() const {
    return static_cast<int>(static_cast<unsigned>(CalendarDay(ticks_).month()));
}

int DateTime::Day() const {
    return static_cast<int>(static_cast<unsigned>(CalendarDay(ticks_).day()));
}

int DateTime::Hour() const {
    return static_cast<int>(FloorMod(ticks_, TicksPerDay) / kTicksPerHour);
}

int DateTime::Minute() const {
    return static_cast<int>(FloorMod(ticks_, kTicksPerHour) / kTicksPerMinute);
}

int DateTime::Second() const {
    return static_cast<int>(FloorMod(ticks_, kTicksPerMinute) / TicksPerSecond);
}

DateTime DateTime::AddSeconds(double seconds) const {
    if (std::isnan(seconds)) return *this;
    // Any step longer than the whole range lands on one of its ends.
    const double delta = seconds * static_cast<double>(TicksPerSecond);
    constexpr double kSpan = 2.0 * static_cast<double>(MaxTicks);
    if (delta >= kSpan) return DateTime(MaxTicks, kind_);
    if (delta <= -kSpan) return DateTime(MinTicks, kind_);
    int64_t sum = 0;
    if (__builtin_add_overflow(ticks_, std::llround(delta), &sum))
        sum = delta > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return DateTime(ClampTicks(sum), kind_);
}

DateTime DateTime::ToUniversalTime() const {
    if (kind_ == DateTimeKind::Utc) return *this;
    return DateTime(ClampTicks(ticks_ - LocalOffsetAtLocal(ticks_)), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
    if (kind_ == DateTimeKind::Local) return *this;
    return DateTime(ClampTicks(ticks_ + LocalOffsetAtUtc(ticks_)), DateTimeKind::Local);
}

DateTime::SysTicks DateTime::ToSystemClock() const {
    return SysTicks(TickDuration(ToUniversalTime().ticks_ - UnixEpochTicks));
}

int64_t DateTime::LocalOffsetAtUtc(int64_t utcTicks) {
    return OffsetAtUtc(utcTicks).ticks;
}

int64_t DateTime::LocalOffsetAtLocal(int64_t localTicks) {
    // The instant of a local time lies within a day of its ticks read as UTC (offsets stay under
    // 24 hours), so the offsets a day either side are the candidates; a candidate fits when the
    // instant it gives has that offset.
    const ZoneOffset before = OffsetAtUtc(localTicks - TicksPerDay);
    const ZoneOffset after = OffsetAtUtc(localTicks + TicksPerDay);
    if (before.ticks == after.ticks) return before.ticks;
    const bool beforeFits = OffsetAtUtc(localTicks - before.ticks).ticks == before.ticks;
    const bool afterFits = OffsetAtUtc(localTicks - after.ticks).ticks == after.ticks;
    if (beforeFits != afterFits) return beforeFits ? before.ticks : after.ticks;
    // Both fit (the repeated hour) or neither (the skipped hour): the standard offset.
    if (!before.daylight) return before.ticks;
    if (!after.daylight) return after.ticks;
    return before.ticks;
}

} // namespace Orvane::PersistenceStorage
