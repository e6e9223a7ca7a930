/*
 * Checks number formatting, Roman numerals, modulo, angle clamping, range mapping, random helpers
 * and timestamps, mostly as tables of inputs with worked results. Two pieces of global state
 * matter: formatting reads the global C++ locale, which CultureScope swaps for the length of a
 * block, and the shuffle draws from Random, which InitState seeds so that runs repeat.
 */
#include "framework/utils/MathUtils.h"

#include <cmath>
#include <locale>
#include <numeric>
#include <ostream>

#include "tests/framework/FrameworkTestSupport.h"

namespace frameworktest {
namespace {

using Orvane::MathUtils;

// A culture's thousands separator and group sizes, as the global C++ locale.
class Punctuation : public std::numpunct<char> {
public:
    // Each char of grouping is a group size as a number, counted from the right, and the last one
    // repeats: "\3" makes groups of three, "\3\2" one group of three and then groups of two.
    Punctuation(char separator, std::string grouping)
        : separator_(separator), grouping_(std::move(grouping)) {}

protected:
    char do_thousands_sep() const override { return separator_; }
    std::string do_grouping() const override { return grouping_; }

private:
    char separator_;
    std::string grouping_;
};

// Holds a culture for one block. The constructor installs it and keeps the locale that was global
// before; the destructor puts that one back, so nested scopes must end in reverse order.
class CultureScope {
public:
    // The new locale takes over the Punctuation facet and deletes it with its last copy, so
    // nothing here may delete it.
    CultureScope(char separator, std::string grouping)
        : previous_(std::locale::global(
              std::locale(std::locale::classic(), new Punctuation(separator, grouping)))) {}
    ~CultureScope() { std::locale::global(previous_); }

private:
    std::locale previous_;
};

struct FormatCase {
    std::int64_t num;
    const char* text;
};

// Test lists show the number, not the case's raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.num;
}

class FormatNumberTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumberTest, EnglishCultureGroupsByThreeWithCommas) {
    CultureScope english(',', "\3");
    EXPECT_EQ(MathUtils::FormatNumber(GetParam().num), GetParam().text);
    // The int overload is tried only for values that fit, since the cast would otherwise change
    // the number.
    if (GetParam().num >= INT32_MIN && GetParam().num <= INT32_MAX) {
        EXPECT_EQ(MathUtils::FormatNumber(static_cast<int>(GetParam().num)), GetParam().text);
    }
}

// Numbers below 10,000 are written in full, those from 10,000 in whole thousands with K, and those
// from 10,000,000 in whole millions with M. The rest is cut off, not rounded: 10999 gives 10K and
// 99999 gives 99K. Negative numbers are not shortened, as -1234567 shows.
INSTANTIATE_TEST_SUITE_P(
    Ranges, FormatNumberTest,
    ::testing::Values(FormatCase{0, "0"}, FormatCase{999, "999"}, FormatCase{1000, "1,000"},
                      FormatCase{9999, "9,999"}, FormatCase{10000, "10K"}, FormatCase{10999, "10K"},
                      FormatCase{99999, "99K"}, FormatCase{100000, "100K"}, FormatCase{1234567, "1,234K"},
                      FormatCase{9999999, "9,999K"}, FormatCase{10000000, "10M"}, FormatCase{99999999, "99M"},
                      FormatCase{100000000, "100M"}, FormatCase{1234567890, "1,234M"},
                      FormatCase{9223372036854775807LL, "9,223,372,036,854M"}, FormatCase{-5000, "-5,000"},
                      FormatCase{-1234567, "-1,234,567"},
                      FormatCase{INT64_MIN, "-9,223,372,036,854,775,808"}),
    [](const auto& paramInfo) {
        const std::int64_t n = paramInfo.param.num;
        // A minus sign is not allowed in a test name. The magnitude is taken in unsigned
        // arithmetic because negating INT64_MIN would overflow a signed 64-bit integer.
        return n < 0 ? "Minus" + std::to_string(0 - static_cast<std::uint64_t>(n)) : std::to_string(n);
    });

