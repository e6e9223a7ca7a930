// The on-device log console of the developer menu: keeps the latest engine log lines and can be
// shown over the game and hidden again. The renderer draws it while it is visible.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/TypesFwd.h"

namespace engine {

class LogConsole : public Behaviour {
public:
    struct Line {
        Debug::Level level = Debug::Level::Info;
        std::string text;
    };
    // Shown over the game.
    bool visible = false;

    void Show() { visible = true; }
    void Hide() { visible = false; }
    void Toggle() { visible = !visible; }
    bool IsVisible() const { return visible; }

    // The kept lines, oldest first; at most maxLines.
    static const std::deque<Line>& Lines();
    static inline size_t maxLines = 500;
    static void Clear();
    // Keeps one line (the log hook calls it for every line the engine log writes).
    static void Record(Debug::Level level, std::string_view text);
    // Routes the engine log through the console and on to the standard error stream as before.
    // The first console to wake installs it; a host may install it earlier to keep start-up lines.
    static void InstallLogHook();

    static void Describe(TypeBuilder<LogConsole>& t);

protected:
    void Awake() override { InstallLogHook(); }
};

} // namespace engine
