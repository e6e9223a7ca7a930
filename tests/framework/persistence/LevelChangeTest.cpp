// A level change across the preference store and the save file: wherever the process dies, the
// next launch finds the old level exactly as it was saved or the new level fresh.
#include "framework/persistence/LevelChange.h"

#include "framework/persistence/Storage.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFile.h"

#include "tests/platform/storage/FaultVfs.h"
#include "tests/platform/storage/StorageTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace Orvane::PersistenceStorage {
namespace {

namespace fs = std::filesystem;
using storage::PreferenceStore;
using storage::SaveFile;
using storage::testing::FaultVfs;
using storage::testing::TempDir;

// The level-3 state the game last saved, and what the player holds after paying the boat.
const nlohmann::json kOldRecords = nlohmann::json::parse(R"({
    "unlockable_0": {"IsUnlocked": true},
    "unlockable_4": {"IsUnlocked": false, "paid": [5, 0]},
    "factory_1": {"count": 3},
    "lumberman_2": {"wood": 1},
    "player_data": {"resourceWood": 80}
})");
// Less than the 80 in the old records, so a test can tell from player_data alone which side of the
// change it is looking at.
const char* const kTotalsAfterBoat = R"({"resourceWood":20})";

// Works on the process-wide stores, backed by files in a directory of its own. Tests open and
// close them explicitly, because closing and reopening stands in for a relaunch of the game.
class LevelChangeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FaultVfs::Install(); }
    // Takes both stores off the directory before dir is destroyed, and leaves later tests in this
    // process with empty stores in memory.
    void TearDown() override {
        PreferenceStore::Instance().OpenInMemory();
        SaveFile::Instance().OpenInMemory();
    }

    // A failed ASSERT returns from this helper only; the calling test goes on with its next
    // statement.
    void OpenStores() {
        ASSERT_TRUE(PreferenceStore::Instance().Open(dir.Path()));
        ASSERT_TRUE(SaveFile::Instance().Open(dir.Path()));
    }
    static void CloseStores() {
        PreferenceStore::Instance().Close();
        SaveFile::Instance().Close();
    }

    // Level 3 as the game last saved it.
    void SaveLevelThree(bool withLevelRecords = true) {
        // Opens and closes the stores itself, so the caller must open them again before reading.
        // Passing false leaves the level record out, for tests that supply their own.
        OpenStores();
        Storage::LevelTotal.SetValue(3);
        PreferenceStore::Instance().SetInt("StartingPileSpawnedOnThisLevel", 1);
        for (const auto& [key, record] : kOldRecords.items())
            SaveFile::Instance().Save(key, record.dump());
        if (withLevelRecords) SaveFile::Instance().Save(kLevelRecordsKey, R"({"level":3})");
        CloseStores();
    }

    // The game's level change to 4: the player's totals go with the wipe, the pile flag with
    // the counter.
    static void ChangeToLevelFour() {
        ChangeLevel(
            4, [] { SaveFile::Instance().Save("player_data", kTotalsAfterBoat); },
            [] { PreferenceStore::Instance().SetInt("StartingPileSpawnedOnThisLevel", 0); });
    }

    // Drops the level record from the copy, since its text changes with the level and is compared
    // separately.
    static nlohmann::json LevelRecords() {
        nlohmann::json records = SaveFile::Instance().Dump();
        records.erase(std::string(kLevelRecordsKey));
        return records;
    }

    TempDir dir;
};

// Replays the level change in a child process that is killed at write 1, then at write 2, and so
// on, until a child gets through all its writes and exits with 0. After each run the parent plays
// the next launch and accepts just two outcomes, judged by the level counter: everything old, or
// everything new. The limit of 400 keeps the loop from running on if no child ever finishes.
TEST_F(LevelChangeTest, RelaunchFindsTheOldLevelAsSavedOrTheNewLevelFreshWhereverTheProcessDies) {
    const nlohmann::json newRecords =
        nlohmann::json::parse(std::string(R"({"player_data":)") + kTotalsAfterBoat + "}");
    int oldSeen = 0;
    int newSeen = 0;
    bool finished = false;
    for (long step = 1; step < 400 && !finished; ++step) {
        // Every step starts from the same files, so nothing left by the previous kill can affect
        // this one.
        fs::remove_all(dir.Path());
        fs::create_directories(dir.Path());
        SaveLevelThree();

        // The stores are closed at this point, so the child opens its own handles instead of
        // sharing the parent's across the fork.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Code 2 keeps a failed open apart from a finished change. _exit also skips the exit
            // handlers and buffered output inherited from the parent.
            if (!PreferenceStore::Instance().Open(dir.Path()) || !SaveFile::Instance().Open(dir.Path()))
                _exit(2);
            // Set after the stores are open, so the count starts with the writes of the level
            // change itself.
            FaultVfs::KillAtWrite() = step;
            ChangeToLevelFour();
            FaultVfs::KillAtWrite() = 0;
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // A child that did not finish must have died by the planned SIGKILL. A crash or exit code
        // 2 ends the test here instead of passing as a kill.
        if (!finished) {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "step " << step;
        }

        // The next launch.
        OpenStores();
        // Runs before anything is read, as it is the step that settles a half-done change. It gets
        // the same preference reset as the change, which a completed change still needs.
        CheckLevelRecords([] { PreferenceStore::Instance().SetInt("StartingPileSpawnedOnThisLevel", 0); });
        const int level = Storage::LevelTotal.Value();
        // The fallback -1 would show up a lost flag, which 0 would hide behind the new level's
        // value.
        const int pile = PreferenceStore::Instance().GetInt("StartingPileSpawnedOnThisLevel", -1);
        if (level == 3) {
            ++oldSeen;
            EXPECT_EQ(LevelRecords(), kOldRecords) << "step " << step;
            EXPECT_EQ(pile, 1) << "step " << step;
        } else {
            ++newSeen;
            EXPECT_EQ(level, 4) << "step " << step;
            EXPECT_EQ(LevelRecords(), newRecords) << "step " << step;
            EXPECT_EQ(pile, 0) << "step " << step;
        }
        // Whichever side won, the record ends as the bare level: a "from" left by the interrupted
        // change must be gone.
        EXPECT_EQ(SaveFile::Instance().Load(kLevelRecordsKey), R"({"level":)" + std::to_string(level) + "}")
            << "step " << step;
        CloseStores();
    }
    EXPECT_TRUE(finished) << "the child never got through the level change";
    // Both outcomes occur: the kills fell before and after the change took hold.
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(newSeen, 0);
}

