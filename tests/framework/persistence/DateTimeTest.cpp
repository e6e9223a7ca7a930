/*
 * Checks the date type on three fronts: calendar fields against tick counts, the 64-bit binary
 * form, and conversion between local time, UTC and the system clock. Expected values are mostly
 * literal numbers, or dates put together by a small helper that reports a bad date as a failure.
 * Where the offset matters, a test fixes the process's time zone for its own scope before
 * converting, because a local date carries just its clock reading and the offset comes from the
 * zone in force at that moment.
 */
#include "framework/persistence/DateTime.h"

#include "tests/framework/persistence/PersistenceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Orvane::PersistenceStorage {
namespace {

using testing::kZones;
using testing::ScopedTimeZone;

// In ticks this is 36,000,000,000, more than 32 bits can hold, hence the 64-bit type.
constexpr std::int64_t kHour = 3600 * DateTime::TicksPerSecond;

// An invalid date adds a failure but does not stop the test: the default date is returned, so the
// caller carries on without reading an empty optional.
DateTime Date(int y, int mo, int d, int h, int mi, int s, DateTimeKind kind) {
    const std::optional<DateTime> date = DateTime::FromParts(y, mo, d, h, mi, s, kind);
    EXPECT_TRUE(date.has_value()) << y << "-" << mo << "-" << d;
    return date.value_or(DateTime());
}

// One moment written both ways. For noon on 29 February 2000, 730,178 and a half days have passed
// since 1 January 0001; times 864,000,000,000 ticks a day that gives 630874224000000000.
struct KnownDate {
    int year, month, day, hour, minute, second;
    std::int64_t ticks;
};

// Ticks worked out by hand from the day count since 1 January 0001.
const KnownDate kKnownDates[] = {
    {1, 1, 1, 0, 0, 0, 0},
    {1970, 1, 1, 0, 0, 0, 621355968000000000},
    {2000, 2, 29, 12, 0, 0, 630874224000000000},
    {2024, 1, 1, 0, 0, 0, 638396640000000000},
    {2024, 3, 15, 9, 30, 15, 638460918150000000},
    {9999, 12, 31, 23, 59, 59, 3155378975990000000},
};

TEST(DateTime, CalendarFieldsMatchTheirTicks) {
    for (const KnownDate& k : kKnownDates) {
        SCOPED_TRACE(k.year);
        const DateTime date = Date(k.year, k.month, k.day, k.hour, k.minute, k.second, DateTimeKind::Utc);
        EXPECT_EQ(date.Ticks(), k.ticks);
        // Built straight from the tick count rather than from the date above, so an error in
        // FromParts cannot cancel out an equal one in the field getters.
        const DateTime fromTicks(k.ticks, DateTimeKind::Unspecified);
        EXPECT_EQ(fromTicks.Year(), k.year);
        EXPECT_EQ(fromTicks.Month(), k.month);
        EXPECT_EQ(fromTicks.Day(), k.day);
        EXPECT_EQ(fromTicks.Hour(), k.hour);
        EXPECT_EQ(fromTicks.Minute(), k.minute);
        EXPECT_EQ(fromTicks.Second(), k.second);
    }
    // The fraction of the last second is cut off, not rounded up to 60.
    EXPECT_EQ(DateTime(DateTime::MaxTicks, DateTimeKind::Utc).Second(), 59);
}

TEST(DateTime, FromPartsRejectsFieldsOutOfRange) {
    struct Fields {
        int y, mo, d, h, mi, s;
    };
    // Each row breaks one field and leaves the rest valid. 1900 divides by 100 but not by 400, so
    // it has no 29 February, unlike 2000 in the table above. Second 60 is refused too, so a leap
    // second cannot be expressed.
    const Fields bad[] = {
        {0, 1, 1, 0, 0, 0},     {10000, 1, 1, 0, 0, 0}, {2024, 0, 1, 0, 0, 0},  {2024, 13, 1, 0, 0, 0},
        {2024, 1, 0, 0, 0, 0},  {2024, 1, 32, 0, 0, 0}, {2023, 2, 29, 0, 0, 0}, {1900, 2, 29, 0, 0, 0},
        {2024, 4, 31, 0, 0, 0}, {2024, 1, 1, 24, 0, 0}, {2024, 1, 1, 0, 60, 0}, {2024, 1, 1, 0, 0, 60},
        {2024, 1, 1, -1, 0, 0},
    };
    for (const Fields& p : bad)
        EXPECT_FALSE(DateTime::FromParts(p.y, p.mo, p.d, p.h, p.mi, p.s, DateTimeKind::Utc))
            << p.y << "-" << p.mo << "-" << p.d << " " << p.h << ":" << p.mi << ":" << p.s;
}

// The low 62 bits hold the ticks, bit 62 marks UTC and bit 63 marks local. Local ticks are turned
// into UTC before they are stored, which is why the zone has to be fixed here.
TEST(DateTime, BinaryFormPutsTheKindInTheTopBits) {
    ScopedTimeZone zone("<+02>-2");
    const std::int64_t ticks = 638460918150000000;
    EXPECT_EQ(DateTime(ticks, DateTimeKind::Unspecified).ToBinary(), ticks);
    // 638460918150000000 + 2^62 (4611686018427387904) = 5250146936577387904.
    EXPECT_EQ(DateTime(ticks, DateTimeKind::Utc).ToBinary(), 5250146936577387904);
    // Local 02:00 at +02:00 is midnight UTC, with bit 63 set: a negative number.
    EXPECT_EQ(Date(2024, 1, 1, 2, 0, 0, DateTimeKind::Local).ToBinary(), -8584975396854775807 - 1);
    EXPECT_EQ(DateTime().ToBinary(), 0);
}

// Reads back the numbers of the test above. For the local one the offset is added again, midnight
// UTC becoming 02:00, so the same number decoded in another zone gives another clock reading.
TEST(DateTime, FromBinaryReadsEachKind) {
    ScopedTimeZone zone("<+02>-2");
    EXPECT_EQ(DateTime::FromBinary(638460918150000000),
              DateTime(638460918150000000, DateTimeKind::Unspecified));
    EXPECT_EQ(DateTime::FromBinary(5250146936577387904), DateTime(638460918150000000, DateTimeKind::Utc));
    EXPECT_EQ(DateTime::FromBinary(-8584975396854775807 - 1), Date(2024, 1, 1, 2, 0, 0, DateTimeKind::Local));
}

TEST(DateTime, FromBinaryRejectsTicksOutOfRange) {
    ScopedTimeZone zone("<+14>-14");
    constexpr std::int64_t kUtcBit = std::int64_t{1} << 62;
    EXPECT_FALSE(DateTime::FromBinary(DateTime::MaxTicks + 1));
    EXPECT_FALSE(DateTime::FromBinary((DateTime::MaxTicks + 1) | kUtcBit));
    // 2^62 - 1 sets all the tick bits and neither kind bit, which is the largest tick field there
    // can be and well above MaxTicks.
    EXPECT_FALSE(DateTime::FromBinary(kUtcBit - 1));
    // The last UTC tick is past the last local tick at +14:00.
    EXPECT_FALSE(DateTime::FromBinary(DateTime::MaxTicks | std::numeric_limits<std::int64_t>::min()));
    // The limit itself is accepted, and a UTC value gets no offset, so the +14:00 zone does not
    // push it out of range.
    EXPECT_TRUE(DateTime::FromBinary(DateTime::MaxTicks | kUtcBit));
}

TEST(DateTime, LocalDatesRoundTripThroughBinaryInEveryZone) {
    // The first and last dates leave the calendar once turned into UTC: midnight of year 1 at
    // +14:00 lies 14 hours before it, and the last second of 9999 at -11:00 lies 11 hours after
    // it. Both must still come back unchanged.
    const DateTime dates[] = {
        Date(1, 1, 1, 0, 0, 0, DateTimeKind::Local),
        Date(1, 1, 1, 2, 0, 0, DateTimeKind::Local),
        Date(1970, 1, 1, 0, 0, 0, DateTimeKind::Local),
        Date(2024, 1, 15, 8, 45, 0, DateTimeKind::Local),
        Date(2024, 7, 1, 23, 59, 59, DateTimeKind::Local),
        Date(9999, 12, 31, 23, 59, 59, DateTimeKind::Local),
    };
    for (const char* tz : kZones) {
        ScopedTimeZone zone(tz);
        for (const DateTime& date : dates) {
            const std::optional<std::int64_t> binary = date.ToBinary();
            // Ends the test on an empty result, since the next lines dereference it.
            ASSERT_TRUE(binary) << tz;
            EXPECT_LT(*binary, 0) << tz;
            EXPECT_EQ(DateTime::FromBinary(*binary), date) << tz << " " << date.Year();
        }
    }
}

TEST(DateTime, LocalDateBeforeUtcYearOneWrapsBy2To62) {
    ScopedTimeZone zone("<+05>-5");
    // 02:00 local on the first day is 21:00 UTC the day before: negative ticks, stored + 2^62.
    const DateTime date = Date(1, 1, 1, 2, 0, 0, DateTimeKind::Local);
    // In ticks, 2 h - 5 h = -108,000,000,000. Adding 2^62 gives 4611685910427387904, and bit 63
    // takes off 2^63, leaving -4611686126427387904.
    EXPECT_EQ(date.ToBinary(), -4611686126427387904);
    EXPECT_EQ(DateTime::FromBinary(-4611686126427387904), date);
}

TEST(DateTime, LocalDecodeThatEndsBeforeYearOneAddsADay) {
    ScopedTimeZone zone("UTC0");
    // Local bit with UTC ticks of one hour before year 1 (wrapped): -1 hour plus a day.
    const std::int64_t binary = static_cast<std::int64_t>(
        (std::uint64_t{1} << 63) | static_cast<std::uint64_t>((std::int64_t{1} << 62) - kHour));
    // -36,000,000,000 + 864,000,000,000 = 828,000,000,000 ticks, which is 23:00 on the first day:
    // the value is moved into range, not rejected.
    EXPECT_EQ(DateTime::FromBinary(binary), Date(1, 1, 1, 23, 0, 0, DateTimeKind::Local));
}

// In this zone standard time is UTC+1 and summer time UTC+2. A skipped or repeated hour could be
// read with either offset; +1 is the one used, so 02:30 becomes 01:30 UTC on both days.
TEST(DateTime, SkippedAndRepeatedLocalHoursTakeTheStandardOffset) {
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    struct Case {
        DateTime local;
        DateTime utc;
    };
    const Case cases[] = {
        // Summer and winter time.
        {Date(2024, 7, 1, 12, 0, 0, DateTimeKind::Local), Date(2024, 7, 1, 10, 0, 0, DateTimeKind::Utc)},
        {Date(2024, 1, 1, 12, 0, 0, DateTimeKind::Local), Date(2024, 1, 1, 11, 0, 0, DateTimeKind::Utc)},
        // 02:30 on 31 March never happens; 02:30 on 27 October happens twice.
        {Date(2024, 3, 31, 2, 30, 0, DateTimeKind::Local), Date(2024, 3, 31, 1, 30, 0, DateTimeKind::Utc)},
        {Date(2024, 10, 27, 2, 30, 0, DateTimeKind::Local), Date(2024, 10, 27, 1, 30, 0, DateTimeKind::Utc)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.local.ToUniversalTime(), c.utc) << c.local.Month();
    // Just the two plain rows are turned back. The skipped hour has no way back: 01:30 UTC on 31
    // March is 03:30 on the local clock.
    EXPECT_EQ(cases[0].utc.ToLocalTime(), cases[0].local);
    EXPECT_EQ(cases[1].utc.ToLocalTime(), cases[1].local);
}

// The ticks are subtracted as integers and then turned into doubles. A present-day count near
// 6.4e17 is past the 2^53 up to which a double holds every integer, while the two-hour difference
// of 7.2e10 is well below it.
TEST(DateTime, NowIsTheUtcClockInLocalTime) {
    ScopedTimeZone zone("<+02>-2");
    const DateTime utc = DateTime::UtcNow();
    const DateTime local = DateTime::Now();
    EXPECT_EQ(utc.Kind(), DateTimeKind::Utc);
    EXPECT_EQ(local.Kind(), DateTimeKind::Local);
    // The two reads are a moment apart; a minute is room enough.
    EXPECT_NEAR(static_cast<double>(local.Ticks() - utc.Ticks()), static_cast<double>(2 * kHour),
                60.0 * DateTime::TicksPerSecond);
}

TEST(DateTime, SystemClockConversionKeepsTheInstant) {
    ScopedTimeZone zone("<+02>-2");
    const auto epoch = std::chrono::system_clock::from_time_t(0);
    EXPECT_EQ(DateTime::FromSystemClock(epoch), DateTime(DateTime::UnixEpochTicks, DateTimeKind::Utc));
    EXPECT_EQ(DateTime(DateTime::UnixEpochTicks, DateTimeKind::Utc).ToSystemClock(), epoch);
    // A local date is converted through the zone first: 02:00 at +02:00 is 00:00 UTC, the same
    // instant as the epoch.
    EXPECT_EQ(Date(1970, 1, 1, 2, 0, 0, DateTimeKind::Local).ToSystemClock(), epoch);
    // Far dates fit the tick-based clock point.
    EXPECT_EQ(DateTime(DateTime::MaxTicks, DateTimeKind::Utc).ToSystemClock().time_since_epoch().count(),
              DateTime::MaxTicks - DateTime::UnixEpochTicks);
}

// The sum is made on the ticks and the kind is carried over, so no time zone needs to be set
// although the date is local. At 10,000,000 ticks a second, 1.5 s is 15,000,000 ticks.
TEST(DateTime, AddSecondsMovesByTicksAndStaysInRange) {
    const DateTime start = Date(2024, 2, 28, 23, 59, 59, DateTimeKind::Local);
    EXPECT_EQ(start.AddSeconds(1.5), DateTime(start.Ticks() + 15'000'000, DateTimeKind::Local));
    EXPECT_EQ(start.AddSeconds(86400).Day(), 29);
    EXPECT_EQ(start.AddSeconds(-0.25).Ticks(), start.Ticks() - 2'500'000);
    // Both steps are too large for 64-bit ticks (-1e12 s alone is -1e19 ticks), so the result has
    // to be held at the calendar's edge instead of being converted and wrapped.
    EXPECT_EQ(start.AddSeconds(1e300).Ticks(), DateTime::MaxTicks);
    EXPECT_EQ(start.AddSeconds(-1e12).Ticks(), DateTime::MinTicks);
    // NaN compares false with any limit, so a range check alone does not catch it; the date must
    // come back as it was.
    EXPECT_EQ(start.AddSeconds(std::nan("")), start);
}

} // namespace
} // namespace Orvane::PersistenceStorage
