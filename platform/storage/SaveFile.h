#pragma once

#include "platform/storage/DataFolder.h"
#include "platform/storage/SqliteDatabase.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace storage {

// The save file: plain records (JSON text, as the game writes them) under string keys, in
// "save.db" of the data folder. Every record is also held in memory, so a load never touches the
// disk; a save goes to memory and through to the file at once (see SqliteDatabase for durability).
// The store never throws: failures are logged and the game goes on with the records in memory.
// Main thread only.
class SaveFile {
public:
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

    // Syncs and closes the file; the records stay readable in memory.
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
    // Removes every record and the file itself; the next save creates the file again.
    void DeleteFile();

    // Every key with its record: the parsed JSON when the record parses, else the text itself.
    nlohmann::json Dump() const;

private:
    using Map = std::unordered_map<std::string, std::string, detail::KeyHash, std::equal_to<>>;

    bool EnsureFile();
    void WarnIfUnopened();
    int LoadAll(::sqlite3* db);

    Map records_;
    detail::SqliteDatabase db_;
    std::filesystem::path dir_;
    bool opened_ = false;
    bool onDisk_ = false;
    bool warnedUnopened_ = false;
};

} // namespace storage
