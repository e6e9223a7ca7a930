// Where the local SDKs write what they are sent: one JSON object a line, each SDK to its own file
// in the player's data folder. The sender makes the line's text; a background thread writes the
// lines in the order they were handed in. A report costs the caller its text, made in a buffer of
// its thread that keeps its memory, and a copy into a queue that keeps its memory too; the sender
// and the writer share no lock and the sender never wakes the writer, which looks for lines on its
// own every 50 ms.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace sdk {

// Writes one compact JSON text into a string, byte for byte as the JSON library's compact dump
// with invalid UTF-8 replaced (the SDKs' uploaders read these bytes): members in the order
// written, texts escaped, numbers in the library's shortest form. Keys and values of plain
// printable ASCII are copied as they are; anything else goes through the library.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(&out) {}
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& Key(std::string_view key);
    JsonWriter& String(std::string_view text);
    JsonWriter& Int(long long value);
    // A number; not finite numbers are written as null, as the library does.
    JsonWriter& Number(double value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();
    // Any value, through the library.
    JsonWriter& Value(const nlohmann::ordered_json& value);
    std::string_view Text() const { return *out_; }

private:
    void Separate();
    std::string* out_;
    // Whether the object at each depth has a member yet (deeper objects go through Value).
    static constexpr int kDepth = 8;
    bool hasMember_[kDepth] = {};
    int depth_ = 0;
    bool afterKey_ = false;
};

// A writer over a buffer of the calling thread, cleared, that keeps its memory between lines.
// Lines may be made inside one another (each takes its own buffer).
class JsonLine : public JsonWriter {
public:
    JsonLine();
    ~JsonLine();
    JsonLine(const JsonLine&) = delete;
    JsonLine& operator=(const JsonLine&) = delete;
};

class JsonLines {
public:
    // The folder the files go to (the host sets the player's data folder; tests a temp folder).
    // Until one is set, lines are dropped.
    static void SetFolder(const std::filesystem::path& folder);
    static std::filesystem::path Folder();
    // Queues one record for `fileName` inside the folder as its compact text (thread-safe).
    static void Append(std::string_view fileName, const nlohmann::ordered_json& record);
    // Queues one line already made as compact JSON text, without its line break (thread-safe).
    static void AppendLine(std::string_view fileName, const JsonWriter& line) {
        AppendText(fileName, line.Text());
    }
    static void AppendText(std::string_view fileName, std::string_view text);
    // Blocks until every line queued so far is on disk.
    static void Flush();
    // Reads a file of the folder back, one record per line (tests and tools; flushes first).
    static std::vector<nlohmann::json> Read(const std::string& fileName);
};

} // namespace sdk
