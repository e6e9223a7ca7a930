#include "platform/storage/PreferenceStore.h"

#include "platform/storage/StorageLog.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <bit>
#include <limits>

namespace storage {
namespace {

// A value column without a declared type keeps each value's own storage class (integer, real,
// text), which is how the kind of a preference survives the file.
constexpr std::string_view kTable = "prefs";

// The table and column names must agree with kTable and with the statements SqliteDatabase builds.
// The primary key is what its upsert detects a conflict on.
constexpr std::string_view kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) "
    "WITHOUT ROWID";

} // namespace

using detail::ColumnText;

PreferenceStore::PreferenceStore()
    : generation_(++lastStamp_),
      db_("preference store", "value", std::string(kTable), std::string(kSchema), *this) {}

PreferenceStore::Group::Group(PreferenceStore& store) : store_(store) {
    store_.db_.BeginGroup();
}

PreferenceStore::Group::~Group() {
    Commit();
}

bool PreferenceStore::Group::Commit() {
    if (open_) {
        open_ = false;
        committed_ = store_.db_.EndGroup() || !store_.IsOpenOnDisk();
    }
    return committed_;
}

PreferenceStore::~PreferenceStore() {
    Close();
}

// Built on the first call and destroyed at program exit, where the destructor closes the file.
PreferenceStore& PreferenceStore::Instance() {
    static PreferenceStore store;
    return store;
}

bool PreferenceStore::Open(const std::filesystem::path& dir) {
    db_.Close();
    values_.clear();
    NextStamp();
    opened_ = true;
    const bool ok = db_.Open(dir / kFileName, [this](sqlite3* db) { return Load(db); });
    // A file that could not be used leaves an empty store, not whatever part of it was read.
    if (!ok) values_.clear();
    return ok;
}

void PreferenceStore::OpenInMemory() {
    db_.Close();
    values_.clear();
    NextStamp();
    opened_ = true;
}

void PreferenceStore::Close() {
    db_.Close();
}

int PreferenceStore::Load(sqlite3* db) {
    values_.clear();
    NextStamp();
    int skipped = 0;
    const int rc = db_.ReadRows(db, [this, &skipped](std::string key, sqlite3_stmt* row) {
        switch (sqlite3_column_type(row, 1)) {
        case SQLITE_INTEGER:
            values_.insert_or_assign(std::move(key),
                                     Entry{Value(std::int64_t{sqlite3_column_int64(row, 1)}), NextStamp()});
            break;
        case SQLITE_FLOAT:
            values_.insert_or_assign(
                std::move(key), Entry{Value(static_cast<float>(sqlite3_column_double(row, 1))), NextStamp()});
            break;
        case SQLITE_TEXT:
            values_.insert_or_assign(std::move(key), Entry{Value(ColumnText(row, 1)), NextStamp()});
            break;
        default:
            // Only a hand edit leaves a blob or a null; the game could not read it either way.
            ++skipped;
            break;
        }
    });
    if (skipped > 0)
        Log("storage: the preference store ignored " + std::to_string(skipped) +
            " value(s) that are neither integer, float nor text");
    return rc;
}

template <typename T>
const T* PreferenceStore::Find(std::string_view key) const {
    const auto it = values_.find(key);
    return it != values_.end() ? std::get_if<T>(&it->second.value) : nullptr;
}

std::uint64_t PreferenceStore::StampOf(std::string_view key) const {
    const auto it = values_.find(key);
    return it != values_.end() ? it->second.stamp : 0;
}

bool PreferenceStore::BindValue(std::string_view key, sqlite3_stmt* statement, int index) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return false;
    const Value& value = it->second.value;
    if (const auto* integer = std::get_if<std::int64_t>(&value))
        sqlite3_bind_int64(statement, index, *integer);
    else if (const auto* real = std::get_if<float>(&value))
        sqlite3_bind_double(statement, index, static_cast<double>(*real));
    else
        detail::BindText(statement, index, std::get<std::string>(value));
    return true;
}

void PreferenceStore::ForEachKey(const std::function<void(std::string_view)>& visit) const {
    for (const auto& entry : values_)
        visit(entry.first);
}

int PreferenceStore::GetInt(std::string_view key, int def) const {
    const std::int64_t* value = Find<std::int64_t>(key);
    // The file can hold 64-bit integers. With a 32-bit int, 3000000000 gives the default instead
    // of a wrapped number.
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

namespace {
// The same value of the same kind, as the file would hold it (a float by its bits, so that 0 and
// -0 count as different values).
bool SameValue(const std::variant<std::int64_t, float, std::string>& a,
               const std::variant<std::int64_t, float, std::string>& b) {
    if (a.index() != b.index()) return false;
    if (const auto* x = std::get_if<float>(&a))
        return std::bit_cast<std::uint32_t>(*x) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}
} // namespace

void PreferenceStore::Put(std::string_view key, Value value) {
    WarnIfUnopened();
    const std::uint64_t stamp = NextStamp();
    const auto it = values_.find(key);
    if (it != values_.end()) {
        // The game writes many values again as they stand (the playtime's seconds, the
        // settings); the file's row already says the same then.
        const bool same = SameValue(it->second.value, value);
        it->second = Entry{std::move(value), stamp};
        if (same) {
            db_.Rewritten(key);
            return;
        }
    } else {
        values_.emplace(std::string(key), Entry{std::move(value), stamp});
    }
    db_.Changed(key);
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void PreferenceStore::DeleteKey(std::string_view key) {
    WarnIfUnopened();
    NextStamp();
    const auto it = values_.find(key);
    if (it == values_.end()) {
        // A key removed that was never set (or is gone already): the file holds no row for it.
        db_.Rewritten(key);
        return;
    }
    values_.erase(it);
    db_.Changed(key);
}

void PreferenceStore::DeleteAll() {
    WarnIfUnopened();
    NextStamp();
    values_.clear();
    db_.ChangedAll();
}

bool PreferenceStore::Save() {
    return db_.Checkpoint() || !db_.IsOpen();
}

nlohmann::json PreferenceStore::Dump() const {
    nlohmann::json dump = nlohmann::json::object();
    for (const auto& entry : values_)
        std::visit([&dump, &key = entry.first](const auto& v) { dump[key] = v; }, entry.second.value);
    return dump;
}

void PreferenceStore::WarnIfUnopened() {
    if (opened_ || warnedUnopened_) return;
    warnedUnopened_ = true;
    Log("storage: the preference store was written before it was opened; values are kept in memory only");
}

} // namespace storage
