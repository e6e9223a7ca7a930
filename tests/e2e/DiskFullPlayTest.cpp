// A disk that fills up while the game plays: the payments, the boat and the level change made
// meanwhile stay in play, and once the disk has room (while playing on, or only when the game
// closes) the files hold exactly the values in play.
#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "framework/persistence/Storage.h"
#include "gameplay/game/GMgr.h"
#include "platform/engine/Time.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFile.h"
#include "tests/e2e/support/Autopilot.h"
#include "tests/e2e/support/GameSession.h"
#include "tests/e2e/support/ScratchDir.h"
#include "tests/platform/storage/FaultVfs.h"

namespace fs = std::filesystem;
using Orvane::GMgr;
using Orvane::PersistenceStorage::Storage;
using storage::testing::FaultVfs;

namespace {

bool LevelRunning(int level) {
    auto gm = GMgr::Instance();
    return gm && gm->GameRunning && gm->CurrentLevelNumber() == level;
}

// Plays with the autopilot for `gameSeconds`, or until `level` runs when it is not negative.
bool Play(e2e::GameSession& s, e2e::Autopilot& pilot, double gameSeconds, int level = -1) {
    const double end = engine::Time::timeAsDouble() + gameSeconds;
    while (!(level >= 0 && LevelRunning(level)) && engine::Time::timeAsDouble() < end) {
        pilot.Step();
        s.Frame();
    }
    return level < 0 || LevelRunning(level);
}

struct Case {
    const char* name;
    // The disk has room again while the game plays on; otherwise only once it has ended.
    bool roomDuringPlay;
};

class DiskFullPlayTest : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { FaultVfs::Install(); }
    void TearDown() override { FaultVfs::DiskFull() = false; }
};

TEST_P(DiskFullPlayTest, WhatWasPlayedOnAFullDiskReachesTheFilesOnceItHasRoom) {
    e2e::ScratchDir dir(std::string("disk-full-") + GetParam().name);
    nlohmann::json prefsInPlay, saveInPlay;
    {
        e2e::GameSession s(dir.path());
        e2e::Autopilot pilot;
        ASSERT_TRUE(Play(s, pilot, 30, 0)) << "level 0 did not load";
        ASSERT_TRUE(Play(s, pilot, 20));

        // The disk fills up before the boat is paid: the level change and level 1's first
        // payments are made with nothing reaching the files.
        FaultVfs::DiskFull() = true;
        ASSERT_TRUE(Play(s, pilot, 900, 1)) << "level 0 not completed; autopilot: " << pilot.Goal();
        ASSERT_TRUE(Play(s, pilot, 15));
        EXPECT_FALSE(storage::PreferenceStore::Instance().InStep());
        EXPECT_FALSE(storage::SaveFile::Instance().InStep());
        EXPECT_EQ(Storage::LevelTotal.Value(), 1);

        if (GetParam().roomDuringPlay) {
            FaultVfs::DiskFull() = false;
            ASSERT_TRUE(Play(s, pilot, 5));
            EXPECT_TRUE(storage::PreferenceStore::Instance().InStep());
            EXPECT_TRUE(storage::SaveFile::Instance().InStep());
        }
        s.Quit();
        FaultVfs::DiskFull() = false;
        prefsInPlay = storage::PreferenceStore::Instance().Dump();
        saveInPlay = storage::SaveFile::Instance().Dump();
    } // the game closes

    storage::PreferenceStore prefs;
    ASSERT_TRUE(prefs.Open(dir.path()));
    EXPECT_EQ(prefs.Dump(), prefsInPlay);
    EXPECT_EQ(prefs.GetInt(Storage::LevelTotal->propertyName, -1), 1);
    storage::SaveFile save;
    ASSERT_TRUE(save.Open(dir.path()));
    EXPECT_EQ(save.Dump(), saveInPlay);
}

INSTANTIATE_TEST_SUITE_P(Disk, DiskFullPlayTest,
                         ::testing::Values(Case{"RoomDuringPlay", true}, Case{"RoomOnlyAtClose", false}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
