#include "platform/storage/SqliteDatabase.h"

#include "platform/storage/StorageLog.h"

#include <sqlite3.h>

#include <ctime>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storage::detail {
namespace {

namespace fs = std::filesystem;

// How long a write waits for a lock another program holds on the file.
constexpr int kBusyTimeoutMs = 1000;

// A new file is laid out in pages of 1 KiB rather than SQLite's 4 KiB: the stores' rows are a few
// hundred bytes, and every write puts a copy of each page it touches into the log, so a smaller
// page makes each write's log frame (its bytes, its checksum, the memory the system gives the
// log) a quarter of the size. Any SQLite reads either size; a file of an earlier install keeps
// the size it was made with.
constexpr const char* kNewFilePageSize = "PRAGMA page_size=1024";

// Result codes that mean the file is not a database of ours: garbage bytes, a damaged file, or
// another program's database whose tables do not fit. Such a file is moved aside, never deleted.
bool IsUnreadable(int rc) {
    // An extended result code keeps its primary code in the low byte: 267 is 0x10B, which masks to
    // 11, SQLITE_CORRUPT. SQLITE_ERROR counts too, because selecting a column the table does not
    // have fails with it.
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR;
}

std::string ErrorText(sqlite3* db, int rc) {
    // A failed open can leave no handle at all, and then only the general text for the code is
    // available.
    return db != nullptr ? std::string(sqlite3_errmsg(db)) : std::string(sqlite3_errstr(rc));
}

// Appends to the full name instead of replacing the extension, so "prefs.db" becomes
// "prefs.db-wal", the name SQLite gives its log.
fs::path WithSuffix(const fs::path& path, const std::string& suffix) {
    fs::path result = path;
    result += suffix;
    return result;
}

// UTC time stamp for the name of a moved-aside file, e.g. "20250314T091500Z".
std::string FileTimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Result codes of a write that mean the file itself is damaged.
bool IsDamaged(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The store's files hold the install's identity: readable by the player only. A missing file is
// created empty with that mode (SQLite takes an empty file as a new database, and gives its log
// the mode of the database); a file of an older install loses its group and other bits.
void KeepPrivate(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) ::close(fd);
        return;
    }
    if (S_ISREG(info.st_mode) && (info.st_mode & 077) != 0) ::chmod(file.c_str(), info.st_mode & 0700);
}

// Creates the folder and any missing parent, each readable by the player only.
void CreatePrivateFolders(const fs::path& folder, std::error_code& ec) {
    ec.clear();
    if (folder.empty() || fs::is_directory(folder, ec)) return;
    CreatePrivateFolders(folder.parent_path(), ec);
    if (ec) return;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        ec = std::error_code(errno, std::generic_category());
        return;
    }
    if (!fs::is_directory(folder, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
}

} // namespace

void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive the call. The
    // explicit length means no terminator is needed.
    sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    // The text is fetched before its byte count, because fetching may convert the value and so
    // change the count. A null column gives an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text != nullptr
               ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
               : std::string();
}

SqliteDatabase::SqliteDatabase(std::string owner, std::string noun, std::string table, std::string schema,
                               const Source& source)
    : owner_(std::move(owner)), noun_(std::move(noun)), table_(std::move(table)), schema_(std::move(schema)),
      source_(source), selectSql_("SELECT key, value FROM " + table_),
      upsertSql_("INSERT INTO " + table_ +
                 " (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value"),
      deleteSql_("DELETE FROM " + table_ + " WHERE key = ?1"), deleteAllSql_("DELETE FROM " + table_) {}

SqliteDatabase::~SqliteDatabase() {
    Close();
}