// One start-up situation: what the level record and the counter say before the check, and what has
// to hold after it.
struct CheckCase {
    const char* name;
    // The "level_records" text, or null for none.
    const char* levelRecords;
    // The level counter in the preference store before the check.
    int counter;
    LevelRecordsState state;
    int counterAfter;
    // When false, player_data is the one old record that survives the wipe.
    bool recordsKept;
};

// "from" marks a change under way. With {"level":4,"from":3} and the counter at 3, the records
// have moved on and the counter has not, so it is raised to 4. With {"level":3,"from":2} and the
// counter at 3, it had already risen and nothing is wiped. Without "from", a mismatch is settled
// in favour of the counter, whether it is ahead or behind. An absent or unusable record is written
// afresh and the old records stay.
const CheckCase kCheckCases[] = {
    {"FirstLaunchOfThisSave", nullptr, 3, LevelRecordsState::Marked, 3, true},
    {"UnreadableRecord", "not a record", 3, LevelRecordsState::Marked, 3, true},
    {"LevelOutOfRange", R"({"level":99999999999})", 3, LevelRecordsState::Marked, 3, true},
    {"InStep", R"({"level":3})", 3, LevelRecordsState::InStep, 3, true},
    {"KilledAfterTheCounterRose", R"({"level":3,"from":2})", 3, LevelRecordsState::InStep, 3, true},
    {"KilledBeforeTheCounterRose", R"({"level":4,"from":3})", 3, LevelRecordsState::Completed, 4, false},
    {"CounterAheadOfTheSaveFile", R"({"level":3})", 4, LevelRecordsState::Wiped, 4, false},
    {"CounterSetBackByATool", R"({"level":5})", 2, LevelRecordsState::Wiped, 2, false},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CheckCase; failures then print the case name instead of raw bytes.
void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.name;
}

class CheckLevelRecordsTest : public LevelChangeTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckLevelRecordsTest, BringsTheRecordsAndTheCounterIntoStep) {
    const CheckCase& c = GetParam();
    SaveLevelThree(false);
    OpenStores();
    Storage::LevelTotal.SetValue(c.counter);
    if (c.levelRecords != nullptr) SaveFile::Instance().Save(kLevelRecordsKey, c.levelRecords);
    bool prefsAlsoRan = false;
    EXPECT_EQ(CheckLevelRecords([&] { prefsAlsoRan = true; }), c.state);
    EXPECT_EQ(Storage::LevelTotal.Value(), c.counterAfter);
    // The extra preference reset belongs to a new level, so it must not run when the records are
    // kept.
    EXPECT_EQ(prefsAlsoRan, c.state == LevelRecordsState::Completed || c.state == LevelRecordsState::Wiped);
    // Closing and reopening makes the checks below read what reached the files, not what the
    // stores held in memory.
    CloseStores();

    // What the next launch reads.
    OpenStores();
    EXPECT_EQ(Storage::LevelTotal.Value(), c.counterAfter);
    EXPECT_EQ(SaveFile::Instance().Load(kLevelRecordsKey),
              R"({"level":)" + std::to_string(c.counterAfter) + "}");
    nlohmann::json expected = kOldRecords;
    if (!c.recordsKept) expected = nlohmann::json{{"player_data", kOldRecords["player_data"]}};
    EXPECT_EQ(LevelRecords(), expected);
    // The check settles things in one go: run again on its own result, it finds nothing to do.
    EXPECT_EQ(CheckLevelRecords(), LevelRecordsState::InStep);
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CheckLevelRecordsTest, ::testing::ValuesIn(kCheckCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
} // namespace Orvane::PersistenceStorage
