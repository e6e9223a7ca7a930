// Where the local SDKs write what they are sent: one JSON object a line, each SDK to its own file
// in the player's data folder. The sender makes the line's text; a background thread writes the
// lines in the order they were handed in, so a report costs the caller its text and a copy into
// a queue that keeps its memory.
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace sdk {

class JsonLines {
public:
    // The folder the files go to (the host sets the player's data folder; tests a temp folder).
    // Until one is set, lines are dropped.
    static void SetFolder(const std::filesystem::path& folder);
    static std::filesystem::path Folder();
    // Queues one record for `fileName` inside the folder as its compact text (thread-safe).
    static void Append(const std::string& fileName, nlohmann::ordered_json record);
    // Blocks until every line queued so far is on disk.
    static void Flush();
    // Reads a file of the folder back, one record per line (tests and tools; flushes first).
    static std::vector<nlohmann::json> Read(const std::string& fileName);
};

} // namespace sdk
