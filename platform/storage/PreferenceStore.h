#pragma once

#include "platform/storage/DataFolder.h"
#include "platform/storage/SqliteDatabase.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace storage {

// The player's preferences: integers, floats and texts under text keys, in "prefs.db" of the
// data folder. Every value is also held in memory, so a read never touches the disk; a write
// goes to the map and through to the file at once (see SqliteDatabase for how it is made durable).
// A read of an absent key, or of a key holding another kind of value, returns the caller's default.
// The store never throws: failures are logged and the game goes on with the values in memory; a
// value that could not be written is written again with the next write that succeeds.
// Main thread only.
class PreferenceStore : private detail::SqliteDatabase::Source {
public:
    // Holds the store's writes while it lives and writes them all in one transaction at its end
    // (or at Commit): a kill leaves the file with all of them or none. Groups nest; the outermost
    // one writes. Reads see every value at once, as outside a group.
    class Group {
    public:
        explicit Group(PreferenceStore& store = Instance());
        ~Group();
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;
        // Ends the group now; true when its writes reached the file (else they are written again
        // together with the next write that succeeds). Later calls return the first answer.
        bool Commit();

    private:
        PreferenceStore& store_;
        bool open_ = true;
        bool committed_ = false;
    };

    // The file name inside the data folder.
    static constexpr const char* kFileName = "prefs.db";

    PreferenceStore();
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // The game's one store, made on first use; it keeps values in memory until it is opened.
    static PreferenceStore& Instance();

    // Closes what was open and opens dir/prefs.db, creating the folder and file when missing.
    // False when the file cannot be used (logged); the store then runs in memory for this session.
    bool Open(const std::filesystem::path& dir = DefaultDataDir());

    // Closes what was open and starts an empty store that lives in memory only (tests, tools).
    void OpenInMemory();

    // Writes what is owed, syncs and closes the file; the values stay readable in memory.
    void Close();

    // True while the values are backed by a file.
    bool IsOpenOnDisk() const { return db_.IsOpen(); }

    // The integer under key, or def when absent, not an integer or outside int's range.
    int GetInt(std::string_view key, int def = 0) const;
    // The float under key, or def when absent or not a float.
    float GetFloat(std::string_view key, float def = 0.0f) const;
    // The text under key, or def when absent or not a text.
    std::string GetString(std::string_view key, std::string_view def = {}) const;

    // Stores an integer under key, replacing any value of any kind.
    void SetInt(std::string_view key, int value);
    // Stores a float under key, replacing any value of any kind.
    void SetFloat(std::string_view key, float value);
    // Stores a text under key, replacing any value of any kind.
    void SetString(std::string_view key, std::string_view value);

    // True when key holds a value of any kind.
    bool HasKey(std::string_view key) const;
    // Removes key and its value; absent keys are ignored.
    void DeleteKey(std::string_view key);
    // Removes every key.
    void DeleteAll();

    // Writes what an earlier failure left owed, then syncs every write so far to the disk now
    // (writes are synced within about a second anyway). True when the file holds every value.
    bool Save();

    // True when every value in memory has reached the file (or the store lives in memory).
    bool InStep() const { return db_.InStep(); }

    // Changes whenever any value of the store may have changed (a write, a removal, an open).
    std::uint64_t Generation() const { return generation_; }
    // A number that changes whenever the value under key is written or removed: equal stamps
    // mean an unchanged value. 0 for an absent key.
    std::uint64_t StampOf(std::string_view key) const;

    // Every key with its value, integers and floats as JSON numbers of their kind, texts as strings.
    nlohmann::json Dump() const;

private:
    using Value = std::variant<std::int64_t, float, std::string>;
    struct Entry {
        Value value;
        std::uint64_t stamp = 0;
    };

    using Map = std::unordered_map<std::string, Entry, detail::KeyHash, std::equal_to<>>;

    template <typename T>
    const T* Find(std::string_view key) const;
    void Put(std::string_view key, Value value);
    void WarnIfUnopened();
    int Load(::sqlite3* db);
    std::uint64_t NextStamp() { return generation_ = ++lastStamp_; }

    bool BindValue(std::string_view key, ::sqlite3_stmt* statement, int index) const override;
    void ForEachKey(const std::function<void(std::string_view)>& visit) const override;

    Map values_;
    // Stamps come from one counter for the whole process, so no two writes share one.
    static inline std::uint64_t lastStamp_ = 0;
    std::uint64_t generation_ = 0;
    detail::SqliteDatabase db_;
    bool opened_ = false;
    bool warnedUnopened_ = false;
};

} // namespace storage
