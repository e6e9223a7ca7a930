#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace storage::detail {

// Lets a store's in-memory map look keys up by string_view without building a std::string.
struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

// Binds text (UTF-8, copied by SQLite) to parameter index of statement.
void BindText(sqlite3_stmt* statement, int index, std::string_view text);

// The text in column of the current row; empty for a null.
std::string ColumnText(sqlite3_stmt* statement, int column);

// One SQLite database file of a store, shared by the preference store and the save file: one
// table of (key, value) rows, keys as text primary keys, values bound as parameters, never
// spliced into SQL.
//
// The store keeps every value in memory and tells the database which keys changed; the database
// writes those keys' values (or their removal) through at once, as one committed transaction.
// A write that fails (a full disk, a lock held elsewhere) is logged once and its keys stay owed:
// they are written again, from the store's values, with the next write that succeeds, and at the
// latest at Checkpoint and Close; the log says when the file is in step again. A file found
// damaged by a write ("database disk image is malformed") is moved aside, as a damaged file at
// open is, and a new one is written from every value the store holds.
//
// Durability: the file runs in write-ahead-log mode with synchronous=NORMAL, and every write is
// its own committed transaction, so a write survives a kill of the game once it returns without
// an fsync on the caller's path. A background flusher, on its own connection, checkpoints the log
// (which syncs it and then the main file) at most kFlushDelay after a write, which bounds what a
// power cut can take. The main connection never checkpoints on its own (auto-checkpoint is off).
//
// Used from the game's main thread; only the flusher runs elsewhere and it shares no connection.
class SqliteDatabase {
public:
    // Reads the stored rows into the store; returns an SQLite result code: SQLITE_OK when every
    // row was read. It may run again on a fresh file, so it starts by dropping what it holds.
    using Loader = std::function<int(sqlite3*)>;
    // Receives one stored row: its key, and the statement whose column 1 holds the value.
    using RowReader = std::function<void(std::string key, sqlite3_stmt* row)>;

    // The store's values as the database writes them: the value under a key, and every key.
    class Source {
    public:
        virtual ~Source() = default;
        // Binds the store's value under key to parameter index of statement; false when the
        // store holds nothing under key (the row is then removed).
        virtual bool BindValue(std::string_view key, sqlite3_stmt* statement, int index) const = 0;
        // Calls visit with every key the store holds.
        virtual void ForEachKey(const std::function<void(std::string_view)>& visit) const = 0;
    };

    // How long the flusher lets writes gather before one checkpoint covers them all.
    static constexpr std::chrono::milliseconds kFlushDelay{500};

