/*
 * Checks how a TimeSpan, a signed count of ticks, splits into days, hours, minutes and seconds,
 * and how dates and spans combine. Each component is what is left after the larger ones and
 * carries the span's sign, while WholeHours and TotalSeconds cover the whole span. Adding a span
 * to a date keeps the date's kind.
 */
#include "framework/persistence/TimeSpan.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace Orvane::PersistenceStorage {
namespace {

constexpr std::int64_t kSecond = TimeSpan::TicksPerSecond;
constexpr std::int64_t kHour = TimeSpan::TicksPerHour;

TEST(TimeSpanTest, ComponentsAreCutTowardZeroOnBothSidesOfZero) {
    struct Case {
        std::int64_t ticks;
        std::int64_t days;
        int hours, minutes, seconds;
        std::int64_t wholeHours;
    };
    // 100 hours come out as 4 days and 4 hours but as 100 whole hours; one tick short of a second
    // still counts as 0 seconds.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},
        {304 * kSecond / 10, 0, 0, 0, 30, 0},   // 30.4 s
        {-304 * kSecond / 10, 0, 0, 0, -30, 0}, // -30.4 s
        {26 * kHour, 1, 2, 0, 0, 26},           // 1 day 2 hours
        {-(26 * kHour + 3 * 60 * kSecond + 45 * kSecond), -1, -2, -3, -45, -26},
        {3600 * kSecond + 125 * kSecond + 7 * kSecond / 10, 0, 1, 2, 5, 1}, // 1:02:05.7
        {100 * kHour, 4, 4, 0, 0, 100},
        {kSecond - 1, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const TimeSpan span(c.ticks);
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(span.Days(), c.days);
        EXPECT_EQ(span.Hours(), c.hours);
        EXPECT_EQ(span.Minutes(), c.minutes);
        EXPECT_EQ(span.Seconds(), c.seconds);
        EXPECT_EQ(span.WholeHours(), c.wholeHours);
        // The cast makes this a floating-point division; in integers the expected value would lose
        // its fraction.
        EXPECT_DOUBLE_EQ(span.TotalSeconds(), static_cast<double>(c.ticks) / kSecond);
    }
}

TEST(TimeSpanTest, DatesSubtractToTheSpanBetweenThemAndAddSpansWithinTheCalendar) {
    const DateTime noon = *DateTime::FromParts(2024, 5, 10, 12, 0, 0, DateTimeKind::Local);
    const DateTime later = *DateTime::FromParts(2024, 5, 11, 14, 0, 30, DateTimeKind::Local);

    EXPECT_EQ(later - noon, TimeSpan(26 * kHour + 30 * kSecond));
    EXPECT_EQ(noon - later, TimeSpan(-(26 * kHour + 30 * kSecond)));
    EXPECT_EQ(noon + (later - noon), later);
    EXPECT_EQ((noon + TimeSpan(kSecond)).Kind(), DateTimeKind::Local);

    // Past either end of year 1 to 9999 the date stops at that end.
    EXPECT_EQ((noon + TimeSpan(INT64_MAX)).Ticks(), DateTime::MaxTicks);
    // Unlike the sum with INT64_MAX, which does not fit in 64 bits, this one fits and merely falls
    // before year 1, so both ways of leaving the range are covered.
    EXPECT_EQ((noon + TimeSpan(-INT64_MAX)).Ticks(), DateTime::MinTicks);
    EXPECT_EQ((DateTime(DateTime::MaxTicks, DateTimeKind::Local) + TimeSpan(1)).Ticks(), DateTime::MaxTicks);
    EXPECT_EQ((DateTime() + TimeSpan(-1)).Ticks(), DateTime::MinTicks);
}

} // namespace
} // namespace Orvane::PersistenceStorage
