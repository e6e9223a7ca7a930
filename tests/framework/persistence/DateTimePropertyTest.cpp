/*
 * Checks how DateTimeProperty keeps a date in the preference store: as the decimal text of a
 * 64-bit number whose low bits are ticks and whose top two bits give the kind. The tests write
 * through the property and read the raw text, or put raw text into the store and read it through
 * the property, so each direction is checked without the other. Text that cannot be decoded must
 * give kDefault. Local dates are stored as UTC instants and depend on the zone in force, so those
 * tests set a ScopedTimeZone before they convert anything.
 */
#include "framework/persistence/Property.h"

#include "tests/framework/persistence/PersistenceTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <string_view>

namespace Orvane::PersistenceStorage {
namespace {

using testing::kZones;
using testing::ScopedTimeZone;

using DateTimePropertyTest = testing::StoreTest;

// Bit 62 marks UTC and bit 63, the sign bit, marks local; with neither set the date is
// unspecified.
constexpr std::int64_t kUtcBit = std::int64_t{1} << 62;
constexpr std::int64_t kLocalBit = std::numeric_limits<std::int64_t>::min();

// A default that no stored case decodes to.
const DateTime kDefault(638396640000000000, DateTimeKind::Utc);

// Parts that make no valid date give DateTime(), tick zero, rather than an error, so a mistyped
// case shows up as a failed comparison.
DateTime Date(int y, int mo, int d, int h, int mi, int s, DateTimeKind kind) {
    return DateTime::FromParts(y, mo, d, h, mi, s, kind).value_or(DateTime());
}

TEST_F(DateTimePropertyTest, AbsentOrUnreadableTextReadsTheDefault) {
    // POSIX zone strings count the offset westwards, so "-14" means 14 hours ahead of UTC.
    ScopedTimeZone zone("<+14>-14");
    const DateTimeProperty date("PreviousAppCameBackTime", kDefault);
    EXPECT_EQ(date.Value(), kDefault);

    // The parser must take the whole text or nothing: no leading space, plus sign, exponent or
    // trailing letters. The twenty nines do not fit in 64 bits.
    const std::string unreadable[] = {
        "",
        "abc",
        "12abc",
        " 5",
        "+5",
        "1e5",
        "99999999999999999999",
        // Ticks one past the last date, unspecified and UTC.
        std::to_string(DateTime::MaxTicks + 1),
        std::to_string((DateTime::MaxTicks + 1) | kUtcBit),
        // A local date whose UTC instant is the last tick lies past the last local tick at +14:00.
        std::to_string(DateTime::MaxTicks | kLocalBit),
    };
    for (const std::string& text : unreadable) {
        store.SetString("PreviousAppCameBackTime", text);
        EXPECT_EQ(date.Value(), kDefault) << '"' << text << '"';
    }
    // An integer under the key is not the text the property writes.
    store.SetInt("PreviousAppCameBackTime", 5);
    EXPECT_EQ(date.Value(), kDefault);
}

TEST_F(DateTimePropertyTest, LocalDateReadsBackAsTheSameLocalTimeInItsZone) {
    // March and August can fall on different sides of a daylight-saving change. In a zone more
    // than three hours ahead of UTC, the UTC instant of the last date lies before tick zero, and
    // it must still read back.
    const DateTime dates[] = {
        Date(2024, 3, 15, 9, 30, 15, DateTimeKind::Local),
        Date(2024, 8, 1, 0, 0, 0, DateTimeKind::Local),
        Date(1, 1, 1, 3, 0, 0, DateTimeKind::Local),
    };
    for (const char* tz : kZones) {
        ScopedTimeZone zone(tz);
        DateTimeProperty stamp("stamp", kDefault);
        for (const DateTime& written : dates) {
            stamp.SetValue(written);
            const DateTime read = stamp.Value();
            EXPECT_EQ(read, written) << tz << " " << written.Year();
            // Checked separately, so the test does not depend on whether == compares the kind.
            EXPECT_EQ(read.Kind(), DateTimeKind::Local);
        }
        // And the device's clock now, as the game stores it (in fixed zones only: in a zone with
        // daylight saving, "now" may fall in the hour that repeats).
        if (std::string_view(tz).find(',') != std::string_view::npos) continue;
        // A comma in a POSIX zone string introduces the daylight-saving rules, which is how such
        // zones were skipped above.
        const DateTime now = DateTime::Now();
        stamp.SetValue(now);
        EXPECT_EQ(stamp.Value(), now) << tz;
    }
}

TEST_F(DateTimePropertyTest, UtcDateDecodesFromItsBitLayout) {
    const DateTimeProperty stamp("stamp", kDefault);
    // 2024-03-15 09:30:15 UTC: its ticks with bit 62 set.
    store.SetString("stamp", "5250146936577387904");
    const DateTime read = stamp.Value();
    // 5250146936577387904 less 2^62 is 638460918150000000. The hour stays 9 in whatever zone the
    // test runs, since a UTC date is not converted.
    EXPECT_EQ(read, DateTime(638460918150000000, DateTimeKind::Utc));
    EXPECT_EQ(read.Hour(), 9);
}

TEST_F(DateTimePropertyTest, LocalDateIsNegativeTextAndDecodesFromItsBitLayout) {
    ScopedTimeZone zone("<+02>-2");
    DateTimeProperty stamp("stamp", kDefault);
    // 02:00 local at +02:00 is 2024-01-01 00:00 UTC; bit 63 set makes the text negative.
    store.SetString("stamp", "-8584975396854775808");
    // Adding 2^63 to the text gives 638396640000000000, the ticks of midnight UTC; the zone then
    // adds two hours.
    EXPECT_EQ(stamp.Value(), Date(2024, 1, 1, 2, 0, 0, DateTimeKind::Local));

    stamp.SetValue(Date(2024, 1, 1, 2, 0, 0, DateTimeKind::Local));
    EXPECT_EQ(store.GetString("stamp"), "-8584975396854775808");
}

TEST_F(DateTimePropertyTest, UnspecifiedAndUtcDatesAreWrittenAsTheirBinaryForm) {
    DateTimeProperty stamp("stamp", kDefault);
    // Tick zero with no kind is a real value and is written as "0", not taken for an absent date.
    stamp.SetValue(DateTime());
    EXPECT_EQ(store.GetString("stamp"), "0");
    stamp.SetValue(DateTime(638460918150000000, DateTimeKind::Utc));
    EXPECT_EQ(store.GetString("stamp"), "5250146936577387904");
}

TEST_F(DateTimePropertyTest, DateThatCannotBeEncodedWritesTheDefault) {
    DateTimeProperty stamp("stamp", kDefault);
    // A date before tick zero has no binary form. The default is written in its place, so the key
    // ends up holding readable text.
    stamp.SetValue(DateTime(-1, DateTimeKind::Local));
    EXPECT_EQ(store.GetString("stamp"), std::to_string(kDefault.Ticks() | kUtcBit));
    EXPECT_EQ(stamp.Value(), kDefault);
}

TEST_F(DateTimePropertyTest, SecondWriteIsReadBack) {
    DateTimeProperty stamp("stamp", kDefault);
    stamp.SetValue(Date(2024, 5, 1, 10, 0, 0, DateTimeKind::Local));
    stamp.SetValue(Date(2024, 5, 2, 11, 0, 0, DateTimeKind::Local));
    EXPECT_EQ(stamp.Value(), Date(2024, 5, 2, 11, 0, 0, DateTimeKind::Local));
}

// Ways a date's key changes in the store behind a property that has already read it.
struct ChangeCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    void (*change)(storage::PreferenceStore& store);
    // The date the property reads afterwards.
    DateTime expected;
};

// The two dates are 10,000,000 ticks, one second, apart.
const DateTime kFirst(638460918150000000, DateTimeKind::Utc);
const DateTime kSecond(638460918160000000, DateTimeKind::Utc);

const ChangeCase kChangeCases[] = {
    {"AnotherPropertyOnTheKey",
     [](storage::PreferenceStore&) {
         // Writes through a second property object, so the first is not told of the change.
         DateTimeProperty("PreviousAppCameBackTime", kDefault).SetValue(kSecond);
     },
     kSecond},
    {"TextWrittenToTheStore",
     [](storage::PreferenceStore& store) {
         store.SetString("PreviousAppCameBackTime", std::to_string(*kSecond.ToBinary()));
     },
     kSecond},
    {"IntegerWrittenToTheStore",
     [](storage::PreferenceStore& store) { store.SetInt("PreviousAppCameBackTime", 5); }, kDefault},
    {"KeyDeleted", [](storage::PreferenceStore& store) { store.DeleteKey("PreviousAppCameBackTime"); },
     kDefault},
    {"EveryKeyDeleted", [](storage::PreferenceStore& store) { store.DeleteAll(); }, kDefault},
    {"StoreReopened", [](storage::PreferenceStore& store) { store.OpenInMemory(); }, kDefault},
    {"OtherKeysWritten",
     [](storage::PreferenceStore& store) {
         // The date's own key is untouched, so the first date must survive.
         store.SetInt("level_total", 4);
         store.DeleteKey("UserId");
     },
     kFirst},
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.name;
}

class DateTimePropertyChangeTest : public DateTimePropertyTest,
                                   public ::testing::WithParamInterface<ChangeCase> {};

// The reads before the change give the property a chance to remember the date; a remembered value
// that is not dropped when the store changes would fail afterwards. The second read after it
// checks that the new value holds.
TEST_P(DateTimePropertyChangeTest, ReadAfterTheStoreChangesIsTheStoresValue) {
    const DateTimeProperty date("PreviousAppCameBackTime", kDefault);
    store.SetString("PreviousAppCameBackTime", std::to_string(*kFirst.ToBinary()));
    ASSERT_EQ(date.Value(), kFirst);
    ASSERT_EQ(date.Value(), kFirst);

    GetParam().change(store);
    EXPECT_EQ(date.Value(), GetParam().expected);
    EXPECT_EQ(date.Value(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Changes, DateTimePropertyChangeTest, ::testing::ValuesIn(kChangeCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(DateTimePropertyTest, LocalDateReadAgainAfterTheZoneChangesIsInTheNewZone) {
    // 2024-01-01 00:00 UTC, stored as a local date.
    const DateTimeProperty date("stamp", kDefault);
    store.SetString("stamp", "-8584975396854775808");
    {
        ScopedTimeZone zone("<+02>-2");
        EXPECT_EQ(date.Value(), Date(2024, 1, 1, 2, 0, 0, DateTimeKind::Local));
    }
    // The text is unchanged, but the same instant is now 13:00 on the day before. A property that
    // kept the converted local time would still answer 02:00.
    ScopedTimeZone zone("<-11>11");
    EXPECT_EQ(date.Value(), Date(2023, 12, 31, 13, 0, 0, DateTimeKind::Local));
}

} // namespace
} // namespace Orvane::PersistenceStorage
