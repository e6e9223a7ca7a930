#include "framework/persistence/LevelChange.h"

#include "framework/persistence/Storage.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFile.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace Orvane::PersistenceStorage {
namespace {

struct LevelRecords {
    int level = 0;
    std::optional<int> from;
};

std::string Encode(int level, std::optional<int> from = std::nullopt) {
    nlohmann::json record{{"level", level}};
    if (from) record["from"] = *from;
    return record.dump();
}

// The "level_records" record, or nothing when it is absent or not a record of that shape.
std::optional<LevelRecords> ReadLevelRecords() {
    const std::optional<std::string> text = storage::SaveFile::Instance().Load(kLevelRecordsKey);
    if (!text) return std::nullopt;
    const nlohmann::json record = nlohmann::json::parse(*text, nullptr, false);
    if (!record.is_object()) return std::nullopt;
    const auto level = record.find("level");
    if (level == record.end() || !level->is_number_integer()) return std::nullopt;
    LevelRecords result;
    // Out-of-range numbers are as unreadable as text.
    const auto asInt = [](const nlohmann::json& n) -> std::optional<int> {
        const auto v = n.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
        return static_cast<int>(v);
    };
    const std::optional<int> l = asInt(*level);
    if (!l) return std::nullopt;
    result.level = *l;
    if (const auto from = record.find("from"); from != record.end()) {
        if (!from->is_number_integer()) return std::nullopt;
        result.from = asInt(*from);
        if (!result.from) return std::nullopt;
    }
    return result;
}

void WipeLevelRecords(storage::SaveFile& file) {
    for (std::string_view prefix : kLevelRecordPrefixes)
        file.DeleteKeysWithPrefix(prefix);
}

void RaiseCounter(int to, const std::function<void()>& prefsAlso) {
    storage::PreferenceStore::Group group;
    Storage::LevelTotal.SetValue(to);
    if (prefsAlso) prefsAlso();
}

} // namespace

void ChangeLevel(int to, const std::function<void()>& saveAlso, const std::function<void()>& prefsAlso) {
    storage::SaveFile& file = storage::SaveFile::Instance();
    const int from = Storage::LevelTotal.Value();
    {
        storage::SaveFile::Group group(file);
        WipeLevelRecords(file);
        if (saveAlso) saveAlso();
        file.Save(kLevelRecordsKey, Encode(to, from));
    }
    RaiseCounter(to, prefsAlso);
    file.Save(kLevelRecordsKey, Encode(to));
}

LevelRecordsState CheckLevelRecords(const std::function<void()>& prefsAlso) {
    storage::SaveFile& file = storage::SaveFile::Instance();
    const int counter = Storage::LevelTotal.Value();
    const std::optional<LevelRecords> records = ReadLevelRecords();
    if (!records) {
        file.Save(kLevelRecordsKey, Encode(counter));
        return LevelRecordsState::Marked;
    }
    if (records->level == counter) {
        if (records->from) file.Save(kLevelRecordsKey, Encode(counter));
        return LevelRecordsState::InStep;
    }
    if (records->from && *records->from == counter) {
        // The save file moved on and the counter did not: the old level's records are gone, so
        // the change is finished rather than undone, in the order of ChangeLevel.
        WipeLevelRecords(file);
        RaiseCounter(records->level, prefsAlso);
        file.Save(kLevelRecordsKey, Encode(records->level));
        return LevelRecordsState::Completed;
    }
    // The counter names a level these records are not from (it moved without the save file, or
    // was set by hand or by a tool): that level starts fresh.
    {
        storage::SaveFile::Group group(file);
        WipeLevelRecords(file);
        file.Save(kLevelRecordsKey, Encode(counter));
    }
    if (prefsAlso) {
        storage::PreferenceStore::Group group;
        prefsAlso();
    }
    return LevelRecordsState::Wiped;
}

} // namespace Orvane::PersistenceStorage
