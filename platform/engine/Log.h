// The engine log: plain text lines, with the on/off switch the first scene sets.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Debug {
public:
    enum class Level { Info, Warning, Error, Debug };
    static void Log(std::string_view msg) { Write(Level::Info, msg); }
    // A line for developers only: written while debugEnabled is on (and the log is).
    static void LogDebug(std::string_view msg) {
        if (debugEnabled) Write(Level::Debug, msg);
    }
    static void LogWarning(std::string_view msg) { Write(Level::Warning, msg); }
    static void LogError(std::string_view msg) { Write(Level::Error, msg); }
    // The engine log's switch; off drops every line (the game turns it off outside debug mode).
    static bool logEnabled;
    // The switch of the debug lines; off by default.
    static inline bool debugEnabled = false;
    // Where lines go: stderr by default (and again after SetSink(nullptr)); tests capture them.
    using Sink = std::function<void(Level, std::string_view)>;
    static void SetSink(Sink sink);
    static void Write(Level level, std::string_view msg);
};

// Collects log lines while alive, for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete; // the sink points at this capture
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<std::string> lines;
    bool Contains(std::string_view text) const;
    size_t Count(std::string_view text) const;

private:
    Debug::Sink previous_;
};

} // namespace engine
