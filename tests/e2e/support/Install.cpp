/*
 * Fills data folders for the game by opening a shared store on the folder, writing the values and
 * closing it again, so a session can then open the same folder itself. The helpers must therefore
 * run while no session has the stores open. The level check at the end writes nothing and reads
 * the running game instead.
 */
#include "tests/e2e/support/Install.h"

#include <unistd.h>

#include "framework/persistence/Storage.h"
#include "framework/ui/WhiteLoadingBackground.h"
#include "gameplay/game/GMgr.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFile.h"

namespace e2e {

namespace fs = std::filesystem;
using Orvane::PersistenceStorage::Storage;

void WriteStartLevel(const fs::path& dir, int level, bool pastWipes) {
    storage::PreferenceStore::Instance().Open(dir);
    Storage::LevelTotal.SetValue(level);
    if (pastWipes) {
        Storage::FirstSaveClean.SetValue(false);
        Storage::V2_CleanSave.SetValue(false);
    }
    storage::PreferenceStore::Instance().Save();
    storage::PreferenceStore::Instance().Close();
}

fs::path FreshInstall(const std::string& name, int level) {
    // The process id keeps runs side by side apart, while the same name within one process wipes
    // the earlier folder.
    const fs::path dir = fs::temp_directory_path() / ("wc-bench-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteStartLevel(dir, level, level > 0);
    return dir;
}

void WriteBuiltSites(const fs::path& dir, int level) {
    storage::SaveFile::Instance().Open(dir);
    // The keys start at the level's remainder by 8: level 10 writes unlockable_2 to unlockable_7.
    for (int i = 0; i < 6; ++i)
        storage::SaveFile::Instance().Save(
            "unlockable_" + std::to_string(level % 8 + i),
            R"({"IsUnlocked":true,"requiredResources":[],"AllCollected":true,"GameobjectActive":true})");
    storage::SaveFile::Instance().Close();
}

void WriteRentedField(const fs::path& dir, int level) {
    storage::SaveFile::Instance().Open(dir);
    // Offsets 8 to 10 continue after those six: level 10 writes unlockable_10 to unlockable_12.
    for (int i = 8; i < 11; ++i)
        storage::SaveFile::Instance().Save(
            "unlockable_" + std::to_string(level % 8 + i),
            R"({"IsUnlocked":true,"requiredResources":[],"AllCollected":true,"GameobjectActive":true})");
    storage::SaveFile::Instance().Close();
}

bool LevelPlaying(int level) {
    auto gm = Orvane::GMgr::Instance();
    // No manager or no cover counts as not playing.
    auto* cover = gm ? gm->loading.Get() : nullptr;
    return gm && gm->GameRunning && gm->CurrentLevelNumber() == level && cover && !cover->IsShown();
}

} // namespace e2e
