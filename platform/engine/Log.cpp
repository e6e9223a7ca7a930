/*
 * Sends log lines to one replaceable sink, stderr unless another is set, and lets a capture divert
 * them into its own list while it lives.
 */
#include "platform/engine/Log.h"

#include <cstdio>

namespace engine {

bool Debug::logEnabled = true;

static void WriteToStderr(Debug::Level level, std::string_view msg) {
    const char* tag = level == Debug::Level::Error     ? "error: "
                      : level == Debug::Level::Warning ? "warning: "
                      : level == Debug::Level::Debug   ? "debug: "
                                                       : "";
    std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(msg.size()), msg.data());
}

static Debug::Sink& CurrentSink() {
    // Made on first use, so a line logged from another file's static initialiser still finds a
    // sink.
    static Debug::Sink sink = WriteToStderr;
    return sink;
}

void Debug::SetSink(Sink sink) {
    CurrentSink() = sink ? std::move(sink) : Sink(WriteToStderr);
}

void Debug::Write(Level level, std::string_view msg) {
    if (!logEnabled) return;
    CurrentSink()(level, msg);
}

// The sink in force is copied before it is replaced and the destructor puts it back, so nested
// captures must end in reverse order.
LogCapture::LogCapture() : previous_(CurrentSink()) {
    Debug::SetSink([this](Debug::Level, std::string_view msg) { lines.emplace_back(msg); });
}
LogCapture::~LogCapture() {
    Debug::SetSink(previous_);
}

bool LogCapture::Contains(std::string_view text) const {
    return Count(text) > 0;
}
size_t LogCapture::Count(std::string_view text) const {
    size_t n = 0;
    for (auto& l : lines)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

} // namespace engine
