// Stores that heal: a write that fails (a full disk, a lock held elsewhere) is written again once
// writes work; a file damaged under a write is moved aside and written afresh from the values in
// play; a data folder that cannot be used leaves the game playing in memory; groups of writes
// reach the file whole, wherever the process dies.
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFile.h"

#include "tests/platform/storage/FaultVfs.h"
#include "tests/platform/storage/StorageTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace storage {
namespace {

namespace fs = std::filesystem;
using testing::FaultVfs;
using testing::LogCapture;
using testing::ReadBytes;
using testing::ScopedFullDisk;
using testing::TempDir;
using testing::WriteBytes;

// The two stores seen through one set of text operations.
class AnyStore {
public:
    virtual ~AnyStore() = default;
    virtual bool Open(const fs::path& dir) = 0;
    virtual void Write(const std::string& key, const std::string& value) = 0;
    virtual void Delete(const std::string& key) = 0;
    virtual bool Save() = 0;
    virtual void Close() = 0;
    virtual bool InStep() const = 0;
    virtual nlohmann::json Dump() const = 0;
    // A group of the store's writes, from BeginGroup to EndGroup (which says whether it landed).
    virtual void BeginGroup() = 0;
    virtual bool EndGroup() = 0;
};

class AnyPreferenceStore : public AnyStore {
public:
    bool Open(const fs::path& dir) override { return store_.Open(dir); }
    void Write(const std::string& key, const std::string& value) override { store_.SetString(key, value); }
    void Delete(const std::string& key) override { store_.DeleteKey(key); }
    bool Save() override { return store_.Save(); }
    void Close() override { store_.Close(); }
    bool InStep() const override { return store_.InStep(); }
    nlohmann::json Dump() const override { return store_.Dump(); }
    void BeginGroup() override { group_.emplace(store_); }
    bool EndGroup() override {
        const bool landed = group_->Commit();
        group_.reset();
        return landed;
    }

private:
    PreferenceStore store_;
    std::optional<PreferenceStore::Group> group_;
};

class AnySaveFile : public AnyStore {
public:
    bool Open(const fs::path& dir) override { return file_.Open(dir); }
    void Write(const std::string& key, const std::string& value) override { file_.Save(key, value); }
    void Delete(const std::string& key) override { file_.DeleteKey(key); }
    bool Save() override { return file_.Flush(); }
    void Close() override { file_.Close(); }
    bool InStep() const override { return file_.InStep(); }
    nlohmann::json Dump() const override { return file_.Dump(); }
    void BeginGroup() override { group_.emplace(file_); }
    bool EndGroup() override {
        const bool landed = group_->Commit();
        group_.reset();
        return landed;
    }

private:
    SaveFile file_;
    std::optional<SaveFile::Group> group_;
};

struct StoreKind {
    const char* name;
    const char* fileName;
    std::unique_ptr<AnyStore> (*make)();
};

const StoreKind kStoreKinds[] = {
    {"PreferenceStore", PreferenceStore::kFileName,
     [] { return std::unique_ptr<AnyStore>(new AnyPreferenceStore); }},
    {"SaveFile", SaveFile::kFileName, [] { return std::unique_ptr<AnyStore>(new AnySaveFile); }},
};

void PrintTo(const StoreKind& kind, std::ostream* out) {
    *out << kind.name;
}

// What the file holds, read by a store of the same kind opened afresh on it.
nlohmann::json DumpOnDisk(const StoreKind& kind, const fs::path& dir) {
    auto store = kind.make();
    if (!store->Open(dir)) return nullptr;
    return store->Dump();
}

std::size_t CountContaining(const std::vector<std::string>& lines, const std::string& text) {
    std::size_t n = 0;
    for (const std::string& line : lines)
        n += line.find(text) != std::string::npos;
    return n;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

class HealingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FaultVfs::Install(); }
};

// How the store gets its owed values back into the file once the disk has room again.
enum class Resume { NextWrite, Save, Close };

struct FullDiskCase {
    StoreKind kind;
    Resume resume;
    const char* name;
};

