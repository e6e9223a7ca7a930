/*
 * Checks each saved game entry against a literal table of its key and default, then reads and
 * writes some of them to see how they meet the preference store. The tables feed one templated
 * helper, which runs while the store is still empty, so what it reads can come only from the
 * defaults. The later tests compare the store's raw contents with what the properties report, in
 * both directions. Keys and defaults are repeated here on purpose as plain literals: changing one
 * in Storage alone makes a test fail, as existing saves would no longer be found under the new
 * key.
 */
#include "framework/persistence/Storage.h"

#include "tests/framework/persistence/PersistenceTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace Orvane::PersistenceStorage {
namespace {

using StorageTest = testing::StoreTest;

// One expected row. It holds a reference to the property, not a copy, so a read through the row
// sees the store as it is at that moment.
template <typename T>
struct Entry {
    const char* field;
    const Property<T>& property;
    const char* key;
    T defaultValue;
};

// The key can differ from the field name, not only in case: V2_CleanSave is kept under "V2_Save".
const Entry<bool> kBoolEntries[] = {
    {"FirstGameLaunch", *Storage::FirstGameLaunch, "first_game_launch", true},
    {"IDFA_Accepted", *Storage::IDFA_Accepted, "IDFA_Accepted", false},
    {"AreTermsAccepted", *Storage::AreTermsAccepted, "are_terms_accepted", false},
    {"FirstSaveClean", *Storage::FirstSaveClean, "FirstSaveClean", true},
    {"V2_CleanSave", *Storage::V2_CleanSave, "V2_Save", true},
    {"SoundEnabled", *Storage::SoundEnabled, "sound_enabled", true},
    {"VibrationEnabled", *Storage::VibrationEnabled, "vibration_enabled", true},
    {"RateUsCompleted", *Storage::RateUsCompleted, "RateUsCompleted", false},
    {"WaitingForFirstRateUs", *Storage::WaitingForFirstRateUs, "WaitingForFirstRateUs", true},
};

// Two defaults are not zero: -1 for PreviousWeaponUnlockedLevel, which keeps it distinct from
// level 0, and 900 for NextPlaytimeRateUs.
const Entry<int> kIntEntries[] = {
    {"BossIndex", *Storage::BossIndex, "BossIndex", 0},
    {"PlayerWeaponLevel", *Storage::PlayerWeaponLevel, "Player_Weapon_Level", 0},
    {"PreviousWeaponUnlockedLevel", *Storage::PreviousWeaponUnlockedLevel, "PreviousWeaponUnlockedLevel", -1},
    {"ExtraTrees", *Storage::ExtraTrees, "ExtraTrees", 0},
    {"ExtraLumbermans", *Storage::ExtraLumbermans, "ExtraLumbermans", 0},
    {"ChestSpawnIndex", *Storage::ChestSpawnIndex, "ChestSpawnIndex", 0},
    {"GoldenAxeSpawnIndex", *Storage::GoldenAxeSpawnIndex, "GoldenAxeSpawnIndex", 0},
    {"LevelTotal", *Storage::LevelTotal, "level_total", 0},
    {"TotalPlaytime", *Storage::TotalPlaytime, "TotalPlaytime", 0},
    {"NextPlaytimeRateUs", *Storage::NextPlaytimeRateUs, "NextPlaytimeRateUs", 900},
};

const Entry<std::string> kStringEntries[] = {
    {"UserId", *Storage::UserId, "UserId", ""},
    {"AB_GA_CohortName", *Storage::AB_GA_CohortName, "AB_GA_CohortName", "Default"},
    {"USInstallationDate", *Storage::USInstallationDate, "USInstallationDate", ""},
    {"UA_UserType", *Storage::UA_UserType, "UA_UserType", ""},
    {"UA_MediaSource", *Storage::UA_MediaSource, "UA_MediaSource", ""},
    {"UA_Campaign", *Storage::UA_Campaign, "UA_Campaign", ""},
    {"UA_CreativePack", *Storage::UA_CreativePack, "UA_CreativePack", ""},
    {"AdvertisingId", *Storage::AdvertisingId, "AdvertisingId", ""},
};

template <typename T>
void ExpectFreshDefaults(const Entry<T>& entry) {
    // All rows fail on the same lines below, so the trace is what tells which entry was wrong.
    SCOPED_TRACE(entry.field);
    EXPECT_EQ(entry.property.propertyName, entry.key);
    EXPECT_EQ(entry.property.defaultValue, entry.defaultValue);
    EXPECT_EQ(entry.property.Value(), entry.defaultValue);
}

TEST_F(StorageTest, FreshStoreReadsEveryEntrysDefaultUnderItsKey) {
    for (const auto& entry : kBoolEntries)
        ExpectFreshDefaults(entry);
    for (const auto& entry : kIntEntries)
        ExpectFreshDefaults(entry);
    for (const auto& entry : kStringEntries)
        ExpectFreshDefaults(entry);
    // The one date entry has no table and is checked by hand. Its default is also compared in
    // binary form, which packs the kind together with the ticks, so 0 pins both.
    EXPECT_EQ(Storage::PreviousAppCameBackTime->propertyName, "PreviousAppCameBackTime");
    EXPECT_EQ(Storage::PreviousAppCameBackTime.Value(), DateTime());
    EXPECT_EQ(Storage::PreviousAppCameBackTime->defaultValue.ToBinary(), 0);
    // Reading writes nothing.
    EXPECT_TRUE(store.Dump().empty());
}

TEST_F(StorageTest, FreshStoreValuesTheGameReliesOn) {
    EXPECT_EQ(Storage::LevelTotal.Value(), 0);
    EXPECT_EQ(Storage::NextPlaytimeRateUs.Value(), 900);
    EXPECT_EQ(Storage::PreviousWeaponUnlockedLevel.Value(), -1);
    EXPECT_EQ(Storage::AB_GA_CohortName.Value(), "Default");
    EXPECT_TRUE(Storage::SoundEnabled.Value());
    EXPECT_TRUE(Storage::VibrationEnabled.Value());
}

TEST_F(StorageTest, EntriesWriteUnderTheirKeyWithTheirKind) {
    Storage::LevelTotal.SetValue(3);
    Storage::SoundEnabled.SetValue(false);
    Storage::UA_Campaign.SetValue("spring");
    // The binary form of a UTC date is its ticks plus 2^62: 638460918150000000 +
    // 4611686018427387904 = 5250146936577387904. The dump holds that number as a string, and the
    // flag above as the integer 0.
    Storage::PreviousAppCameBackTime.SetValue(DateTime(638460918150000000, DateTimeKind::Utc));

    const nlohmann::json dump = store.Dump();
    EXPECT_EQ(dump, nlohmann::json::parse(R"({
        "level_total": 3,
        "sound_enabled": 0,
        "UA_Campaign": "spring",
        "PreviousAppCameBackTime": "5250146936577387904"
    })"));
}

TEST_F(StorageTest, EveryAccessReachesTheStore) {
    Storage::LevelTotal.SetValue(4);
    Storage::LevelTotal.SetValue(5);
    EXPECT_EQ(Storage::LevelTotal.Value(), 5);

    // Writing behind the property's back shows that it keeps no copy: a remembered 5 would fail
    // here. Increase likewise starts from the stored 6 and writes 7.
    store.SetInt("level_total", 6);
    EXPECT_EQ(Storage::LevelTotal.Value(), 6);
    Storage::LevelTotal->Increase(1);
    EXPECT_EQ(store.GetInt("level_total"), 7);

    // A stored flag is not true merely for being nonzero: 2 reads as false, although this entry's
    // default is true.
    store.SetInt("sound_enabled", 2);
    EXPECT_FALSE(Storage::SoundEnabled.Value());
}

} // namespace
} // namespace Orvane::PersistenceStorage
