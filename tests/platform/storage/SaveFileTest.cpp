/*
 * Checks a SaveFile against a real file in a fresh temporary folder: what is saved, replaced or
 * deleted must read the same from the open object and after a close and a new open. The fixture
 * opens the file before each test, and Reopen separates what the object holds from what reached
 * the disk. Load is compared with the exact text saved, while Dump gives the records as one JSON
 * object keyed by record. The last test moves the same object to a store in memory and back to the
 * folder.
 */
#include "platform/storage/SaveFile.h"

#include "tests/platform/storage/StorageTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace storage {
namespace {

using testing::TempDir;

struct RecordCase {
    const char* key;
    std::string text;
};

// Texts at the edges: the empty one must load as an empty string and not as nullopt, and the one
// with a NUL needs its explicit length of 3, since a string built from the bare literal would end
// after the a.
const RecordCase kRecordCases[] = {
    {"player_data", R"({"wood":12,"stone":3,"gold":0})"},
    {"unlockable_3", R"({"unlocked":false,"paid":[4,0]})"},
    {"factory_0", "{}"},
    {"empty", ""},
    {"not_json", "plain words, not a record"},
    {"with_nul", std::string("a\0b", 3)},
    {"large", std::string(100000, 'r')},
};

class SaveFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(file.Open(dir.Path())); }

    // A failed ASSERT in here ends only this helper; the calling test runs on.
    void Reopen() {
        file.Close();
        ASSERT_TRUE(file.Open(dir.Path()));
    }

    std::filesystem::path FilePath() const { return dir.Path() / SaveFile::kFileName; }

    TempDir dir;
    // Declared after dir so that it is destroyed first, while its folder still exists.
    SaveFile file;
};

// A record saved again as it stands leaves the file as it is, without a write; a changed one
// goes to the file at once.
TEST_F(SaveFileTest, OnlyAChangedRecordIsWrittenToTheFile) {
    file.Save("player", R"({"wood":3})");
    // Starts after the first Save, whose commit is thus part of the baseline. Each call of
    // Committed moves the baseline on, so the second check sees only the third Save.
    testing::CommitWatch watch(FilePath());
    file.Save("player", R"({"wood":3})");
    EXPECT_FALSE(watch.Committed());
    file.Save("player", R"({"wood":4})");
    EXPECT_TRUE(watch.Committed());
    Reopen();
    EXPECT_EQ(file.Load("player"), R"({"wood":4})");
}

TEST_F(SaveFileTest, RecordsReadBackBeforeAndAfterReopen) {
    for (const RecordCase& c : kRecordCases)
        file.Save(c.key, c.text);
    for (const RecordCase& c : kRecordCases)
        EXPECT_EQ(file.Load(c.key), c.text) << c.key;

    Reopen();
    for (const RecordCase& c : kRecordCases)
        EXPECT_EQ(file.Load(c.key), c.text) << c.key;
}

TEST_F(SaveFileTest, SecondSaveReplacesTheRecord) {
    file.Save("player_data", R"({"wood":1})");
    file.Save("player_data", R"({"wood":2})");
    Reopen();

    EXPECT_EQ(file.Load("player_data"), R"({"wood":2})");
    EXPECT_EQ(file.Dump().size(), 1u);
}

TEST_F(SaveFileTest, AbsentRecordLoadsAsNothing) {
    EXPECT_EQ(file.Load("factory_9"), std::nullopt);
    EXPECT_FALSE(file.KeyExists("factory_9"));
}

TEST_F(SaveFileTest, DeleteKeyRemovesOnlyThatRecordForGood) {
    file.Save("factory_0", "{}");
    file.Save("factory_1", "{}");
    ASSERT_TRUE(file.KeyExists("factory_0"));

    file.DeleteKey("factory_0");
    file.DeleteKey("never_saved");
    EXPECT_FALSE(file.KeyExists("factory_0"));

    Reopen();
    EXPECT_FALSE(file.KeyExists("factory_0"));
    EXPECT_TRUE(file.KeyExists("factory_1"));
}

TEST_F(SaveFileTest, DeleteFileRemovesTheFileUntilTheNextSave) {
    file.Save("player_data", "{}");
    file.Save("lumberman_2", "{}");

    file.DeleteFile();
    EXPECT_FALSE(std::filesystem::exists(FilePath()));
    // The log can hold committed records that the main file lacks, so it has to go as well.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "save.db-wal"));
    EXPECT_FALSE(file.KeyExists("player_data"));
    EXPECT_TRUE(file.Dump().empty());

    // No Open comes between DeleteFile and this Save: the same object makes the file anew, holding
    // this record alone.
    file.Save("unlockable_0", R"({"unlocked":true})");
    EXPECT_TRUE(std::filesystem::exists(FilePath()));

    Reopen();
    EXPECT_EQ(file.Dump(), nlohmann::json::parse(R"({"unlockable_0":{"unlocked":true}})"));
}

TEST_F(SaveFileTest, DeletedFileReopensEmpty) {
    file.Save("player_data", "{}");
    file.DeleteFile();
    Reopen();

    EXPECT_FALSE(file.KeyExists("player_data"));
}

TEST_F(SaveFileTest, KeysAndRecordsThatLookLikeSqlAreStoredLiterally) {
    const std::string keys[] = {"x'); DROP TABLE records; --", "\"", "'", "%", "_", "?2", "a\" OR 1=1 --"};
    for (const std::string& key : keys)
        file.Save(key, "'); DELETE FROM records WHERE key LIKE '%");
    file.Save("player_data", "{}");
    // As a LIKE pattern this would match every key. Taken literally it removes one record of the
    // eight saved (seven keys and player_data), which leaves seven, the size of keys.
    file.DeleteKey("%");

    Reopen();
    EXPECT_EQ(file.Dump().size(), std::size(keys));
    EXPECT_FALSE(file.KeyExists("%"));
    EXPECT_TRUE(file.KeyExists("player_data"));
    for (const std::string& key : keys) {
        if (key == "%") continue;
        EXPECT_EQ(file.Load(key), "'); DELETE FROM records WHERE key LIKE '%") << key;
    }
}

TEST_F(SaveFileTest, DumpParsesRecordsAndKeepsOtherTextAsText) {
    file.Save("player_data", R"({"wood": 12})");
    file.Save("broken", R"({"wood": )");

    const nlohmann::json dump = file.Dump();
    EXPECT_EQ(dump["player_data"]["wood"], 12);
    EXPECT_EQ(dump["broken"], R"({"wood": )");
}

TEST_F(SaveFileTest, InMemorySaveFileStartsEmptyAndLeavesTheFileAlone) {
    file.Save("player_data", "{}");
    file.OpenInMemory();
    EXPECT_FALSE(file.IsOpenOnDisk());
    EXPECT_FALSE(file.KeyExists("player_data"));
    file.Save("factory_0", "{}");
    // Must empty only the store in memory: player_data is still in the folder's file when it is
    // opened below.
    file.DeleteFile();
    EXPECT_FALSE(file.KeyExists("factory_0"));

    ASSERT_TRUE(file.Open(dir.Path()));
    EXPECT_TRUE(file.KeyExists("player_data"));
    EXPECT_FALSE(file.KeyExists("factory_0"));
}

} // namespace
} // namespace storage