const FullDiskCase kFullDiskCases[] = {
    {kStoreKinds[0], Resume::NextWrite, "PreferenceStore_NextWrite"},
    {kStoreKinds[0], Resume::Save, "PreferenceStore_Save"},
    {kStoreKinds[0], Resume::Close, "PreferenceStore_Close"},
    {kStoreKinds[1], Resume::NextWrite, "SaveFile_NextWrite"},
    {kStoreKinds[1], Resume::Save, "SaveFile_Save"},
    {kStoreKinds[1], Resume::Close, "SaveFile_Close"},
};

void PrintTo(const FullDiskCase& c, std::ostream* out) {
    *out << c.name;
}

class FullDiskTest : public HealingTest, public ::testing::WithParamInterface<FullDiskCase> {
protected:
    TempDir dir;
};

TEST_P(FullDiskTest, EveryValueThatFailedIsWrittenOnceTheDiskHasRoom) {
    const FullDiskCase& c = GetParam();
    LogCapture log;
    auto store = c.kind.make();
    ASSERT_TRUE(store->Open(dir.Path()));
    store->Write("level_total", "L3");
    store->Write("player_data", "before");
    store->Write("UserId", "u-1");
    {
        ScopedFullDisk full;
        store->Write("level_total", "L4");
        store->Write("unlockable_0", "paid");
        store->Delete("UserId");
        store->Write("level_total", "L5");
        EXPECT_FALSE(store->InStep());
        EXPECT_FALSE(store->Save());
    }
    // One line for the whole spell of failures, naming what did not reach the file.
    std::vector<std::string> lines = log.Lines();
    EXPECT_EQ(CountContaining(lines, "could not write"), 1u) << Joined(lines);
    EXPECT_EQ(CountContaining(lines, "level_total"), 1u) << Joined(lines);

    switch (c.resume) {
    case Resume::NextWrite:
        store->Write("TotalPlaytime", "t60");
        EXPECT_TRUE(store->InStep());
        break;
    case Resume::Save:
        EXPECT_TRUE(store->Save());
        break;
    case Resume::Close:
        break;
    }
    const nlohmann::json inPlay = store->Dump();
    store->Close();
    lines = log.Lines();
    EXPECT_EQ(CountContaining(lines, "in step again"), 1u) << Joined(lines);
    EXPECT_EQ(CountContaining(lines, "lost"), 0u) << Joined(lines);

    EXPECT_EQ(DumpOnDisk(c.kind, dir.Path()), inPlay);
    EXPECT_EQ(inPlay.value("level_total", ""), "L5");
    EXPECT_FALSE(inPlay.contains("UserId"));
}

