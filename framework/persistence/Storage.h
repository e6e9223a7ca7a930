#pragma once

#include "framework/persistence/Property.h"

namespace Orvane::PersistenceStorage {

namespace detail {

// The game-wide persistent values, created in this order the first time any of them is used.
struct StorageTable {
    BoolProperty FirstGameLaunch{"first_game_launch", true};
    BoolProperty IDFA_Accepted{"IDFA_Accepted", false};
    BoolProperty AreTermsAccepted{"are_terms_accepted", false};
    StringProperty UserId{"UserId", ""};
    StringProperty AB_GA_CohortName{"AB_GA_CohortName", "Default"};
    StringProperty USInstallationDate{"USInstallationDate", ""};
    StringProperty UA_UserType{"UA_UserType", ""};
    StringProperty UA_MediaSource{"UA_MediaSource", ""};
    StringProperty UA_Campaign{"UA_Campaign", ""};
    StringProperty UA_CreativePack{"UA_CreativePack", ""};
    StringProperty AdvertisingId{"AdvertisingId", ""};
    DateTimeProperty PreviousAppCameBackTime{"PreviousAppCameBackTime", DateTime()};
    IntProperty BossIndex{"BossIndex", 0};
    BoolProperty FirstSaveClean{"FirstSaveClean", true};
    BoolProperty V2_CleanSave{"V2_Save", true};
    BoolProperty SoundEnabled{"sound_enabled", true};
    BoolProperty VibrationEnabled{"vibration_enabled", true};
    IntProperty PlayerWeaponLevel{"Player_Weapon_Level", 0};
    IntProperty PreviousWeaponUnlockedLevel{"PreviousWeaponUnlockedLevel", -1};
    IntProperty ExtraTrees{"ExtraTrees", 0};
    IntProperty ExtraLumbermans{"ExtraLumbermans", 0};
    IntProperty ChestSpawnIndex{"ChestSpawnIndex", 0};
    IntProperty GoldenAxeSpawnIndex{"GoldenAxeSpawnIndex", 0};
    IntProperty LevelTotal{"level_total", 0};
    BoolProperty RateUsCompleted{"RateUsCompleted", false};
    BoolProperty WaitingForFirstRateUs{"WaitingForFirstRateUs", true};
    IntProperty TotalPlaytime{"TotalPlaytime", 0};
    IntProperty NextPlaytimeRateUs{"NextPlaytimeRateUs", 900};
};

// The one table, made on first use.
StorageTable& TheStorageTable();

template <typename Member>
struct MemberType;
template <typename P, typename C>
struct MemberType<P C::*> {
    using type = P;
};

// One entry of Storage: an empty constant that forwards to its property in the table.
template <auto Member>
class StorageEntry {
public:
    using PropertyType = typename MemberType<decltype(Member)>::type;
    using ValueType = typename PropertyType::ValueType;

    // The stored value (the entry's default when there is none).
    ValueType Value() const { return Get().Value(); }
    // Writes value to the store at once.
    void SetValue(const ValueType& value) const { Get().SetValue(value); }

    // The property itself, for its key, default and Increase.
    PropertyType& operator*() const { return Get(); }
    PropertyType* operator->() const { return &Get(); }

private:
    static PropertyType& Get() { return TheStorageTable().*Member; }
};

} // namespace detail

// The game-wide persistent values, read and written as Storage::LevelTotal.Value() and
// Storage::LevelTotal.SetValue(n); the property itself is Storage::LevelTotal->... or
// *Storage::LevelTotal.
//
// Each entry is a constant without state, so it is usable from any static initialiser without an
// order-of-initialisation hazard; the properties behind the entries live in one table that is
// built, all entries in the listed order, the first time any entry is used, and lasts until exit.
class Storage {
public:
    Storage() = delete;

    static constexpr detail::StorageEntry<&detail::StorageTable::FirstGameLaunch> FirstGameLaunch{};
    static constexpr detail::StorageEntry<&detail::StorageTable::IDFA_Accepted> IDFA_Accepted{};
    static constexpr detail::StorageEntry<&detail::StorageTable::AreTermsAccepted> AreTermsAccepted{};
    static constexpr detail::StorageEntry<&detail::StorageTable::UserId> UserId{};
    static constexpr detail::StorageEntry<&detail::StorageTable::AB_GA_CohortName> AB_GA_CohortName{};
    static constexpr detail::StorageEntry<&detail::StorageTable::USInstallationDate> USInstallationDate{};
    static constexpr detail::StorageEntry<&detail::StorageTable::UA_UserType> UA_UserType{};
    static constexpr detail::StorageEntry<&detail::StorageTable::UA_MediaSource> UA_MediaSource{};
    static constexpr detail::StorageEntry<&detail::StorageTable::UA_Campaign> UA_Campaign{};
    static constexpr detail::StorageEntry<&detail::StorageTable::UA_CreativePack> UA_CreativePack{};
    static constexpr detail::StorageEntry<&detail::StorageTable::AdvertisingId> AdvertisingId{};
    static constexpr detail::StorageEntry<&detail::StorageTable::PreviousAppCameBackTime>
        PreviousAppCameBackTime{};
    static constexpr detail::StorageEntry<&detail::StorageTable::BossIndex> BossIndex{};
    static constexpr detail::StorageEntry<&detail::StorageTable::FirstSaveClean> FirstSaveClean{};
    static constexpr detail::StorageEntry<&detail::StorageTable::V2_CleanSave> V2_CleanSave{};
    static constexpr detail::StorageEntry<&detail::StorageTable::SoundEnabled> SoundEnabled{};
    static constexpr detail::StorageEntry<&detail::StorageTable::VibrationEnabled> VibrationEnabled{};
    static constexpr detail::StorageEntry<&detail::StorageTable::PlayerWeaponLevel> PlayerWeaponLevel{};
    static constexpr detail::StorageEntry<&detail::StorageTable::PreviousWeaponUnlockedLevel>
        PreviousWeaponUnlockedLevel{};
    static constexpr detail::StorageEntry<&detail::StorageTable::ExtraTrees> ExtraTrees{};
    static constexpr detail::StorageEntry<&detail::StorageTable::ExtraLumbermans> ExtraLumbermans{};
    static constexpr detail::StorageEntry<&detail::StorageTable::ChestSpawnIndex> ChestSpawnIndex{};
    static constexpr detail::StorageEntry<&detail::StorageTable::GoldenAxeSpawnIndex> GoldenAxeSpawnIndex{};
    static constexpr detail::StorageEntry<&detail::StorageTable::LevelTotal> LevelTotal{};
    static constexpr detail::StorageEntry<&detail::StorageTable::RateUsCompleted> RateUsCompleted{};
    static constexpr detail::StorageEntry<&detail::StorageTable::WaitingForFirstRateUs>
        WaitingForFirstRateUs{};
    static constexpr detail::StorageEntry<&detail::StorageTable::TotalPlaytime> TotalPlaytime{};
    static constexpr detail::StorageEntry<&detail::StorageTable::NextPlaytimeRateUs> NextPlaytimeRateUs{};
};

} // namespace Orvane::PersistenceStorage