    // owner names the store in log lines ("preference store", "save file") and noun one of its
    // values ("value", "record"); table is the name of its (key, value) table, one of the stores'
    // own constants, and schema the statement that creates it. source outlives the database.
    SqliteDatabase(std::string owner, std::string noun, std::string table, std::string schema,
                   const Source& source);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Opens or creates the file at path, runs load on its rows and applies the schema (which
    // creates the table). The folder is made readable by the player only (0700) when it is
    // created here, and the files always are (0600). A file that is not a database, is damaged or
    // is another program's is moved aside unchanged and replaced by an empty one, reported in one
    // log line. False when the file cannot be used this session: one log line says that nothing
    // of the session will be kept, and the file is left as it was.
    bool Open(const std::filesystem::path& path, const Loader& load);

    // For a Loader: calls read on every (key, value) row of the table in db; SQLITE_OK when all
    // were read.
    int ReadRows(sqlite3* db, const RowReader& read) const;

    // Writes what is owed, stops the flusher, checkpoints and closes. Harmless when not open.
    void Close();

    // Closes and removes the database file and its log; false (logged) if a file stayed behind.
    // Nothing is owed afterwards: the store is expected to hold nothing either.
    bool CloseAndRemoveFiles();

    // True between a successful Open and Close.
    bool IsOpen() const { return db_ != nullptr; }

    // The file given to the last Open.
    const std::filesystem::path& Path() const { return path_; }

    // The store's value under key changed (or went): it is written through now, with everything
    // still owed, unless a group is open. False when it did not reach the file (the key is owed).
    bool Changed(std::string_view key);
    // Every value of the store changed: the file's rows are replaced by the store's, as above.
    bool ChangedAll();
    // The store was given the value it already held under key, or told to remove a key it did not
    // hold: when the file holds that value too, or no row either (the key is not owed), and
    // Changed would write nothing else now (nothing is owed, or a group is open and writes its own
    // keys at its end), writing it would leave the file as it is, so there is nothing to do.
    // Otherwise the same as Changed(key).
    bool Rewritten(std::string_view key);

    // Between BeginGroup and the matching EndGroup the changes are held; EndGroup writes them all
    // in one transaction, so the file has either all of them or none. Groups nest: only the
    // outermost EndGroup writes. EndGroup is false when the group did not reach the file; its
    // keys are then owed together and written again together.
    void BeginGroup();
    bool EndGroup();

    // True when every change has reached the file (or the database is not open).
    bool InStep() const { return owed_.empty() && !owesAll_; }

    // Writes whatever is owed, then syncs every write made so far to the disk now (the flusher
    // does this on its own soon after). False when something is still owed or the sync failed.
    bool Checkpoint();

private:
    enum class OpenOutcome { Opened, Unreadable, Failed };

    // Prepared statement slots.
    enum Slot : std::size_t { kUpsert, kDelete, kDeleteAll, kBegin, kCommit, kRollback };
    static constexpr std::string_view kBeginSql = "BEGIN IMMEDIATE";
    static constexpr std::string_view kCommitSql = "COMMIT";
    static constexpr std::string_view kRollbackSql = "ROLLBACK";

    OpenOutcome TryOpen(const Loader& load, std::string& error);
    bool MoveAside(std::filesystem::path& aside, std::string& error);
    void CloseConnection();
    // The prepared statement in slot (made from sql on first use, reset after each step); null when
    // closed.
    sqlite3_stmt* Statement(Slot slot, std::string_view sql);
    // Steps the statement in slot once and resets it; an SQLite result code (SQLITE_OK when done).
    int Run(Slot slot, std::string_view sql);
    // Writes the store's value under key (or removes its row); an SQLite result code.
    int WriteKey(std::string_view key);
    // Writes everything owed, in one transaction unless it is a single key; an SQLite result code.
    int WriteOwed();
    // Writes what is owed unless a group is open; handles and logs a failure. patient: wait for
    // a lock held elsewhere even while writes are failing (save and close).
    bool Flush(bool patient = false);
    // A write found the file damaged: moves it aside and writes a new one from the store.
    bool ReplaceDamagedFile(const std::string& error);
    // Names what is owed in a log line.
    std::string OwedText() const;
    void StartFlusher();
    void StopFlusher();
    void FlusherLoop();
    bool CheckpointOn(sqlite3* connection);

    std::string owner_;
    std::string noun_;
    std::string table_;
    std::string schema_;
    const Source& source_;
    // The statements on table_, made once from its name.
    std::string selectSql_, upsertSql_, deleteSql_, deleteAllSql_;
    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
    // Keys whose value in memory has not reached the file yet; owesAll_ when every row has to be
    // replaced. Kept in order so that a rewrite goes the same way each time.
    std::set<std::string, std::less<>> owed_;
    bool owesAll_ = false;
    int groupDepth_ = 0;
    bool writesFailing_ = false;

    // The flusher's state; dirty_ and stop_ are guarded by flushMutex_.
    std::thread flusher_;
    std::mutex flushMutex_;
    std::condition_variable flushWake_;
    bool dirty_ = false;
    bool stop_ = false;
    // One checkpoint at a time, whichever connection runs it.
    std::mutex checkpointMutex_;
};

} // namespace storage::detail
