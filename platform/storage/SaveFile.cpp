#include "platform/storage/SaveFile.h"

#include "platform/storage/StorageLog.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <vector>

namespace storage {
namespace {

constexpr std::string_view kTable = "records";

constexpr std::string_view kSchema =
    "CREATE TABLE IF NOT EXISTS records (key TEXT PRIMARY KEY NOT NULL, value "
    "TEXT NOT NULL)";

} // namespace

SaveFile::SaveFile() : db_("save file", "record", std::string(kTable), std::string(kSchema), *this) {}

SaveFile::Group::Group(SaveFile& file) : file_(file) {
    file_.db_.BeginGroup();
}

SaveFile::Group::~Group() {
    Commit();
}

bool SaveFile::Group::Commit() {
    if (open_) {
        open_ = false;
        committed_ = file_.db_.EndGroup() || !file_.IsOpenOnDisk();
    }
    return committed_;
}

bool SaveFile::BindValue(std::string_view key, sqlite3_stmt* statement, int index) const {
    const auto it = records_.find(key);
    if (it == records_.end()) return false;
    detail::BindText(statement, index, it->second);
    return true;
}

void SaveFile::ForEachKey(const std::function<void(std::string_view)>& visit) const {
    for (const auto& entry : records_)
        visit(entry.first);
}

SaveFile::~SaveFile() {
    Close();
}

SaveFile& SaveFile::Instance() {
    static SaveFile file;
    return file;
}

bool SaveFile::Open(const std::filesystem::path& dir) {
    db_.Close();
    records_.clear();
    dir_ = dir;
    opened_ = true;
    onDisk_ = db_.Open(dir / kFileName, [this](sqlite3* db) { return LoadAll(db); });
    // A file that could not be used leaves an empty save, not whatever part of it was read.
    if (!onDisk_) records_.clear();
    return onDisk_;
}

void SaveFile::OpenInMemory() {
    db_.Close();
    records_.clear();
    dir_.clear();
    opened_ = true;
    onDisk_ = false;
}

void SaveFile::Close() {
    db_.Close();
    // With this cleared, EnsureFile does not reopen the file, so later saves stay in memory.
    onDisk_ = false;
    dir_.clear();
}

int SaveFile::LoadAll(sqlite3* db) {
    // The loader can run a second time on a replacement file, so nothing from the first run may
    // remain.
    records_.clear();
    return db_.ReadRows(db, [this](std::string key, sqlite3_stmt* row) {
        records_.insert_or_assign(std::move(key), detail::ColumnText(row, 1));
    });
}

bool SaveFile::EnsureFile() {
    // After DeleteFile the file is gone until the next write brings it back.
    if (!db_.IsOpen() && onDisk_) {
        // The loader reads nothing, because the map already holds the current records. If the open
        // fails, onDisk_ becomes false and later saves do not try again.
        onDisk_ = db_.Open(dir_ / kFileName, [](sqlite3*) { return SQLITE_OK; });
    }
    return db_.IsOpen();
}

void SaveFile::Save(std::string_view key, std::string_view text) {
    WarnIfUnopened();
    const auto it = records_.find(key);
    if (it != records_.end()) {
        // A record saved again as it stands: the file's row already says the same.
        if (it->second == text) {
            if (EnsureFile()) db_.Rewritten(key);
            return;
        }
        it->second.assign(text);
    } else {
        records_.emplace(std::string(key), std::string(text));
    }
    if (EnsureFile()) db_.Changed(key);
}

std::optional<std::string> SaveFile::Load(std::string_view key) const {
    const auto it = records_.find(key);
    if (it == records_.end()) return std::nullopt;
    return it->second;
}

bool SaveFile::KeyExists(std::string_view key) const {
    return records_.find(key) != records_.end();
}

void SaveFile::DeleteKey(std::string_view key) {
    WarnIfUnopened();
    const auto it = records_.find(key);
    if (it == records_.end()) {
        // A record removed that was never saved (or is gone already): the file holds no row for it.
        if (db_.IsOpen()) db_.Rewritten(key);
        return;
    }
    records_.erase(it);
    if (db_.IsOpen()) db_.Changed(key);
}

void SaveFile::DeleteKeysWithPrefix(std::string_view prefix) {
    WarnIfUnopened();
    std::vector<std::string> keys;
    for (const auto& entry : records_)
        if (entry.first.starts_with(prefix)) keys.push_back(entry.first);
    if (keys.empty()) return;
    // One transaction for all of them, or for all of them within the caller's group.
    Group group(*this);
    for (const std::string& key : keys)
        DeleteKey(key);
}

void SaveFile::DeleteFile() {
    WarnIfUnopened();
    records_.clear();
    if (!db_.IsOpen()) return;
    if (db_.CloseAndRemoveFiles()) return;
    // A file that would not go must at least hold no records, or they would come back at the
    // next launch.
    if (db_.Open(dir_ / kFileName, [](sqlite3*) { return SQLITE_OK; })) {
        db_.ChangedAll();
    } else {
        onDisk_ = false;
    }
}

bool SaveFile::Flush() {
    return db_.Checkpoint() || !db_.IsOpen();
}

nlohmann::json SaveFile::Dump() const {
    nlohmann::json dump = nlohmann::json::object();
    for (const auto& [key, text] : records_) {
        // The final false makes a parse error return a discarded value instead of throwing. The
        // record {"a":1} is dumped as an object, while the bare word hello is dumped as a string.
        nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
        dump[key] = parsed.is_discarded() ? nlohmann::json(text) : std::move(parsed);
    }
    return dump;
}

void SaveFile::WarnIfUnopened() {
    if (opened_ || warnedUnopened_) return;
    warnedUnopened_ = true;
    Log("storage: the save file was written before it was opened; records are kept in memory only");
}

} // namespace storage
