// Opening views of forest and mine levels as the game's own program draws them offscreen at a
// fixed frame, on the wide desktop screen and on the tall phone screen, compared with committed
// golden pictures, so a change that breaks how a level looks or frames fails here. Each golden
// shows the avatar, the open build site and its price row above the pad, and the boat with its
// price clear of the HUD. Two more show a forest and a mine level whose sites are all built, their
// factories, workers and carriers at work, two the lab's site with its price, after a walk from
// the spawn point to it on level 2, and two a mine level whose iridium field is open on both
// sides and rented: the avatar rides the vehicle among the crystals.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/persistence/Storage.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFile.h"
#include "tests/platform/render/ImageCompare.h"

namespace fs = std::filesystem;
using Orvane::PersistenceStorage::Storage;

namespace {

// The build sites before the boat, forest and mine: their records come first in a level.
int SitesBeforeTheBoat(int level) {
    return level < 8 ? 7 : 6;
}

// The mine's iridium sites come after the boat and the lab's site: the rental, then the two side
// sites.
constexpr int kIridiumSitesFrom = 2;
constexpr int kIridiumSites = 3;

// Draws level `level` after `frames` frames of a data folder that starts there; with `built`,
// every build site of the level is recorded as paid, as after a relaunch late in the level; with
// `riding` the iridium field's sites are too, so the level starts with a ride; with a `script` (a
// file of tests/e2e/data) the player's input comes from it.
std::string Screenshot(int level, int frames, bool phone, bool built = false, const std::string& script = "",
                       bool riding = false) {
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("level_image_" + std::to_string(level) + (phone ? "_phone" : "") +
                                          (built ? "_built" : "") + (riding ? "_riding" : ""));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    storage::PreferenceStore::Instance().Open(dir / "data");
    Storage::LevelTotal.SetValue(level);
    Storage::FirstSaveClean.SetValue(false);
    Storage::V2_CleanSave.SetValue(false);
    storage::PreferenceStore::Instance().Save();
    storage::PreferenceStore::Instance().Close();
    if (built) {
        storage::SaveFile::Instance().Open(dir / "data");
        std::vector<int> paid;
        for (int i = 0; i < SitesBeforeTheBoat(level); ++i)
            paid.push_back(i);
        if (riding)
            for (int i = 0; i < kIridiumSites; ++i)
                paid.push_back(SitesBeforeTheBoat(level) + kIridiumSitesFrom + i);
        for (int i : paid)
            storage::SaveFile::Instance().Save(
                "unlockable_" + std::to_string(level % 8 + i),
                R"({"IsUnlocked":true,"requiredResources":[],"AllCollected":true,"GameobjectActive":true})");
        storage::SaveFile::Instance().Close();
    }

    const std::string shot = (dir / "shot.png").string();
    const std::string cmd = std::string("cd '") + WC_SOURCE_DIR + "' && env -u DISPLAY -u WAYLAND_DISPLAY '" +
                            WOODCUTTER_BIN + "' --scene Orvane_MainScene --screenshot '" + shot +
                            "' --frames " + std::to_string(frames) + (phone ? " --phone" : "") +
                            " --seed 1 --data-dir '" + (dir / "data").string() + "'" +
                            (script.empty() ? std::string() : " --script 'tests/e2e/data/" + script + "'") +
                            " > '" + (dir / "log.txt").string() + "' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "see " << (dir / "log.txt");
    return shot;
}

struct ImageCase {
    int level;
    bool phone;
    bool built = false;
    bool lab = false;
    bool riding = false;
};

std::string CaseName(const ImageCase& c) {
    return "level" + std::to_string(c.level) +
           (c.riding  ? "_iridium"
            : c.built ? "_production"
                      : "") +
           (c.lab ? "_lab" : "") + (c.phone ? "_phone" : "");
}

void PrintTo(const ImageCase& c, std::ostream* os) {
    *os << CaseName(c);
}

class LevelImage : public ::testing::TestWithParam<ImageCase> {};

// 700 frames: past the level load, the camera's look at the mine on level 8 and the level title
// that shrinks away 10 s into every level after the first; the walk to the lab ends at 8.5 s.
TEST_P(LevelImage, OpeningViewMatchesItsGolden) {
    const ImageCase& c = GetParam();
    const std::string walk = !c.lab ? "" : c.phone ? "walk_to_lab_phone.jsonl" : "walk_to_lab.jsonl";
    rendertest::ExpectMatchesGolden(Screenshot(c.level, c.lab ? 720 : 700, c.phone, c.built, walk, c.riding),
                                    CaseName(c) + ".png");
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelImage,
                         ::testing::Values(ImageCase{0, false}, ImageCase{0, true}, ImageCase{3, false},
                                           ImageCase{3, true}, ImageCase{8, false}, ImageCase{8, true},
                                           ImageCase{15, false}, ImageCase{15, true},
                                           ImageCase{5, false, true}, ImageCase{13, false, true},
                                           ImageCase{2, false, false, true}, ImageCase{2, true, false, true},
                                           ImageCase{15, false, true, false, true},
                                           ImageCase{15, true, true, false, true}),
                         [](const auto& paramInfo) { return CaseName(paramInfo.param); });

} // namespace
