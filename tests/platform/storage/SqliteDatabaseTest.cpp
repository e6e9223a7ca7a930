// Durability and recovery of the two SQLite-backed stores: what survives a kill, how soon writes
// reach the main file, and what happens to a file that is not a readable database.
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFile.h"

#include "tests/platform/storage/StorageTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace storage {
namespace {

namespace fs = std::filesystem;
using testing::LogCapture;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// The two stores seen through one set of text operations.
class AnyStore {
public:
    // Tests hold a store as unique_ptr<AnyStore>, so it is destroyed through this base.
    virtual ~AnyStore() = default;
    virtual bool Open(const fs::path& dir) = 0;
    virtual void Write(const std::string& key, const std::string& value) = 0;
    virtual std::optional<std::string> Read(const std::string& key) const = 0;
    virtual nlohmann::json Dump() const = 0;
};

class AnyPreferenceStore : public AnyStore {
public:
    bool Open(const fs::path& dir) override { return store_.Open(dir); }
    void Write(const std::string& key, const std::string& value) override { store_.SetString(key, value); }
    std::optional<std::string> Read(const std::string& key) const override {
        // Asks HasKey first so that an absent key gives nullopt, the same answer SaveFile's Load
        // gives.
        if (!store_.HasKey(key)) return std::nullopt;
        return store_.GetString(key);
    }
    nlohmann::json Dump() const override { return store_.Dump(); }

private:
    PreferenceStore store_;
};

class AnySaveFile : public AnyStore {
public:
    bool Open(const fs::path& dir) override { return file_.Open(dir); }
    void Write(const std::string& key, const std::string& value) override { file_.Save(key, value); }
    std::optional<std::string> Read(const std::string& key) const override { return file_.Load(key); }
    nlohmann::json Dump() const override { return file_.Dump(); }

private:
    SaveFile file_;
};

// One row per store, used as the test parameter. The file and table names let a test read the
// store's file through SQLite directly, and make gives each test a store of its own.
struct StoreKind {
    const char* name;
    const char* fileName;
    const char* table;
    std::unique_ptr<AnyStore> (*make)();
};

const StoreKind kStoreKinds[] = {
    {"PreferenceStore", PreferenceStore::kFileName, "prefs",
     [] { return std::unique_ptr<AnyStore>(new AnyPreferenceStore); }},
    {"SaveFile", SaveFile::kFileName, "records", [] { return std::unique_ptr<AnyStore>(new AnySaveFile); }},
};

// Test names and messages show the store's name rather than its bytes.
void PrintTo(const StoreKind& kind, std::ostream* out) {
    *out << kind.name;
}

// gtest accepts only letters, digits and underscores here and wants each name unique within the
// suite; the second row, for example, gives a test ending in /SaveFile.
std::string StoreKindName(const ::testing::TestParamInfo<StoreKind>& info) {
    return info.param.name;
}

// The value under key in the main database file alone, as a power cut would leave it if the
// write-ahead log were lost: the file is copied without its log and read there.
std::optional<std::string> ReadFromMainFileOnly(const fs::path& file, const char* table,
                                                const std::string& key) {
    // A database in write-ahead mode can get a new log and shared-memory file beside it even when
    // it is only read; in a folder of its own the copy keeps these apart from the store's files.
    TempDir copyDir;
    const fs::path copy = copyDir.Path() / "copy.db";
    std::error_code ec;
    fs::copy_file(file, copy, ec);
    // A failed copy counts as no value yet, so a caller that polls simply tries again.
    if (ec) return std::nullopt;
    sqlite3* db = nullptr;
    std::optional<std::string> value;
    if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        // SQL cannot bind a table name, so it is joined into the text; it comes from this file's
        // own constants. The key is bound.
        const std::string sql = std::string("SELECT value FROM ") + table + " WHERE key = ?1";
        // If the table itself has not reached the main file, the prepare fails and the result is
        // nullopt, just as for a missing row.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            // The column's text lives only until the next step or the finalize, so it is copied
            // into value here. SQLite also turns a number into text, so a stored 7 reads as "7".
            if (sqlite3_step(statement) == SQLITE_ROW)
                value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
    }
    // Runs after a failed open too, since SQLite usually hands back a handle even then; a null
    // handle is ignored.
    sqlite3_close_v2(db);
    return value;
}

class StoreDurabilityTest : public ::testing::TestWithParam<StoreKind> {
protected:
    TempDir dir;
};