TEST(FormatNumberCultureTest, GroupingFollowsTheCurrentCulture) {
    {
        CultureScope german('.', "\3");
        EXPECT_EQ(MathUtils::FormatNumber(9999), "9.999");
        EXPECT_EQ(MathUtils::FormatNumber(1234567890), "1.234M");
    }
    {
        // Group sizes 3 then 2, as in Indian numbering.
        CultureScope indian(',', "\3\2");
        EXPECT_EQ(MathUtils::FormatNumber(-9999), "-9,999");
        EXPECT_EQ(MathUtils::FormatNumber(std::int64_t{12345678901}), "12,345M");
        // Cutting to millions leaves 1234567, which is then grouped from the right as 567, 34 and
        // 12. Grouping therefore comes after the shortening.
        EXPECT_EQ(MathUtils::FormatNumber(std::int64_t{1234567890123}), "12,34,567M");
    }
    // The classic locale groups nothing of its own: the invariant rule (by three, commas) holds.
    EXPECT_EQ(MathUtils::FormatNumber(9999), "9,999");
}

// The table covers 0 to 999. Values on either side of it still give plain digits, without a
// thousands separator: 1000 becomes "1000".
TEST(MathUtilsTest, StringNumbersAreCachedUpTo999) {
    EXPECT_EQ(MathUtils::STRING_NUMBERS().size(), 1000u);
    EXPECT_EQ(MathUtils::STRING_NUMBERS()[0], "0");
    EXPECT_EQ(MathUtils::STRING_NUMBERS()[999], "999");
    EXPECT_EQ(MathUtils::GetStringNumber(999), MathUtils::STRING_NUMBERS()[999]);
    EXPECT_EQ(MathUtils::GetStringNumber(1000), "1000");
    EXPECT_EQ(MathUtils::GetStringNumber(-1), "-1");
}

// Zero is accepted and gives an empty string; -1 and 4000 are the nearest values outside the range
// and must throw.
TEST(MathUtilsTest, RomanNumeralsFromZeroTo3999) {
    EXPECT_EQ(MathUtils::ToRoman(0), "");
    EXPECT_EQ(MathUtils::ToRoman(4), "IV");
    EXPECT_EQ(MathUtils::ToRoman(1994), "MCMXCIV");
    EXPECT_EQ(MathUtils::ToRoman(3999), "MMMCMXCIX");
    for (int outside : {-1, 4000}) {
        try {
            MathUtils::ToRoman(outside);
            // Reached only when no exception was thrown.
            ADD_FAILURE() << outside << " gave a numeral";
        } catch (const std::out_of_range& e) {
            // The text is compared character by character, so rewording the message breaks this
            // test.
            EXPECT_STREQ(e.what(), "insert value betwheen 1 and 3999");
        }
    }
}

TEST(MathUtilsTest, ModTakesTheDivisorsSignForEveryDivisor) {
    struct Case {
        int x, m, result;
    };
    // C++'s % gives -1 for -1 % 5, where 4 is wanted; 5 mod -3 is -1 because 5 = -2 * -3 - 1. A
    // divisor of 0 returns x unchanged. INT32_MIN % -1 overflows in plain int arithmetic, and so
    // would adding INT32_MAX to a remainder of INT32_MAX - 1, so these rows guard the limits of
    // the type.
    for (Case c : {Case{-1, 5, 4}, Case{7, 5, 2}, Case{-10, 5, 0}, Case{5, -3, -1}, Case{7, -1, 0},
                   Case{7, 0, 7}, Case{INT32_MIN, -1, 0}, Case{INT32_MAX - 1, INT32_MAX, INT32_MAX - 1},
                   Case{-1, INT32_MAX, INT32_MAX - 1}})
        EXPECT_EQ(MathUtils::Mod(c.x, c.m), c.result) << c.x << " mod " << c.m;
}

TEST(MathUtilsTest, ClampAngleWrapsOnceThenTakesTheNearerLimit) {
    struct Case {
        float angle, min, max, result;
    };
    // An angle outside the limits is moved by 360 once, towards the other sign, and if it is still
    // outside it goes to the limit with the smaller distance. The last row shows why a limit at 0
    // matters: wrapped, -5 would be 355, which is nearer to 90 than to 0, yet 0 is expected.
    for (Case c : {Case{30, -60, 60, 30},   // inside
                   Case{350, -60, 60, -10}, // one wrap brings it inside
                   Case{200, -60, 60, -60}, // -160 is 100 from -60 and 140 from 60
                   Case{100, -60, 60, 60},  // -260 is 160 from -60 and 40 from 60
                   Case{180, -90, 90, 90},  // -180 is 90 from both: max on a tie
                   Case{-30, 10, 80, 10},   // 330 is 40 from 10 and 110 from 80
                   Case{-300, 10, 80, 60},  // one wrap brings it inside
                   Case{5, 0, 90, 5},       // a limit at 0: no wrap, a plain clamp
                   Case{-5, 0, 90, 0}})
        EXPECT_FLOAT_EQ(MathUtils::ClampAngle(c.angle, c.min, c.max), c.result)
            << c.angle << " in [" << c.min << ", " << c.max << "]";
}