INSTANTIATE_TEST_SUITE_P(Stores, FullDiskTest, ::testing::ValuesIn(kFullDiskCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

class StoreKindTest : public HealingTest, public ::testing::WithParamInterface<StoreKind> {
protected:
    TempDir dir;
};

std::string KindName(const ::testing::TestParamInfo<StoreKind>& info) {
    return info.param.name;
}

TEST_P(StoreKindTest, WriteBlockedByALockHeldElsewhereIsWrittenOnceTheLockGoes) {
    LogCapture log;
    auto store = GetParam().make();
    ASSERT_TRUE(store->Open(dir.Path()));
    store->Write("level_total", "1");

    // Another program holds the file's write lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2((dir.Path() / GetParam().fileName).c_str(), &other, SQLITE_OPEN_READWRITE, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->Write("level_total", "L2");
    EXPECT_FALSE(store->InStep());
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close_v2(other);

    store->Write("sound_enabled", "0");
    EXPECT_TRUE(store->InStep());
    const nlohmann::json inPlay = store->Dump();
    store->Close();
    EXPECT_EQ(CountContaining(log.Lines(), "could not write"), 1u) << Joined(log.Lines());
    EXPECT_EQ(CountContaining(log.Lines(), "in step again"), 1u) << Joined(log.Lines());
    EXPECT_EQ(DumpOnDisk(GetParam(), dir.Path()), inPlay);
}

// Removing a key the store does not hold writes nothing when nothing is owed: the file holds no
// row for it either, so the removal does not even wait for the file's lock (another program may
// hold it meanwhile). When something is owed (a write that failed on a full disk, or one that met
// a lock held elsewhere, or the removal itself), the removal brings the file in step as any write
// does; a group of such removals alone writes nothing at its end either.
TEST_P(StoreKindTest, RemovingAnAbsentKeyWritesNothingUnlessSomethingIsOwed) {
    enum class Owed { Nothing, ByFullDisk, ByLock, TheRemovalItself };
    struct Case {
        const char* name;
        Owed owed;
        bool inGroup;
    };
    const Case cases[] = {
        {"nothing owed", Owed::Nothing, false},
        {"nothing owed, in a group", Owed::Nothing, true},
        {"a write owed after a full disk", Owed::ByFullDisk, false},
        {"a write owed after a lock held elsewhere", Owed::ByLock, false},
        {"the removal itself owed", Owed::TheRemovalItself, false},
    };
    const fs::path path = dir.Path() / GetParam().fileName;
    // Another program's hold on the file's write lock, while it lives.
    struct LockHeldElsewhere {
        explicit LockHeldElsewhere(const fs::path& file) {
            sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr);
            held = sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        ~LockHeldElsewhere() {
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close_v2(other);
        }
        sqlite3* other = nullptr;
        bool held = false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        fs::remove_all(dir.Path());
        fs::create_directories(dir.Path());
        auto store = GetParam().make();
        ASSERT_TRUE(store->Open(dir.Path()));
        store->Write("player_data", "kept");
        store->Write("unlockable_1", "paid");
        if (c.owed != Owed::TheRemovalItself) store->Delete("unlockable_1");
        if (c.owed == Owed::ByFullDisk) {
            ScopedFullDisk full;
            store->Write("player_data", "owed");
        } else if (c.owed != Owed::Nothing) {
            LockHeldElsewhere lock(path);
            ASSERT_TRUE(lock.held);
            if (c.owed == Owed::ByLock) {
                store->Write("player_data", "owed");
            } else {
                // The file keeps the row the failed removal meant to take away.
                store->Delete("unlockable_1");
            }
        }
        EXPECT_EQ(store->InStep(), c.owed == Owed::Nothing);

        testing::CommitWatch watch(path);
        {
            std::optional<LockHeldElsewhere> lock;
            if (c.owed == Owed::Nothing) {
                lock.emplace(path);
                ASSERT_TRUE(lock->held);
            }
            if (c.inGroup) store->BeginGroup();
            store->Delete("unlockable_1");
            store->Delete("never_written");
            if (c.inGroup) {
                EXPECT_TRUE(store->EndGroup());
            }
            EXPECT_TRUE(store->InStep());
        }
        EXPECT_EQ(watch.Committed(), c.owed != Owed::Nothing);
        EXPECT_EQ(CountContaining(log.Lines(), "could not write"), c.owed == Owed::Nothing ? 0u : 1u)
            << Joined(log.Lines());
        const nlohmann::json inPlay = store->Dump();
        store->Close();
        EXPECT_EQ(DumpOnDisk(GetParam(), dir.Path()), inPlay);
        EXPECT_FALSE(inPlay.contains("unlockable_1"));
    }
}

// Gives the file free pages, closes it, then damages the list of free pages: the file opens and
// reads, and the first write that needs a new page finds the damage.
void MakeFileWithDamagedFreeList(const StoreKind& kind, const fs::path& dir) {
    {
        auto store = kind.make();
        ASSERT_TRUE(store->Open(dir));
        for (int i = 0; i < 200; ++i)
            store->Write("filler_" + std::to_string(i), std::string(500, static_cast<char>('a' + i % 26)));
        for (int i = 0; i < 200; i += 4)
            store->Write("keep_" + std::to_string(i), std::to_string(i));
        for (int i = 0; i < 200; ++i)
            store->Delete("filler_" + std::to_string(i));
        store->Close();
    }
    const fs::path file = dir / kind.fileName;
    std::string bytes = ReadBytes(file);
    ASSERT_GT(bytes.size(), 100u);
    const auto u8 = [&](std::size_t i) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[i]));
    };
    const unsigned pageSize = (u8(16) << 8 | u8(17)) == 1 ? 65536u : (u8(16) << 8 | u8(17));
    const unsigned trunk = u8(32) << 24 | u8(33) << 16 | u8(34) << 8 | u8(35);
    ASSERT_GT(trunk, 1u) << "the file has no free pages";
    // The trunk page claims more leaves than a page can hold.
    const std::size_t at = static_cast<std::size_t>(trunk - 1) * pageSize + 4;
    ASSERT_LT(at + 4, bytes.size());
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(0xff);
    WriteBytes(file, bytes);
}

