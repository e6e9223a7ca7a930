#pragma once

#include "platform/storage/DataFolder.h"
#include "platform/storage/SqliteDatabase.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace storage {

// The save file: plain records (JSON text, as the game writes them) under string keys, in
// "save.db" of the data folder. Every record is also held in memory, so a load never touches the
// disk; a save goes to memory and through to the file at once (see SqliteDatabase for durability).
// The store never throws: failures are logged and the game goes on with the records in memory; a
// record that could not be written is written again with the next write that succeeds.
// Main thread only.
class SaveFile : private detail::SqliteDatabase::Source {
public:
    // Holds the save file's writes (Save, DeleteKey, DeleteKeysWithPrefix) while it lives and
    // writes them all in one transaction at its end (or at Commit): a kill leaves the file with
    // all of them or none, so records that belong together (a site's record and the player's
    // totals after paying it) never tear. Groups nest; the outermost one writes. Loads see every
    // record at once, as outside a group.
    class Group {
    public:
        explicit Group(SaveFile& file = Instance());
        ~Group();
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;
        // Ends the group now; true when its writes reached the file (else they are written again
        // together with the next write that succeeds). Later calls return the first answer.
        bool Commit();

    private:
        SaveFile& file_;
        bool open_ = true;
        bool committed_ = false;
    };

    // The file name inside the data folder.
    static constexpr const char* kFileName = "save.db";

    SaveFile();
    ~SaveFile();
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    // The game's one save file, made on first use; it keeps records in memory until it is opened.
    static SaveFile& Instance();

    // Closes what was open and opens dir/save.db, creating the folder and file when missing.
    // False when the file cannot be used (logged); the records then live in memory this session.
    bool Open(const std::filesystem::path& dir = DefaultDataDir());

    // Closes what was open and starts an empty save file that lives in memory only (tests, tools).
    void OpenInMemory();

    // Writes what is owed, syncs and closes the file; the records stay readable in memory.
    void Close();

    // True while the records are backed by a file.
    bool IsOpenOnDisk() const { return db_.IsOpen(); }

    // Stores text under key, replacing the record there.
    void Save(std::string_view key, std::string_view text);
    // The record under key, or nothing when there is none.
    std::optional<std::string> Load(std::string_view key) const;
    // True when a record is stored under key.
    bool KeyExists(std::string_view key) const;
    // Removes the record under key; absent keys are ignored.
    void DeleteKey(std::string_view key);
    // Removes every record whose key starts with prefix.
    void DeleteKeysWithPrefix(std::string_view prefix);
    // Removes every record and the file itself; the next save creates the file again.
    void DeleteFile();

    // Writes what an earlier failure left owed, then syncs every write so far to the disk now.
    // True when the file holds every record.
    bool Flush();
    // True when every record in memory has reached the file (or the records live in memory).
    bool InStep() const { return db_.InStep(); }

    // Every key with its record: the parsed JSON when the record parses, else the text itself.
    nlohmann::json Dump() const;

private:
    using Map = std::unordered_map<std::string, std::string, detail::KeyHash, std::equal_to<>>;

    bool EnsureFile();
    void WarnIfUnopened();
    int LoadAll(::sqlite3* db);

    bool BindValue(std::string_view key, ::sqlite3_stmt* statement, int index) const override;
    void ForEachKey(const std::function<void(std::string_view)>& visit) const override;

    Map records_;
    detail::SqliteDatabase db_;
    std::filesystem::path dir_;
    bool opened_ = false;
    bool onDisk_ = false;
    bool warnedUnopened_ = false;
};

} // namespace storage
