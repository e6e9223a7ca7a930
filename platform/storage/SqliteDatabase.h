#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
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

    // How long the flusher lets writes gather before one checkpoint covers them all.
    static constexpr std::chrono::milliseconds kFlushDelay{500};

    // owner names the store in log lines ("preference store", "save file"); table is the name of
    // its (key, value) table, one of the stores' own constants, and schema the statement that
    // creates it.
    SqliteDatabase(std::string owner, std::string table, std::string schema);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Opens or creates the file at path, runs load on its rows and applies the schema (which
    // creates the table). A file that is not a database, is damaged or is another program's is
    // moved aside unchanged and replaced by an empty one, reported in one log line. False when
    // the file cannot be used this session (logged; the file is left as it was).
    bool Open(const std::filesystem::path& path, const Loader& load);

    // For a Loader: calls read on every (key, value) row of the table in db; SQLITE_OK when all
    // were read.
    int ReadRows(sqlite3* db, const RowReader& read) const;

    // Stops the flusher, checkpoints and closes. Harmless when not open.
    void Close();

    // Closes and removes the database file and its log; false (logged) if a file stayed behind.
    bool CloseAndRemoveFiles();

    // True between a successful Open and Close.
    bool IsOpen() const { return db_ != nullptr; }

    // The file given to the last Open.
    const std::filesystem::path& Path() const { return path_; }

    // Writes value under key, replacing the row there, as its own transaction; what names the
    // value in the log line of a failure. False when closed or on failure: logged when writes
    // start failing, not again until one succeeds.
    bool Put(std::string_view key, std::int64_t value, std::string_view what);
    bool Put(std::string_view key, double value, std::string_view what);
    bool Put(std::string_view key, std::string_view value, std::string_view what);
    // Removes the row under key, if any; false when closed or on failure (logged as Put).
    bool Erase(std::string_view key, std::string_view what);
    // Removes every row; false when closed or on failure (logged as Put).
    bool EraseAll(std::string_view what);

    // Syncs every write made so far to the disk now (the flusher does this on its own soon after).
    bool Checkpoint();

private:
    enum class OpenOutcome { Opened, Unreadable, Failed };

    // Prepared statement slots.
    enum Slot : std::size_t { kUpsert, kDelete, kDeleteAll };

    OpenOutcome TryOpen(const Loader& load, std::string& error);
    bool MoveAside(std::filesystem::path& aside, std::string& error);
    void CloseConnection();
    // The prepared statement in slot (made from sql on first use), reset and unbound; null when closed.
    sqlite3_stmt* Statement(Slot slot, const std::string& sql);
    // The upsert statement with key bound as parameter 1; null when closed.
    sqlite3_stmt* UpsertFor(std::string_view key);
    // Steps a bound write statement as its own transaction, resets it and wakes the flusher.
    bool Write(sqlite3_stmt* statement, std::string_view what);
    void StartFlusher();
    void StopFlusher();
    void FlusherLoop();
    bool CheckpointOn(sqlite3* connection);

    std::string owner_;
    std::string table_;
    std::string schema_;
    // The statements on table_, made once from its name.
    std::string selectSql_, upsertSql_, deleteSql_, deleteAllSql_;
    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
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