TEST_P(StoreKindTest, FileDamagedUnderAWriteIsMovedAsideAndWrittenAfreshFromTheValuesInPlay) {
    MakeFileWithDamagedFreeList(GetParam(), dir.Path());
    const std::string damaged = ReadBytes(dir.Path() / GetParam().fileName);

    LogCapture log;
    auto store = GetParam().make();
    ASSERT_TRUE(store->Open(dir.Path()));
    EXPECT_TRUE(log.Lines().empty()) << Joined(log.Lines());
    store->Write("player_data", std::string(20000, 'p'));
    store->Write("level_total", "9");
    EXPECT_TRUE(store->InStep());

    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(CountContaining(lines, "is damaged"), 1u) << Joined(lines);
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        if (entry.path().filename().string().starts_with(std::string(GetParam().fileName) + ".unreadable-"))
            aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(lines[0].find(aside[0].string()), std::string::npos) << lines[0];
    EXPECT_TRUE(ReadBytes(aside[0]) == damaged) << "the damaged file was changed on its way aside";

    const nlohmann::json inPlay = store->Dump();
    EXPECT_EQ(inPlay.size(), 52u);
    store->Close();
    EXPECT_EQ(DumpOnDisk(GetParam(), dir.Path()), inPlay);
}

TEST_P(StoreKindTest, FilesAreReadableByThePlayerOnly) {
    const mode_t previous = umask(022);
    const fs::path data = dir.Path() / "share" / "woodcutter";
    {
        auto store = GetParam().make();
        ASSERT_TRUE(store->Open(data));
        store->Write("UserId", "u-1");
        const auto mode = [](const fs::path& p) {
            struct stat info {};
            return ::stat(p.c_str(), &info) == 0 ? info.st_mode & 0777 : 01000u;
        };
        EXPECT_EQ(mode(dir.Path() / "share"), 0700u);
        EXPECT_EQ(mode(data), 0700u);
        for (const char* suffix : {"", "-wal", "-shm"})
            EXPECT_EQ(mode(data / (std::string(GetParam().fileName) + suffix)), 0600u) << suffix;
        store->Close();
    }
    // A file an older install left open to everyone is closed to others at the next open.
    fs::permissions(data / GetParam().fileName, fs::perms(0644));
    auto store = GetParam().make();
    ASSERT_TRUE(store->Open(data));
    EXPECT_EQ(fs::status(data / GetParam().fileName).permissions(), fs::perms(0600));
    umask(previous);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreKindTest, ::testing::ValuesIn(kStoreKinds), KindName);

// A data folder the stores cannot use, and how a player would put it right.
struct UnopenableCase {
    const char* name;
    bool needsPermissions;
    // Spoils the folder; returns the data folder to give the store.
    fs::path (*spoil)(const fs::path& root, const char* fileName);
    // Puts it right again.
    void (*repair)(const fs::path& root, const char* fileName);
};