TEST_P(StoreDurabilityTest, WriteSurvivesAKillOfTheGameOnceItReturns) {
    // Forks before any store is opened: a SQLite connection must not be carried across a fork.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child writes and dies at once: no close, no sync, no destructors.
        auto store = GetParam().make();
        // An ASSERT would only fail inside the child's copy of the test, so the exit code carries
        // the news. Leaving through _exit also skips the child's copy of dir, whose destructor
        // would remove the folder the parent opens next.
        if (!store->Open(dir.Path())) _exit(2);
        // Every round replaces the same key, so the parent must find the last value, 49; a smaller
        // number would mean that a finished write was lost.
        for (int i = 0; i < 50; ++i)
            store->Write("counter", std::to_string(i));
        store->Write("player_data", R"({"wood":7})");
        raise(SIGKILL);
        // Reached only if the signal could not be raised; the code 3 tells this from the failed
        // open, which gives 2.
        _exit(3);
    }
    int status = 0;
    // The child must be gone before the parent opens the file, so that none of its locks remain.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    auto store = GetParam().make();
    ASSERT_TRUE(store->Open(dir.Path()));
    EXPECT_EQ(store->Read("counter"), "49");
    EXPECT_EQ(store->Read("player_data"), R"({"wood":7})");
}

TEST_P(StoreDurabilityTest, WriteReachesTheMainFileWithinAboutASecond) {
    auto store = GetParam().make();
    ASSERT_TRUE(store->Open(dir.Path()));
    // The store stays open and gets no further call through the loop below. Closing it could copy
    // the log into the main file and hide a store that does not do so by itself.
    store->Write("player_data", "synced");

    // Polls rather than sleeps a fixed time: the bound is about a second, the wait here is generous.
    const fs::path file = dir.Path() / GetParam().fileName;
    std::optional<std::string> onDisk;
    // At most 100 waits of 100 ms, about 10 seconds plus the time the copies take, ending at the
    // first value found. If none turns up, onDisk stays empty and the check below fails.
    for (int attempt = 0; attempt < 100 && !onDisk; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        onDisk = ReadFromMainFileOnly(file, GetParam().table, "player_data");
    }
    EXPECT_EQ(onDisk, "synced");
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreDurabilityTest, ::testing::ValuesIn(kStoreKinds), StoreKindName);

// Every (key, value) row of the file at path as plain SQLite reads it, the way any build of the
// game reads its stores; with the file's page size.
struct PlainRead {
    // The defaults stand for a failed read: a file that does not open gives no rows, page size 0
    // and intact false, so the checks on it fail.
    std::map<std::string, std::string> rows;
    int pageSize = 0;
    bool intact = false;
};

// Both callers destroy their store before this opens the file.
PlainRead ReadPlainly(const fs::path& path, const std::string& table) {
    PlainRead read;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // Runs one query and hands over its rows one at a time. SQL that does not prepare gives no
        // rows, and finalizing the null statement then does nothing.
        const auto each = [db](const std::string& sql, const std::function<void(sqlite3_stmt*)>& row) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK)
                while (sqlite3_step(statement) == SQLITE_ROW)
                    row(statement);
            sqlite3_finalize(statement);
        };
        // The value column of prefs has no declared type and may hold numbers, so the cast brings
        // every value to text.
        each("SELECT key, CAST(value AS TEXT) FROM " + table, [&](sqlite3_stmt* row) {
            read.rows[reinterpret_cast<const char*>(sqlite3_column_text(row, 0))] =
                reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
        });
        each("PRAGMA page_size", [&](sqlite3_stmt* row) { read.pageSize = sqlite3_column_int(row, 0); });
        // A sound file gives the single row "ok"; a damaged one gives a row for each problem
        // found, none of them "ok", so intact ends up false however many there are.
        each("PRAGMA integrity_check", [&](sqlite3_stmt* row) {
            read.intact = std::string(reinterpret_cast<const char*>(sqlite3_column_text(row, 0))) == "ok";
        });
    }
    sqlite3_close_v2(db);
    return read;
}

class StoreFileTest : public ::testing::TestWithParam<StoreKind> {
protected:
    TempDir dir;
};

