// levelset: writes the stored level counter into a data folder, so that the game, a screenshot or
// a playthrough starts on that level.
//
//   levelset --data-dir DIR --level N
//
// The folder is marked as an install that has played before: its one-time save wipes are behind
// it, so the counter is not taken back to a world's first level on the next launch.
#include <cstdio>
#include <filesystem>
#include <string>

#include "framework/persistence/Storage.h"
#include "platform/storage/PreferenceStore.h"

using Orvane::PersistenceStorage::Storage;

int main(int argc, char** argv) {
    std::filesystem::path dir;
    int level = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--data-dir") {
            dir = argv[i + 1];
        } else if (arg == "--level") {
            try {
                level = std::stoi(argv[i + 1]);
            } catch (const std::exception&) {
                level = -1;
            }
        }
    }
    if (dir.empty() || level < 0 || argc != 5) {
        std::fprintf(stderr, "usage: levelset --data-dir DIR --level N (N >= 0)\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    auto& store = storage::PreferenceStore::Instance();
    if (!store.Open(dir) || !store.IsOpenOnDisk()) {
        std::fprintf(stderr, "levelset: cannot open the preference store in %s\n", dir.c_str());
        return 1;
    }
    Storage::LevelTotal.SetValue(level);
    Storage::FirstSaveClean.SetValue(false);
    Storage::V2_CleanSave.SetValue(false);
    store.Save();
    store.Close();
    std::printf("level counter %d stored in %s\n", level, dir.c_str());
    return 0;
}
