#pragma once

#include <chrono>
#include <condition_variable>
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

// One SQLite database file of a store, shared by the preference store and the save file.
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
    // Returns an SQLite result code: SQLITE_OK when every row was read.
    using Loader = std::function<int(sqlite3*)>;

    // How long the flusher lets writes gather before one checkpoint covers them all.
    static constexpr std::chrono::milliseconds kFlushDelay{500};

    // owner names the store in log lines ("preference store", "save file").
    explicit SqliteDatabase(std::string owner);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Opens or creates the file at path, runs load on its rows and applies schema (which creates
    // table). A file that is not a database, is damaged or is another program's is moved aside
    // unchanged and replaced by an empty one, reported in one log line. False when the file cannot
    // be used this session (logged; the file is left as it was).
    bool Open(const std::filesystem::path& path, std::string_view table, std::string_view schema,
              const Loader& load);

    // Stops the flusher, checkpoints and closes. Harmless when not open.
    void Close();

    // Closes and removes the database file and its log; false (logged) if a file stayed behind.
    bool CloseAndRemoveFiles();

    // True between a successful Open and Close.
    bool IsOpen() const { return db_ != nullptr; }

    // The file given to the last Open.
    const std::filesystem::path& Path() const { return path_; }

    // The prepared statement in slot (made from sql on first use), reset and unbound; null when closed.
    sqlite3_stmt* Statement(std::size_t slot, std::string_view sql);

    // Steps a bound write statement as its own transaction, resets it and wakes the flusher.
    // False on failure: logged when writes start failing, not again until one succeeds.
    bool Write(sqlite3_stmt* statement, std::string_view what);

    // Syncs every write made so far to the disk now (the flusher does this on its own soon after).
    bool Checkpoint();

private:
    enum class OpenOutcome { Opened, Unreadable, Failed };

    OpenOutcome TryOpen(std::string_view table, std::string_view schema, const Loader& load,
                        std::string& error);
    bool MoveAside(std::filesystem::path& aside, std::string& error);
    void CloseConnection();
    void StartFlusher();
    void StopFlusher();
    void FlusherLoop();
    bool CheckpointOn(sqlite3* connection);

    std::string owner_;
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