// A file an earlier install made (SQLite's default 4 KiB pages) opens with its values and takes
// new writes in its own layout; a file made now reads in plain SQLite, as in any other build.
TEST_P(StoreFileTest, EarlierInstallsFileOpensAndANewFileReadsPlainly) {
    const fs::path path = dir.Path() / GetParam().fileName;
    const std::string table = GetParam().table;
    const std::string schema =
        table == "prefs" ? "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID"
                         : "CREATE TABLE records (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)";
    // The page size has to be set first: it is fixed once the database has content, and it cannot
    // change in write-ahead mode.
    ASSERT_TRUE(testing::ExecSql(path, "PRAGMA page_size=4096; PRAGMA journal_mode=WAL; " + schema +
                                           "; INSERT INTO " + table + " VALUES ('player_data', 'earlier')"));
    {
        auto store = GetParam().make();
        ASSERT_TRUE(store->Open(dir.Path()));
        EXPECT_EQ(store->Read("player_data"), "earlier");
        // 40 values of 190 bytes make 7600 bytes, more than one 4096-byte page holds, so the old
        // file has to grow by new pages in its own layout.
        for (int i = 0; i < 40; ++i)
            store->Write("unlockable_" + std::to_string(i),
                         std::string(190, static_cast<char>('a' + i % 26)));
        store->Write("player_data", "now");
    }
    const PlainRead earlier = ReadPlainly(path, table);
    EXPECT_TRUE(earlier.intact);
    EXPECT_EQ(earlier.pageSize, 4096);
    // The 40 new keys and player_data, whose row was replaced and not added to.
    EXPECT_EQ(earlier.rows.size(), 41u);
    EXPECT_EQ(earlier.rows.at("player_data"), "now");

    // remove_all takes the folder itself too, so it is made again under the same path, which dir
    // still removes at the end.
    fs::remove_all(dir.Path());
    fs::create_directories(dir.Path());
    {
        auto store = GetParam().make();
        ASSERT_TRUE(store->Open(dir.Path()));
        for (int i = 0; i < 40; ++i)
            store->Write("unlockable_" + std::to_string(i),
                         std::string(190, static_cast<char>('a' + i % 26)));
        store->Write("player_data", std::string(20000, 'p'));
    }
    const PlainRead fresh = ReadPlainly(path, table);
    EXPECT_TRUE(fresh.intact);
    EXPECT_EQ(fresh.rows.size(), 41u);
    // The last key of the loop: 39 % 26 is 13, so its value is 190 times the letter n.
    EXPECT_EQ(fresh.rows.at("unlockable_39"), std::string(190, 'a' + 39 % 26));
    EXPECT_EQ(fresh.rows.at("player_data"), std::string(20000, 'p'));
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreFileTest, ::testing::ValuesIn(kStoreKinds), StoreKindName);

TEST(PreferenceStoreSave, SaveSyncsEveryWriteToTheMainFileAtOnce) {
    TempDir dir;
    PreferenceStore store;
    ASSERT_TRUE(store.Open(dir.Path()));
    store.SetInt("level_total", 7);
    store.Save();

    // Read straight after Save with the store still open, so neither a close nor a wait like the
    // polling above can account for the value.
    EXPECT_EQ(ReadFromMainFileOnly(dir.Path() / PreferenceStore::kFileName, "prefs", "level_total"), "7");
}

// Contents of a file that the stores cannot read.
struct UnreadableCase {
    const char* name;
    // Returns the contents as bytes, so that the test can place them under the file name of either
    // store; scratch is where a case may build a database first.
    std::string (*make)(const fs::path& scratch);
};

std::string RandomBytes(const fs::path&) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(1234);
    std::string bytes(8192, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xff);
    return bytes;
}

std::string ShortText(const fs::path&) {
    // 23 bytes, less than the 100-byte header that starts every SQLite database.
    return "this is not a database\n";
}

// Another program's database whose tables share our names but not our columns.
std::string ForeignDatabase(const fs::path& scratch) {
    const fs::path file = scratch / "foreign.db";
    // Holds both table names, so the same bytes serve for either store.
    testing::ExecSql(file, "CREATE TABLE prefs (id INTEGER, data BLOB); CREATE TABLE records (id INTEGER);"
                           "INSERT INTO prefs VALUES (1, x'0102')");
    return ReadBytes(file);
}

// Another program's database with tables of its own only.
std::string UnrelatedDatabase(const fs::path& scratch) {
    // SQLite opens this file without complaint, yet neither of our tables is in it; the store must
    // move it aside and not add its table to it.
    const fs::path file = scratch / "unrelated.db";
    testing::ExecSql(file,
                     "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1)");
    return ReadBytes(file);
}

