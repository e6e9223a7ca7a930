#pragma once

// A level change that no kill can tear. The level counter ("level_total") lives in the preference
// store and the level's records ("unlockable_*", "factory_*", "lumberman_*") in the save file, two
// files that cannot share a transaction; the save file's "level_records" record names the level
// its records belong to, so that a launch can tell which file got ahead and put the other right.
#include <functional>
#include <string_view>

namespace Orvane::PersistenceStorage {

// The save-file records that belong to the level in play; a level change wipes them.
inline constexpr std::string_view kLevelRecordPrefixes[] = {"unlockable_", "factory_", "lumberman_"};

// The save-file record naming the level those records belong to: {"level":L}, and while a change
// to L is under way {"level":L,"from":F}.
inline constexpr std::string_view kLevelRecordsKey = "level_records";

// Moves the game on to level `to`, in this order:
//   1. one save-file transaction: the level's records wiped, whatever saveAlso saves (the
//      player's totals after the boat), and "level_records" = {"level":to,"from":<level_total>};
//   2. one preference-store group: "level_total" = to, and whatever prefsAlso writes (the other
//      values a new level starts from);
//   3. "level_records" = {"level":to}.
// Killed after 1 and before 2, the next launch's CheckLevelRecords completes the change; at any
// other point the files are already in step. A write that fails is kept and written again, and
// CheckLevelRecords also settles the case where the counter reached its file and the save file
// did not.
void ChangeLevel(int to, const std::function<void()>& saveAlso = {},
                 const std::function<void()>& prefsAlso = {});

// What CheckLevelRecords found.
enum class LevelRecordsState {
    // The records belong to the level the counter names.
    InStep,
    // No readable "level_records" (a first launch, an older save): it now names the counter's level.
    Marked,
    // A change was cut short after the save file's step: the counter was raised to its level.
    Completed,
    // The records belong to another level than the counter's: they were wiped.
    Wiped,
};

// At launch, once both stores are open and before the level is built: brings the save file's
// level records and the level counter into step (see LevelRecordsState). prefsAlso runs in the
// preference group that sets the counter when a level is Completed, and after a Wipe, so the
// level starts as a new one does.
LevelRecordsState CheckLevelRecords(const std::function<void()>& prefsAlso = {});

} // namespace Orvane::PersistenceStorage