const UnopenableCase kUnopenableCases[] = {
    {"FileGivenAsTheDataFolder", false,
     [](const fs::path& root, const char*) {
         WriteBytes(root / "data", "not a folder");
         return root / "data";
     },
     [](const fs::path& root, const char*) { fs::remove(root / "data"); }},
    {"FolderWhereTheFileShouldBe", false,
     [](const fs::path& root, const char* fileName) {
         fs::create_directories(root / "data" / fileName);
         return root / "data";
     },
     [](const fs::path& root, const char* fileName) { fs::remove(root / "data" / fileName); }},
    {"FullDisk", false,
     [](const fs::path& root, const char*) {
         FaultVfs::DiskFull() = true;
         return root / "data";
     },
     [](const fs::path&, const char*) { FaultVfs::DiskFull() = false; }},
    {"ReadOnlyFolder", true,
     [](const fs::path& root, const char*) {
         fs::create_directories(root / "data");
         fs::permissions(root / "data", fs::perms(0500));
         return root / "data";
     },
     [](const fs::path& root, const char*) { fs::permissions(root / "data", fs::perms(0700)); }},
    {"UnreadableFile", true,
     [](const fs::path& root, const char* fileName) {
         fs::create_directories(root / "data");
         WriteBytes(root / "data" / fileName, "");
         fs::permissions(root / "data" / fileName, fs::perms::none);
         return root / "data";
     },
     [](const fs::path& root, const char* fileName) {
         fs::permissions(root / "data" / fileName, fs::perms(0600));
     }},
};

void PrintTo(const UnopenableCase& c, std::ostream* out) {
    *out << c.name;
}

class UnopenableFolderTest : public HealingTest,
                             public ::testing::WithParamInterface<std::tuple<StoreKind, UnopenableCase>> {
protected:
    const StoreKind& Kind() const { return std::get<0>(GetParam()); }
    const UnopenableCase& Case() const { return std::get<1>(GetParam()); }
    TempDir root;
};

TEST_P(UnopenableFolderTest, GamePlaysInMemorySaysOnceNothingIsKeptAndLeavesTheFolderAsItWas) {
    // The superuser reads and writes whatever the permissions say.
    if (Case().needsPermissions && geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    const fs::path data = Case().spoil(root.Path(), Kind().fileName);
    {
        LogCapture log;
        auto store = Kind().make();
        EXPECT_FALSE(store->Open(data));
        store->Write("level_total", "L2");
        store->Write("player_data", "in memory");
        store->Delete("player_data");
        store->Write("player_data", "kept for the session");
        EXPECT_EQ(store->Dump().value("level_total", ""), "L2");
        store->Save();
        store->Close();
        const std::vector<std::string> lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u) << Joined(lines);
        EXPECT_NE(lines[0].find("nothing of this session will be kept"), std::string::npos) << lines[0];
    }
    Case().repair(root.Path(), Kind().fileName);

    // Once the folder can be used, the next session's values reach it as usual.
    auto store = Kind().make();
    ASSERT_TRUE(store->Open(data));
    EXPECT_TRUE(store->Dump().empty());
    store->Write("level_total", "L3");
    const nlohmann::json inPlay = store->Dump();
    store->Close();
    EXPECT_EQ(DumpOnDisk(Kind(), data), inPlay);
}

INSTANTIATE_TEST_SUITE_P(Stores, UnopenableFolderTest,
                         ::testing::Combine(::testing::ValuesIn(kStoreKinds),
                                            ::testing::ValuesIn(kUnopenableCases)),
                         [](const auto& paramInfo) {
                             return std::string(std::get<0>(paramInfo.param).name) + "_" +
                                    std::get<1>(paramInfo.param).name;
                         });

// A payment as the game stores it: the site's record and the player's totals, which together
// always hold the same number of units.
constexpr int kUnits = 100;

void Pay(SaveFile& file, int paid) {
    SaveFile::Group group(file);
    file.Save("unlockable_3", R"({"paid":)" + std::to_string(paid) + "}");
    file.Save("player_data", R"({"resourceWood":)" + std::to_string(kUnits - paid) + "}");
}

int Field(const std::optional<std::string>& text, const char* name) {
    if (!text) return -1000;
    const nlohmann::json record = nlohmann::json::parse(*text, nullptr, false);
    return record.is_object() ? record.value(name, -1000) : -1000;
}

bool IntegrityOk(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return result == "ok";
}