// A database of ours whose header survived but whose pages were overwritten.
std::string DamagedDatabase(const fs::path& scratch) {
    const fs::path file = scratch / "damaged.db";
    testing::ExecSql(file,
                     "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                     "CREATE TABLE records (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
                     "INSERT INTO prefs VALUES ('level_total', 3); INSERT INTO records VALUES ('a', '{}')");
    std::string bytes = ReadBytes(file);
    // The first 100 bytes are SQLite's header, and the content of page 1 starts right after them.
    // Keeping only those lets the file pass for a database until its pages are read.
    for (std::size_t i = 100; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(0xA5);
    return bytes;
}

void PrintTo(const UnreadableCase& c, std::ostream* out) {
    *out << c.name;
}

const UnreadableCase kUnreadableCases[] = {
    {"RandomBytes", RandomBytes},         {"ShortText", ShortText},
    {"ForeignDatabase", ForeignDatabase}, {"UnrelatedDatabase", UnrelatedDatabase},
    {"DamagedDatabase", DamagedDatabase},
};

class UnreadableFileTest : public ::testing::TestWithParam<std::tuple<StoreKind, UnreadableCase>> {
protected:
    const StoreKind& Kind() const { return std::get<0>(GetParam()); }
    const UnreadableCase& Case() const { return std::get<1>(GetParam()); }

    // Finds files by the start of their name, since rfind with position 0 can match only there;
    // what follows the prefix is left open.
    std::vector<fs::path> MovedAside() const {
        std::vector<fs::path> files;
        const std::string prefix = std::string(Kind().fileName) + ".unreadable-";
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            if (entry.path().filename().string().rfind(prefix, 0) == 0) files.push_back(entry.path());
        return files;
    }

    TempDir dir;
    // Kept apart from dir so that databases built for a case never lie beside the store's own
    // file.
    TempDir scratch;
};

TEST_P(UnreadableFileTest, IsMovedAsideReportedOnceAndReplacedByAnEmptyStore) {
    const std::string bytes = Case().make(scratch.Path());
    // ReadBytes gives an empty string for a file it cannot open, so a case that failed to build
    // its database stops here.
    ASSERT_FALSE(bytes.empty());
    WriteBytes(dir.Path() / Kind().fileName, bytes);

    {
        // Declared before the store and so destroyed after it: a line logged while the store
        // closes still finds a live capture.
        LogCapture log;
        auto store = Kind().make();
        ASSERT_TRUE(store->Open(dir.Path()));
        EXPECT_TRUE(store->Dump().empty());
        store->Write("player_data", "fresh");

        // Taken after the Write, so the single line covers the open, the dump and the first write
        // together.
        const std::vector<std::string> lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        const std::vector<fs::path> aside = MovedAside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_NE(lines[0].find(aside[0].string()), std::string::npos) << lines[0];
        // Nothing is lost: the unreadable bytes are all still there under the new name.
        EXPECT_TRUE(ReadBytes(aside[0]) == bytes) << "the moved file differs from the original";
    }

    // The earlier capture ended with its block and cleared the logger, so this one starts empty
    // and holds only what the second open logs.
    LogCapture log;
    auto reopened = Kind().make();
    ASSERT_TRUE(reopened->Open(dir.Path()));
    EXPECT_EQ(reopened->Read("player_data"), "fresh");
    EXPECT_TRUE(log.Lines().empty());
    // Still the one file from the first open: the replacement was readable and stayed in place.
    EXPECT_EQ(MovedAside().size(), 1u);
}

std::string UnreadableName(const ::testing::TestParamInfo<std::tuple<StoreKind, UnreadableCase>>& info) {
    // Joins the two names, as in SaveFile_ShortText; two stores and five cases give ten distinct
    // names.
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Stores, UnreadableFileTest,
                         ::testing::Combine(::testing::ValuesIn(kStoreKinds),
                                            ::testing::ValuesIn(kUnreadableCases)),
                         UnreadableName);

TEST(UnopenableFolder, StoreRunsInMemoryAndSaysSo) {
    TempDir dir;
    // A plain file where the data folder should be: the folder cannot be made.
    WriteBytes(dir.Path() / "not_a_folder", "x");
    LogCapture log;
    PreferenceStore store;

    // False says that nothing will be kept on disk, not that the store is unusable: the calls
    // below still set and read a value.
    EXPECT_FALSE(store.Open(dir.Path() / "not_a_folder"));
    store.SetInt("level_total", 2);
    EXPECT_EQ(store.GetInt("level_total"), 2);
    // One line for the whole session: the write that follows the failed open adds none.
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(ReadBytes(dir.Path() / "not_a_folder"), "x");
}

} // namespace
} // namespace storage
