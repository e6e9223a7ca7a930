// A data folder of its own for one test: made empty at the start, removed at the end. Declare it
// before the game session that uses it, so the session has closed its stores when it goes.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace e2e {

class ScratchDir {
public:
    explicit ScratchDir(const std::string& name)
        : path_(std::filesystem::temp_directory_path() /
                ("wc-e2e-" + std::to_string(::getpid()) + "-" + name)) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace e2e
