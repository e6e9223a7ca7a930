#include "platform/storage/PreferenceStore.h"

#include "platform/storage/StorageLog.h"

#include <sqlite3.h>

#include <limits>

namespace storage {
namespace {

// A value column without a declared type keeps each value's own storage class (integer, real,
// text), which is how the kind of a preference survives the file.
constexpr std::string_view kTable = "prefs";

constexpr std::string_view kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) "
    "WITHOUT ROWID";

// Prepared statement slots.
enum Slot : std::size_t { kUpsert, kDelete, kDeleteAll };

constexpr std::string_view kUpsertSql =
    "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value";
constexpr std::string_view kDeleteSql = "DELETE FROM prefs WHERE key = ?1";
constexpr std::string_view kDeleteAllSql = "DELETE FROM prefs";

void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text != nullptr
               ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
               : std::string();
}

std::string Quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

} // namespace

PreferenceStore::PreferenceStore() : db_("preference store") {}

PreferenceStore::~PreferenceStore() {
    Close();
}

PreferenceStore& PreferenceStore::Instance() {
    static PreferenceStore store;
    return store;
}

bool PreferenceStore::Open(const std::filesystem::path& dir) {
    db_.Close();
    values_.clear();
    opened_ = true;
    const bool ok = db_.Open(dir / kFileName, kTable, kSchema, [this](sqlite3* db) { return Load(db); });
    // A file that could not be used leaves an empty store, not whatever part of it was read.
    if (!ok) values_.clear();
    return ok;
}

void PreferenceStore::OpenInMemory() {
    db_.Close();
    values_.clear();
    opened_ = true;
}

void PreferenceStore::Close() {
    db_.Close();
}

int PreferenceStore::Load(sqlite3* db) {
    values_.clear();
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &statement, nullptr);
    int skipped = 0;
    while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        std::string key = ColumnText(statement, 0);
        switch (sqlite3_column_type(statement, 1)) {
        case SQLITE_INTEGER:
            values_.insert_or_assign(std::move(key), Value(std::int64_t{sqlite3_column_int64(statement, 1)}));
            break;
        case SQLITE_FLOAT:
            values_.insert_or_assign(std::move(key),
                                     Value(static_cast<float>(sqlite3_column_double(statement, 1))));
            break;
        case SQLITE_TEXT:
            values_.insert_or_assign(std::move(key), Value(ColumnText(statement, 1)));
            break;
        default:
            // Only a hand edit leaves a blob or a null; the game could not read it either way.
            ++skipped;
            break;
        }
        rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    if (skipped > 0)
        Log("storage: the preference store ignored " + std::to_string(skipped) +
            " value(s) that are neither integer, float nor text");
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

template <typename T>
const T* PreferenceStore::Find(std::string_view key) const {
    const auto it = values_.find(key);
    return it != values_.end() ? std::get_if<T>(&it->second) : nullptr;
}

int PreferenceStore::GetInt(std::string_view key, int def) const {
    const std::int64_t* value = Find<std::int64_t>(key);
    if (value == nullptr || *value < std::numeric_limits<int>::min() ||
        *value > std::numeric_limits<int>::max())
        return def;
    return static_cast<int>(*value);
}

float PreferenceStore::GetFloat(std::string_view key, float def) const {
    const float* value = Find<float>(key);
    return value != nullptr ? *value : def;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view def) const {
    const std::string* value = Find<std::string>(key);
    return value != nullptr ? *value : std::string(def);
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    Put(key, Value(std::int64_t{value}));
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    Put(key, Value(value));
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    Put(key, Value(std::string(value)));
}

void PreferenceStore::Put(std::string_view key, Value value) {
    WarnIfUnopened();
    if (sqlite3_stmt* statement = db_.Statement(kUpsert, kUpsertSql)) {
        BindText(statement, 1, key);
        if (const auto* integer = std::get_if<std::int64_t>(&value))
            sqlite3_bind_int64(statement, 2, *integer);
        else if (const auto* real = std::get_if<float>(&value))
            sqlite3_bind_double(statement, 2, static_cast<double>(*real));
        else
            BindText(statement, 2, std::get<std::string>(value));
        db_.Write(statement, Quoted(key));
    }
    const auto it = values_.find(key);
    if (it != values_.end())
        it->second = std::move(value);
    else
        values_.emplace(std::string(key), std::move(value));
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void PreferenceStore::DeleteKey(std::string_view key) {
    WarnIfUnopened();
    if (sqlite3_stmt* statement = db_.Statement(kDelete, kDeleteSql)) {
        BindText(statement, 1, key);
        db_.Write(statement, "the removal of " + Quoted(key));
    }
    const auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

void PreferenceStore::DeleteAll() {
    WarnIfUnopened();
    if (sqlite3_stmt* statement = db_.Statement(kDeleteAll, kDeleteAllSql))
        db_.Write(statement, "the removal of every key");
    values_.clear();
}

void PreferenceStore::Save() {
    db_.Checkpoint();
}

nlohmann::json PreferenceStore::Dump() const {
    nlohmann::json dump = nlohmann::json::object();
    for (const auto& [key, value] : values_)
        std::visit([&dump, &key](const auto& v) { dump[key] = v; }, value);
    return dump;
}

void PreferenceStore::WarnIfUnopened() {
    if (opened_ || warnedUnopened_) return;
    warnedUnopened_ = true;
    Log("storage: the preference store was written before it was opened; values are kept in memory only");
}

} // namespace storage
