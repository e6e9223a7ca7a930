// Data folders that open the game where a test or a benchmark wants it, as the playthrough starts
// a level: the stored counter written before the game reads it, and past level 0 the install's
// one-time wipes behind it.
#pragma once

#include <filesystem>
#include <string>

namespace e2e {

// Writes into the data folder `dir` the stored values that open the game on `level`, past the
// install's one-time wipes when `pastWipes`.
void WriteStartLevel(const std::filesystem::path& dir, int level, bool pastWipes = true);

// A fresh data folder of this process's own under the temp folder, `name` in its name, that
// opens the game on `level`.
std::filesystem::path FreshInstall(const std::string& name, int level);

// Records the six build sites of `level`'s world before its boat as paid, as a relaunch late in
// the level finds them.
void WriteBuiltSites(const std::filesystem::path& dir, int level);

// Records a mine level's iridium sites as paid: its rental, so the level starts with a ride, and
// both side sites. They come after the six sites, the boat and the lab's site.
void WriteRentedField(const std::filesystem::path& dir, int level);

// Whether `level` is being played: the game runs on it and its cover is off.
bool LevelPlaying(int level);

} // namespace e2e
