// The first forest level and the first mine level as the game's own program draws them
// offscreen at a fixed frame, compared with committed golden pictures, so a change that breaks
// how a level looks fails here.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "framework/persistence/Storage.h"
#include "platform/storage/PreferenceStore.h"
#include "tests/platform/render/ImageCompare.h"

namespace fs = std::filesystem;
using Orvane::PersistenceStorage::Storage;

namespace {

// Draws level `level` after `frames` frames of a data folder that starts there.
std::string Screenshot(int level, int frames) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("level_image_" + std::to_string(level));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    storage::PreferenceStore::Instance().Open(dir / "data");
    Storage::LevelTotal.SetValue(level);
    Storage::FirstSaveClean.SetValue(false);
    Storage::V2_CleanSave.SetValue(false);
    storage::PreferenceStore::Instance().Save();
    storage::PreferenceStore::Instance().Close();

    const std::string shot = (dir / "shot.png").string();
    const std::string cmd = std::string("cd '") + WC_SOURCE_DIR +
                            "' && env -u DISPLAY -u WAYLAND_DISPLAY '" + WOODCUTTER_BIN + "' --screenshot '" +
                            shot + "' --frames " + std::to_string(frames) + " --seed 1 --data-dir '" +
                            (dir / "data").string() + "' > '" + (dir / "log.txt").string() + "' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "see " << (dir / "log.txt");
    return shot;
}

// Past the level load and, on level 8, past the camera's look at the mine.
TEST(LevelImage, FirstForestLevelMatchesItsGolden) {
    rendertest::ExpectMatchesGolden(Screenshot(0, 300), "level0.png");
}

TEST(LevelImage, FirstMineLevelMatchesItsGolden) {
    rendertest::ExpectMatchesGolden(Screenshot(8, 300), "level8.png");
}

} // namespace