TEST_F(HealingTest, PaymentGroupIsWholeWhereverTheProcessDies) {
    // The child is killed at its first write to the disk, then its second, and so on, until it
    // gets through every payment.
    bool finished = false;
    for (long step = 1; step < 400 && !finished; ++step) {
        TempDir dir;
        {
            SaveFile file;
            ASSERT_TRUE(file.Open(dir.Path()));
            Pay(file, 0);
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SaveFile file;
            if (!file.Open(dir.Path())) _exit(2);
            FaultVfs::KillAtWrite() = step;
            for (int paid = 1; paid <= 5; ++paid)
                Pay(file, paid * 7);
            FaultVfs::KillAtWrite() = 0;
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        finished = WIFEXITED(status);
        if (finished) {
            ASSERT_EQ(WEXITSTATUS(status), 0);
        } else {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        }

        EXPECT_TRUE(IntegrityOk(dir.Path() / SaveFile::kFileName)) << "step " << step;
        SaveFile file;
        ASSERT_TRUE(file.Open(dir.Path()));
        const int paid = Field(file.Load("unlockable_3"), "paid");
        const int kept = Field(file.Load("player_data"), "resourceWood");
        EXPECT_EQ(paid + kept, kUnits) << "step " << step << ": paid " << paid << ", kept " << kept;
        EXPECT_EQ(paid % 7, 0) << "step " << step;
    }
    EXPECT_TRUE(finished) << "the child never got through its payments";
}

TEST_F(HealingTest, GroupThatFailsIsWrittenAgainWhole) {
    TempDir dir;
    SaveFile file;
    ASSERT_TRUE(file.Open(dir.Path()));
    Pay(file, 0);
    {
        ScopedFullDisk full;
        SaveFile::Group group(file);
        file.Save("unlockable_3", R"({"paid":40})");
        file.Save("player_data", R"({"resourceWood":60})");
        EXPECT_FALSE(group.Commit());
    }
    {
        // The file holds neither half of the failed group.
        SaveFile onDisk;
        ASSERT_TRUE(onDisk.Open(dir.Path()));
        EXPECT_EQ(Field(onDisk.Load("unlockable_3"), "paid"), 0);
        EXPECT_EQ(Field(onDisk.Load("player_data"), "resourceWood"), kUnits);
    }
    EXPECT_TRUE(file.Flush());
    file.Close();
    SaveFile reopened;
    ASSERT_TRUE(reopened.Open(dir.Path()));
    EXPECT_EQ(Field(reopened.Load("unlockable_3"), "paid"), 40);
    EXPECT_EQ(Field(reopened.Load("player_data"), "resourceWood"), 60);
}

// Clearing every preference on a full disk leaves the whole file owed; a later removal of a key
// the store does not hold is then no removal of nothing but the write that empties the file.
TEST_F(HealingTest, RemovingAnAbsentKeyEmptiesAFileOwedWhole) {
    TempDir dir;
    PreferenceStore store;
    ASSERT_TRUE(store.Open(dir.Path()));
    store.SetInt("level_total", 4);
    store.SetString("UserId", "u-1");
    {
        ScopedFullDisk full;
        store.DeleteAll();
        EXPECT_FALSE(store.InStep());
    }
    store.DeleteKey("level_total");
    EXPECT_TRUE(store.InStep());
    store.Close();
    PreferenceStore reopened;
    ASSERT_TRUE(reopened.Open(dir.Path()));
    EXPECT_TRUE(reopened.Dump().empty()) << reopened.Dump();
}

TEST_F(HealingTest, DeleteKeysWithPrefixRemovesOnlyThoseRecordsInOneGroup) {
    TempDir dir;
    SaveFile file;
    ASSERT_TRUE(file.Open(dir.Path()));
    for (const char* key : {"unlockable_0", "unlockable_12", "factory_1", "player_data", "xunlockable_1"})
        file.Save(key, "{}");
    file.DeleteKeysWithPrefix("unlockable_");
    file.Close();
    SaveFile reopened;
    ASSERT_TRUE(reopened.Open(dir.Path()));
    EXPECT_EQ(reopened.Dump(),
              nlohmann::json::parse(R"({"factory_1":{},"player_data":{},"xunlockable_1":{}})"));
}

} // namespace
} // namespace storage