TEST(MathUtilsTest, MapAndCircleFollowTheirFormulas) {
    EXPECT_FLOAT_EQ(MathUtils::Map(5, 0, 10, 100, 200), 150);
    EXPECT_FLOAT_EQ(MathUtils::Map(20, 0, 10, 0, 1), 2); // unclamped
    // The angle is in degrees from the positive x axis: centre (1, 2) plus radius 2 straight up
    // gives (1, 4). The comparison is loose because the cosine of 90 degrees is not exactly zero
    // in floating point.
    Vector2 p = MathUtils::PosAtCircle({1, 2}, 2, 90);
    EXPECT_NEAR(p.x, 1, 1e-5f);
    EXPECT_NEAR(p.y, 4, 1e-5f);
}

TEST(MathUtilsTest, ShuffleKeepsTheElementsAndDependsOnTheSeed) {
    std::vector<int> list(50);
    std::iota(list.begin(), list.end(), 0);
    Random::InitState(7);
    std::vector<int> a = list;
    MathUtils::Shuffle(a);
    // Seeding again replays the same random sequence, so the second shuffle must match the first.
    Random::InitState(7);
    std::vector<int> b = list;
    MathUtils::Shuffle(b);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, list);
    // Sorting a copy brings back 0 to 49 only if no element was lost or doubled.
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, list);
    std::vector<int> empty;
    MathUtils::Shuffle(empty);
    EXPECT_TRUE(empty.empty());
}

TEST(MathUtilsTest, WanderPointsStayOnTheGroundPlaneWithinTheRadius) {
    Random::InitState(3);
    for (int i = 0; i < 200; ++i) {
        Vector3 p = MathUtils::RandomWanderPoint({10, 2, -4}, 3);
        EXPECT_FLOAT_EQ(p.y, 2);
        // The centre is (10, 2, -4), so the distance is measured in x and z only; the small margin
        // absorbs float rounding at the rim.
        EXPECT_LE(std::hypot(p.x - 10, p.z + 4), 3.0f + 1e-4f);
    }
}

TEST(MathUtilsTest, NavSphereReturnsTheQueryPositionEvenWhenNothingIsFound) {
    // No navigation mesh is built: the sample misses and its position (+infinity) comes back.
    Vector3 p = MathUtils::RandomNavSphere({0, 0, 0}, 5, -1);
    // A caller has to test the result before using it as a destination, because a miss is reported
    // only through this infinite position.
    EXPECT_TRUE(std::isinf(p.x));
}

TEST(MathUtilsTest, UnixTimestampReadsTheDateWithoutZoneConversion) {
    using Orvane::PersistenceStorage::DateTime;
    using Orvane::PersistenceStorage::DateTimeKind;
    // The kind must make no difference: the date's clock reading is counted as it stands, so the
    // result does not depend on the machine's time zone. 1609459230 is midnight of 1 January 2021
    // plus the 30 seconds.
    for (DateTimeKind kind : {DateTimeKind::Utc, DateTimeKind::Local, DateTimeKind::Unspecified}) {
        DateTime date = *DateTime::FromParts(2021, 1, 1, 0, 0, 30, kind);
        EXPECT_DOUBLE_EQ(MathUtils::DateTimeToUnixTimestamp(date), 1609459230.0);
    }
    // A tick is 100 nanoseconds, so 5,000,000 ticks after the epoch are half a second, and the
    // fraction must survive.
    EXPECT_DOUBLE_EQ(
        MathUtils::DateTimeToUnixTimestamp(DateTime(DateTime::UnixEpochTicks + 5'000'000, DateTimeKind::Utc)),
        0.5);
}

} // namespace
} // namespace frameworktest
