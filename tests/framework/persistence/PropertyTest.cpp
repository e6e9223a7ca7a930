/*
 * Checks the typed properties that read and write a single key of the preference store. A property
 * holds its key and default but no value, so the tests go around it: they write through the store
 * and read through the property, or the reverse. That shows both the stored form of each type and
 * what is returned when the key is absent or holds something unexpected. Each test starts on an
 * empty store, so keys can be reused between tests.
 */
#include "framework/persistence/Property.h"

#include "tests/framework/persistence/PersistenceTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <climits>
#include <cstdint>
#include <limits>

namespace Orvane::PersistenceStorage {
namespace {

using PropertyTest = testing::StoreTest;

TEST_F(PropertyTest, ConstructionTouchesNothingInTheStore) {
    const IntProperty level("level_total", 0);
    const BoolProperty sound("sound_enabled", true);

    EXPECT_EQ(level.propertyName, "level_total");
    EXPECT_EQ(level.defaultValue, 0);
    // The default is an answer for reads and is not written into the store.
    EXPECT_TRUE(store.Dump().empty());
}

// Not the usual C++ rule that anything but zero is true: 2, -1 and INT_MAX read as false. The
// default is true in those rows, so the false can come only from the stored number.
TEST_F(PropertyTest, BoolIsTrueExactlyWhenTheStoredIntegerIsOne) {
    struct Case {
        std::optional<int> stored;
        bool defaultValue;
        bool expected;
    };
    const Case cases[] = {
        {std::nullopt, true, true}, {std::nullopt, false, false},
        {1, false, true},           {0, true, false},
        {2, true, false},           {-1, true, false},
        {INT_MAX, true, false},
    };
    for (const Case& c : cases) {
        // Clears the previous row's value, without which the rows that store nothing would read
        // it.
        store.DeleteAll();
        if (c.stored) store.SetInt("flag", *c.stored);
        const BoolProperty flag("flag", c.defaultValue);
        EXPECT_EQ(flag.Value(), c.expected)
            << "stored " << c.stored.value_or(-999) << ", default " << c.defaultValue;
    }
}

TEST_F(PropertyTest, BoolIsWrittenAsTheIntegerOneOrZero) {
    BoolProperty flag("are_terms_accepted", true);
    flag.SetValue(false);
    // Checks the kind as well as the value, because a JSON true here would not be the integer the
    // reader looks for.
    EXPECT_TRUE(store.Dump()["are_terms_accepted"].is_number_integer());
    EXPECT_EQ(store.GetInt("are_terms_accepted", 99), 0);
    flag.SetValue(true);
    EXPECT_EQ(store.GetInt("are_terms_accepted", 99), 1);
}

// The text "1" is not converted to a number. Both defaults are tried, so a fixed answer could not
// pass.
TEST_F(PropertyTest, BoolStoredAsAnotherKindReadsTheDefault) {
    store.SetString("flag", "1");
    EXPECT_FALSE(BoolProperty("flag", false).Value());
    EXPECT_TRUE(BoolProperty("flag", true).Value());
}

TEST_F(PropertyTest, AbsentKeysReadTheDefault) {
    EXPECT_EQ(IntProperty("a", 900).Value(), 900);
    EXPECT_EQ(IntProperty("b", -1).Value(), -1);
    EXPECT_EQ(FloatProperty("c", 0.75f).Value(), 0.75f);
    EXPECT_EQ(StringProperty("d", "Default").Value(), "Default");
}

TEST_F(PropertyTest, SecondWriteIsReadBackForEveryKind) {
    BoolProperty flag("flag", false);
    IntProperty count("count", 0);
    FloatProperty volume("volume", 1.0f);
    StringProperty name("name", "");
    LongProperty big("big", 0);

    flag.SetValue(true);
    flag.SetValue(false);
    count.SetValue(4);
    count.SetValue(5);
    volume.SetValue(0.5f);
    volume.SetValue(0.25f);
    name.SetValue("first");
    name.SetValue("second");
    big.SetValue(1);
    // 2^40 does not fit in 32 bits, so a value narrowed to int on the way would show up here.
    big.SetValue(std::int64_t{1} << 40);

    EXPECT_FALSE(flag.Value());
    EXPECT_EQ(count.Value(), 5);
    // Exact comparison works because 0.25 has an exact binary form.
    EXPECT_EQ(volume.Value(), 0.25f);
    EXPECT_EQ(name.Value(), "second");
    EXPECT_EQ(big.Value(), std::int64_t{1} << 40);
}

TEST_F(PropertyTest, ValueIsReadFromTheStoreOnEveryAccess) {
    IntProperty level("level_total", 0);
    // A second object on the same key stands for another part of the program reading the setting.
    const IntProperty sameKey("level_total", 0);
    level.SetValue(3);
    EXPECT_EQ(sameKey.Value(), 3);
    // A write that bypasses the property is seen at once: nothing is held in the object.
    store.SetInt("level_total", 8);
    EXPECT_EQ(level.Value(), 8);
}

TEST_F(PropertyTest, IncreaseAddsToTheStoredValue) {
    // Nothing is stored yet, so the first increase starts from the default: 10 + 5 = 15, then 15 -
    // 20 = -5.
    IntProperty count("count", 10);
    count.Increase(5);
    EXPECT_EQ(store.GetInt("count"), 15);
    count.Increase(-20);
    EXPECT_EQ(count.Value(), -5);

    // The sum wraps at the top of int and is neither held at the limit nor refused.
    count.SetValue(INT_MAX);
    count.Increase(1);
    EXPECT_EQ(count.Value(), INT_MIN);

    LongProperty big("big", 0);
    big.Increase(std::int64_t{1} << 33);
    big.Increase(1);
    EXPECT_EQ(big.Value(), (std::int64_t{1} << 33) + 1);
}

// Text keeps all 64 bits, down to the smallest value.
TEST_F(PropertyTest, LongIsStoredAsDecimalText) {
    LongProperty big("big", 0);
    big.SetValue(-42);
    EXPECT_EQ(store.GetString("big"), "-42");
    big.SetValue(std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(store.GetString("big"), "-9223372036854775808");
}

// The two fallbacks differ: an absent key gives 0 even though the default is 7, while text that is
// not a whole number in range gives the default.
TEST_F(PropertyTest, LongReadsZeroWhenAbsentAndTheDefaultWhenNotANumber) {
    const LongProperty big("big", 7);
    EXPECT_EQ(big.Value(), 0);

    struct Case {
        const char* stored;
        std::int64_t expected;
    };
    // The entire text has to be the number, so a leading space, a plus sign or trailing letters
    // make it invalid. 9223372036854775808 is one past the largest value and counts as invalid
    // too, not as the maximum.
    const Case cases[] = {
        {"123", 123},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"9223372036854775808", 7},
        {"", 7},
        {"abc", 7},
        {"12abc", 7},
        {" 12", 7},
        {"+12", 7},
        {"1.5", 7},
    };
    for (const Case& c : cases) {
        store.SetString("big", c.stored);
        EXPECT_EQ(big.Value(), c.expected) << '"' << c.stored << '"';
    }
    // An integer under the key is not the text the property writes.
    store.SetInt("big", 5);
    // Reads like an absent key, hence 0 and not 7.
    EXPECT_EQ(big.Value(), 0);
}

} // namespace
} // namespace Orvane::PersistenceStorage
