// Helpers of the SDK layers' tests: a files folder of the test's own, and a dispatcher pump.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <unistd.h>

#include "platform/engine/Dispatcher.h"
#include "platform/sdk/JsonLines.h"

namespace sdktest {

// The SDKs' files go to a fresh folder under TMPDIR for the test's life.
class SdkFolder {
public:
    explicit SdkFolder(const std::string& name)
        : path_(std::filesystem::temp_directory_path() /
                ("wc-sdk-" + std::to_string(::getpid()) + "-" + name)) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        sdk::JsonLines::SetFolder(path_);
    }
    ~SdkFolder() {
        sdk::JsonLines::SetFolder({});
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Ticks the dispatcher until `done` holds or `seconds` passed; whether it holds.
inline bool PumpUntil(const std::function<bool()>& done, double seconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < until) {
        engine::MainThreadDispatcher::Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

} // namespace sdktest
