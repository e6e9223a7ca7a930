// The framework's debug-log switch and the two log calls of the game.
#pragma once

#include <string_view>

namespace Orvane {

class Logs {
public:
    // Extra logs on; the first scene's start-up sets it once from the debug mode.
    static inline bool DEBUG = false;

    // Writes the message to the engine log only while DEBUG is on.
    static void D(std::string_view message);
    // Writes the message to the engine log always (the engine's own switch still applies).
    static void I(std::string_view message);
};

} // namespace Orvane
