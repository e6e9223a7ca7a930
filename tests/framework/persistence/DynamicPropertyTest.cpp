/*
 * Checks properties that hold one stored value per member, where the member's text is joined to a
 * base name to make the store key. Values go in through the property and are read back from the
 * store directly, or the other way round, so that both the key and the stored form are pinned
 * down.
 */
#include "framework/persistence/DynamicProperty.h"

#include "tests/framework/persistence/PersistenceTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <climits>

namespace Orvane::PersistenceStorage {
namespace {

using DynamicPropertyTest = testing::StoreTest;

TEST_F(DynamicPropertyTest, MemberKeyIsTheBaseNameFollowedByTheMemberText) {
    DynamicIntProperty<int> byIndex("Slot", 0);
    DynamicStringProperty<std::string> byName("Name_", "");
    DynamicIntProperty<std::optional<int>> optional("Count", 0);

    byIndex.SetValue(3, 7);
    byIndex.SetValue(-1, 8);
    byName.SetValue("boat", "blue");
    optional.SetValue(std::nullopt, 9);
    optional.SetValue(12, 10);

    EXPECT_EQ(store.GetInt("Slot3"), 7);
    EXPECT_EQ(store.GetInt("Slot-1"), 8);
    EXPECT_EQ(store.GetString("Name_boat"), "blue");
    // A missing member adds nothing to the base name.
    EXPECT_EQ(store.GetInt("Count"), 9);
    EXPECT_EQ(store.GetInt("Count12"), 10);
    // Five writes made five entries, so no two members shared a key.
    EXPECT_EQ(store.Dump().size(), 5u);
}

TEST_F(DynamicPropertyTest, MembersReadTheirOwnValueOrTheDefault) {
    DynamicIntProperty<int> slots("Slot", 900);
    slots.SetValue(1, 5);

    EXPECT_EQ(slots.Value(1), 5);
    EXPECT_EQ(slots.Value(2), 900);
    EXPECT_EQ(DynamicStringProperty<int>("Name", "Default").Value(4), "Default");
}

TEST_F(DynamicPropertyTest, BoolMemberIsTrueExactlyWhenTheStoredIntegerIsOne) {
    DynamicBoolProperty<int> flags("Flag", true);
    EXPECT_TRUE(flags.Value(0));

    flags.SetValue(0, false);
    // The fallback 99 tells a stored 0 from an absent key.
    EXPECT_EQ(store.GetInt("Flag0", 99), 0);
    EXPECT_FALSE(flags.Value(0));
    flags.SetValue(0, true);
    EXPECT_EQ(store.GetInt("Flag0", 99), 1);

    // 2 is neither of the values SetValue writes. It reads as false even though the default is
    // true, because the default is for absent keys.
    store.SetInt("Flag1", 2);
    EXPECT_FALSE(flags.Value(1));
}

// The first increase starts from the default, as nothing is stored yet: 1 + 4 + 4 = 9. Member 3
// stays at 1.
TEST_F(DynamicPropertyTest, IncreaseAddsToOneMember) {
    DynamicIntProperty<int> counts("Count", 1);
    counts.Increase(2, 4);
    counts.Increase(2, 4);
    EXPECT_EQ(counts.Value(2), 9);
    EXPECT_EQ(counts.Value(3), 1);

    // Past the top of int the sum wraps round to INT_MIN instead of stopping at INT_MAX.
    counts.SetValue(5, INT_MAX);
    counts.Increase(5, 1);
    EXPECT_EQ(counts.Value(5), INT_MIN);
}

} // namespace
} // namespace Orvane::PersistenceStorage
