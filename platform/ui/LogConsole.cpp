/*
 * Keeps one bounded, process-wide history of engine log lines and installs the sink that fills it.
 * Each message handed to the sink is stored first and then printed to the standard error stream.
 * The consoles share this history; only the visible flag belongs to a single one.
 */
#include "platform/ui/LogConsole.h"
#include "platform/engine/Types.h"

#include <cstdio>

namespace engine {

namespace {
std::deque<LogConsole::Line>& Store() {
    static std::deque<LogConsole::Line> lines;
    return lines;
}
bool hookInstalled = false;
} // namespace

const std::deque<LogConsole::Line>& LogConsole::Lines() {
    return Store();
}

void LogConsole::Clear() {
    Store().clear();
}

void LogConsole::Record(Debug::Level level, std::string_view text) {
    auto& s = Store();
    s.push_back({level, std::string(text)});
    // A loop rather than one pop, since maxLines can be lowered at run time: with 500 lines kept
    // and the limit cut to 100, the next record drops 401.
    while (s.size() > maxLines)
        s.pop_front();
}

void LogConsole::InstallLogHook() {
    if (hookInstalled) return;
    hookInstalled = true;
    Debug::SetSink([](Debug::Level level, std::string_view msg) {
        Record(level, msg);
        const char* tag = level == Debug::Level::Error     ? "error: "
                          : level == Debug::Level::Warning ? "warning: "
                                                           : "";
        std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(msg.size()), msg.data());
    });
}

void LogConsole::Describe(TypeBuilder<LogConsole>& t) {
    t.Field("visible", &LogConsole::visible);
    t.Method("Show", &LogConsole::Show)
        .Method("Hide", &LogConsole::Hide)
        .Method("Toggle", &LogConsole::Toggle);
}

} // namespace engine