bool SqliteDatabase::Open(const fs::path& path, const Loader& load) {
    Close();
    path_ = path;
    owed_.clear();
    owesAll_ = false;
    // Said once, where the session's values stop being kept.
    const std::string notKept =
        "; the game plays on with its values in memory, and nothing of this session will be kept";
    std::error_code ec;
    if (path.has_parent_path()) CreatePrivateFolders(path.parent_path(), ec);
    if (ec) {
        Log("storage: could not create the folder of the " + owner_ + " " + path.string() + " (" +
            ec.message() + ")" + notKept);
        return false;
    }
    KeepPrivate(path);

    std::string error;
    OpenOutcome outcome = TryOpen(load, error);
    if (outcome == OpenOutcome::Unreadable) {
        CloseConnection();
        fs::path aside;
        std::string moveError;
        if (!MoveAside(aside, moveError)) {
            Log("storage: the " + owner_ + " " + path.string() + " could not be read (" + error +
                ") nor moved aside (" + moveError + "); left it untouched" + notKept);
            return false;
        }
        std::string retryError;
        KeepPrivate(path);
        outcome = TryOpen(load, retryError);
        if (outcome != OpenOutcome::Opened) {
            CloseConnection();
            Log("storage: the " + owner_ + " " + path.string() + " could not be read (" + error +
                "); moved it to " + aside.string() + " but could not start a new one (" + retryError + ")" +
                notKept);
            return false;
        }
        Log("storage: the " + owner_ + " " + path.string() + " could not be read (" + error +
            "); moved it to " + aside.string() + " and started an empty " + owner_);
    } else if (outcome == OpenOutcome::Failed) {
        CloseConnection();
        Log("storage: could not open the " + owner_ + " " + path.string() + " (" + error + ")" + notKept);
        return false;
    }
    StartFlusher();
    return true;
}

SqliteDatabase::OpenOutcome SqliteDatabase::TryOpen(const Loader& load, std::string& error) {
    int rc = sqlite3_open_v2(path_.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        error = ErrorText(db_, rc);
        return OpenOutcome::Failed;
    }
    // Another copy of the game holding the file gets a moment before the open gives up.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    const auto fail = [&](int code) {
        error = ErrorText(db_, code);
        return IsUnreadable(code) ? OpenOutcome::Unreadable : OpenOutcome::Failed;
    };

    // Everything is read before anything is written: a file that is not ours must reach its new
    // name unchanged.
    int tables = 0;
    bool hasOurTable = false;
    sqlite3_stmt* statement = nullptr;
    rc = sqlite3_prepare_v2(db_, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &statement,
                            nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        ++tables;
        hasOurTable = hasOurTable || (name != nullptr && table_ == name);
        rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) return fail(rc);
    if (tables > 0 && !hasOurTable) {
        error = "another program's database: it has no " + table_ + " table";
        return OpenOutcome::Unreadable;
    }
    if (hasOurTable && (rc = load(db_)) != SQLITE_OK) return fail(rc);

    // A new file holds nothing a power cut could take, so it is given its log and its table
    // without syncs (each would cost the launch a wait on the disk); the flusher's first
    // checkpoint syncs them with the first values; its page size is set before its first page. A
    // file of ours is already in WAL mode, and its journal-mode switch is a read of the header.
    if (!hasOurTable) {
        if ((rc = sqlite3_exec(db_, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr)) != SQLITE_OK)
            return fail(rc);
        if ((rc = sqlite3_exec(db_, kNewFilePageSize, nullptr, nullptr, nullptr)) != SQLITE_OK)
            return fail(rc);
    }
    for (const char* sql : {"PRAGMA journal_mode=WAL", schema_.c_str(), "PRAGMA synchronous=NORMAL"}) {
        if ((rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
    }
    // Checkpoints (and their fsyncs) belong to the flusher, never to a write on the game's path.
    sqlite3_wal_autocheckpoint(db_, 0);
    if (!hasOurTable && (rc = load(db_)) != SQLITE_OK) return fail(rc);
    return OpenOutcome::Opened;
}

bool SqliteDatabase::MoveAside(fs::path& aside, std::string& error) {
    const std::string stamp = FileTimeStamp();
    aside = WithSuffix(path_, ".unreadable-" + stamp);
    std::error_code ec;
    // Moves within the same second share a stamp, so later ones get "-2", "-3" and so on. A
    // leftover log also makes a name taken, or it would be paired with the wrong database.
    for (int n = 2; fs::exists(aside, ec) || fs::exists(WithSuffix(aside, "-wal"), ec); ++n)
        aside = WithSuffix(path_, ".unreadable-" + stamp + "-" + std::to_string(n));
    fs::rename(path_, aside, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    // The log belongs to the moved file: left here it would be replayed onto the new, empty one.
    const fs::path wal = WithSuffix(path_, "-wal");
    if (fs::exists(wal, ec)) {
        fs::rename(wal, WithSuffix(aside, "-wal"), ec);
        if (ec) {
            error = "its log " + wal.string() + ": " + ec.message();
            return false;
        }
    }
    // The shared-memory index holds no data; SQLite rebuilds it.
    fs::remove(WithSuffix(path_, "-shm"), ec);
    return true;
}

void SqliteDatabase::Close() {
    if (db_ != nullptr) {
        // A group still open when the file closes is written as it stands.
        const int depth = std::exchange(groupDepth_, 0);
        Flush(true);
        groupDepth_ = depth;
        if (!InStep())
            Log("storage: the " + owner_ + " closes with " + OwedText() + " that never reached " +
                path_.string() + "; they are lost");
    }
    StopFlusher();
    if (db_ != nullptr) CheckpointOn(db_);
    CloseConnection();
    owed_.clear();
    owesAll_ = false;
}

void SqliteDatabase::CloseConnection() {
    // Statements go before the connection, because sqlite3_close_v2 keeps a connection alive while
    // any of its statements remain.
    for (sqlite3_stmt*& statement : statements_) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    statements_.clear();
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
    // Lets the next connection log its own first failure.
    writesFailing_ = false;
}

bool SqliteDatabase::CloseAndRemoveFiles() {
    // What is owed goes with the file: the store has dropped its values.
    owed_.clear();
    owesAll_ = false;
    Close();
    bool removedAll = true;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::error_code ec;
        const fs::path file = WithSuffix(path_, suffix);
        fs::remove(file, ec);
        if (ec) {
            Log("storage: could not remove " + file.string() + " (" + ec.message() + ")");
            removedAll = false;
        }
    }
    return removedAll;
}

int SqliteDatabase::ReadRows(sqlite3* db, const RowReader& read) const {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, selectSql_.c_str(), -1, &statement, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        // The reader gets the key and the live row, whose value is in column 1; the row may be
        // used only during this call.
        read(ColumnText(statement, 0), statement);
        rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

sqlite3_stmt* SqliteDatabase::Statement(Slot slot, std::string_view sql) {
    if (db_ == nullptr) return nullptr;
    if (slot >= statements_.size()) statements_.resize(slot + 1, nullptr);
    if (statements_[slot] == nullptr) {
        const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                          SQLITE_PREPARE_PERSISTENT, &statements_[slot], nullptr);
        if (rc != SQLITE_OK) {
            Log("storage: the " + owner_ + " could not prepare a statement (" + ErrorText(db_, rc) + ")");
            sqlite3_finalize(statements_[slot]);
            statements_[slot] = nullptr;
        }
    }
    return statements_[slot];
}

bool SqliteDatabase::Changed(std::string_view key) {
    if (db_ == nullptr) return false;
    if (!owesAll_ && owed_.find(key) == owed_.end()) owed_.emplace(key);
    return Flush();
}

bool SqliteDatabase::Rewritten(std::string_view key) {
    if (db_ == nullptr) return false;
    if (!owesAll_ && owed_.find(key) == owed_.end() && (groupDepth_ > 0 || owed_.empty())) return true;
    return Changed(key);
}

bool SqliteDatabase::ChangedAll() {
    if (db_ == nullptr) return false;
    owed_.clear();
    owesAll_ = true;
    return Flush();
}

void SqliteDatabase::BeginGroup() {
    ++groupDepth_;
}

bool SqliteDatabase::EndGroup() {
    if (groupDepth_ > 0) --groupDepth_;
    if (groupDepth_ > 0) return true;
    return Flush() && InStep();
}

int SqliteDatabase::Run(Slot slot, std::string_view sql) {
    sqlite3_stmt* statement = Statement(slot, sql);
    if (statement == nullptr) return SQLITE_ERROR;
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int SqliteDatabase::WriteKey(std::string_view key) {
    // Both statements have every parameter bound again before each step, so their bindings are
    // never cleared.
    sqlite3_stmt* statement = Statement(kUpsert, upsertSql_);
    if (statement == nullptr) return SQLITE_ERROR;
    BindText(statement, 1, key);
    if (!source_.BindValue(key, statement, 2)) {
        statement = Statement(kDelete, deleteSql_);
        if (statement == nullptr) return SQLITE_ERROR;
        BindText(statement, 1, key);
    }
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int SqliteDatabase::WriteOwed() {
    // The common case, one value, is its own transaction.
    if (!owesAll_ && owed_.size() == 1) return WriteKey(*owed_.begin());

    // The transaction's own statements are prepared once, like the writes, not parsed each time.
    int rc = Run(kBegin, kBeginSql);
    if (rc == SQLITE_OK && owesAll_) {
        rc = Run(kDeleteAll, deleteAllSql_);
        if (rc == SQLITE_OK)
            source_.ForEachKey([&](std::string_view key) {
                if (rc == SQLITE_OK) rc = WriteKey(key);
            });
    } else if (rc == SQLITE_OK) {
        for (const std::string& key : owed_)
            if ((rc = WriteKey(key)) != SQLITE_OK) break;
    }
    if (rc == SQLITE_OK) rc = Run(kCommit, kCommitSql);
    // A failed statement may or may not have ended the transaction; what is left is undone.
    if (rc != SQLITE_OK && sqlite3_get_autocommit(db_) == 0) Run(kRollback, kRollbackSql);
    return rc;
}

bool SqliteDatabase::Flush(bool patient) {
    if (db_ == nullptr || groupDepth_ > 0) return false;
    if (InStep()) return true;
    // While writes keep failing, the game's own writes try once without waiting for a lock held
    // elsewhere (each would otherwise hold the frame up for the whole wait); save and close wait.
    const bool hurried = writesFailing_ && !patient;
    if (hurried) sqlite3_busy_timeout(db_, 0);
    const int rc = WriteOwed();
    if (hurried) sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    if (rc == SQLITE_OK) {
        if (writesFailing_)
            Log("storage: the " + owner_ + " is in step again: " + path_.string() +
                " holds every value in play");
        writesFailing_ = false;
        owed_.clear();
        owesAll_ = false;
        std::lock_guard lock(flushMutex_);
        if (!dirty_) {
            dirty_ = true;
            flushWake_.notify_one();
        }
        return true;
    }
    const std::string error = ErrorText(db_, rc);
    if (IsDamaged(rc)) return ReplaceDamagedFile(error);
    if (!writesFailing_)
        Log("storage: the " + owner_ + " could not write " + OwedText() + " (" + error +
            "); kept in memory and written again with the next write that succeeds, or at the "
            "latest at save and close; further failures are not logged until then");
    writesFailing_ = true;
    return false;
}

bool SqliteDatabase::ReplaceDamagedFile(const std::string& error) {
    StopFlusher();
    CloseConnection();
    fs::path aside;
    std::string moveError;
    if (!MoveAside(aside, moveError)) {
        Log("storage: the " + owner_ + " " + path_.string() + " is damaged (" + error +
            ") and could not be moved aside (" + moveError +
            "); the game plays on with its values in memory, and nothing more of this session will be kept");
        owed_.clear();
        owesAll_ = false;
        return false;
    }
    // The values in memory are the game's; the new file is written from them, not read.
    KeepPrivate(path_);
    std::string openError;
    const OpenOutcome outcome = TryOpen([](sqlite3*) { return SQLITE_OK; }, openError);
    int rc = SQLITE_ERROR;
    if (outcome == OpenOutcome::Opened) {
        owed_.clear();
        owesAll_ = true;
        rc = WriteOwed();
        if (rc != SQLITE_OK) openError = ErrorText(db_, rc);
    }
    if (rc != SQLITE_OK) {
        CloseConnection();
        Log("storage: the " + owner_ + " " + path_.string() + " is damaged (" + error + "); moved it to " +
            aside.string() + " but could not write a new one (" + openError +
            "); the game plays on with its values in memory, and nothing more of this session will be kept");
        owed_.clear();
        owesAll_ = false;
        return false;
    }
    owed_.clear();
    owesAll_ = false;
    writesFailing_ = false;
    Log("storage: the " + owner_ + " " + path_.string() + " is damaged (" + error + "); moved it to " +
        aside.string() + " and wrote a new one from the values in play");
    StartFlusher();
    {
        std::lock_guard lock(flushMutex_);
        dirty_ = true;
    }
    flushWake_.notify_one();
    return true;
}

std::string SqliteDatabase::OwedText() const {
    if (owesAll_) return "every " + noun_;
    if (owed_.empty()) return "nothing";
    std::string text = noun_ + " \"" + *owed_.begin() + "\"";
    if (owed_.size() > 1) text += " and " + std::to_string(owed_.size() - 1) + " more";
    return text;
}

bool SqliteDatabase::Checkpoint() {
    if (db_ == nullptr) return false;
    const bool inStep = Flush(true) && InStep();
    return CheckpointOn(db_) && inStep;
}

bool SqliteDatabase::CheckpointOn(sqlite3* connection) {
    // The game's thread and the flusher both come here with their own connections, and SQLite
    // would answer SQLITE_BUSY to a checkpoint that met another.
    std::lock_guard lock(checkpointMutex_);
    // PASSIVE never waits on the game's writes; with synchronous=NORMAL it syncs the log before
    // copying it into the main file and syncs that file afterwards.
    const int rc =
        sqlite3_wal_checkpoint_v2(connection, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Log("storage: the " + owner_ + " could not sync " + path_.string() + " to the disk (" +
            ErrorText(connection, rc) + ")");
        return false;
    }
    return true;
}

void SqliteDatabase::StartFlusher() {
    {
        // stop_ is still true after an earlier StopFlusher and would end the new thread at once.
        std::lock_guard lock(flushMutex_);
        dirty_ = false;
        stop_ = false;
    }
    flusher_ = std::thread([this] { FlusherLoop(); });
}

void SqliteDatabase::StopFlusher() {
    if (!flusher_.joinable()) return;
    {
        std::lock_guard lock(flushMutex_);
        stop_ = true;
    }
    // The lock is released before the join, because the loop needs it to see stop_ and finish.
    flushWake_.notify_one();
    flusher_.join();
}

void SqliteDatabase::FlusherLoop() {
    // The flusher has a connection of its own, so a checkpoint's fsync never holds up a write.
    sqlite3* connection = nullptr;
    int rc = SQLITE_OK;
    {
        // While this first read holds its snapshot, a checkpoint could copy only the log frames
        // older than it: the game's own checkpoints (save and close) wait for it to end.
        std::lock_guard checkpointLock(checkpointMutex_);
        rc =
            sqlite3_open_v2(path_.c_str(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK) {
            // A first read opens the write-ahead log on this connection; checkpoints need it.
            rc = sqlite3_exec(connection, "PRAGMA synchronous=NORMAL; SELECT count(*) FROM sqlite_master",
                              nullptr, nullptr, nullptr);
        }
    }
    if (rc != SQLITE_OK) {
        Log("storage: the " + owner_ + " has no background sync (" + ErrorText(connection, rc) +
            "); writes reach the disk when the game closes the file");
        sqlite3_close_v2(connection);
        connection = nullptr;
    }

    std::unique_lock lock(flushMutex_);
    for (;;) {
        flushWake_.wait(lock, [this] { return dirty_ || stop_; });
        if (stop_) break;
        // Writes of the next moment share this sync; Close syncs whatever is left.
        flushWake_.wait_for(lock, kFlushDelay, [this] { return stop_; });
        if (stop_) break;
        dirty_ = false;
        lock.unlock();
        if (connection != nullptr) CheckpointOn(connection);
        lock.lock();
    }
    lock.unlock();
    if (connection != nullptr) sqlite3_close_v2(connection);
}

} // namespace storage::detail
