// The headless host: no window and no audio device; a fixed 1/60 s step per frame so a run is
// repeatable; scripted input; a JSON dump of the world at the end.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/host/CommandLine.h"

namespace engine {

// What every host does before the first frame and after the last.
class HostSession {
public:
    // Opens the player's data folder, seeds the random source, sets the platform, and loads the
    // first scene. Returns an error text, or empty.
    static std::string Begin(const HostOptions& options);
    // Writes --dump if asked and closes the stores.
    static std::string End(const HostOptions& options);
    // The live scenes, the preference store, the save file and the records of the sound requests
    // and haptics as one JSON document.
    static nlohmann::json Dump();
    // Hooks the game runs once before the first scene loads (type registration, systems).
    static inline std::function<void()> onStart{};
    // Hooks other modules add to feed the host's frames (scripted input, renderers...).
    static inline std::function<std::string(const std::string& scriptFile)> loadScript{};
    // The scenes of the build in their order; the first is where the app starts. The game sets
    // them; without any the host opens the game scene.
    static inline std::vector<std::string> buildScenes{};
    // The scene that --scene names, else the build's first.
    static std::string FirstScene(const HostOptions& options);
    // After each frame: taps the buttons that the input script has named on the platform's alert
    // that is up, one answer per alert shown; without an answer the alert stays open.
    static void AnswerAlerts();
    // Answers named by the script and not yet given.
    static size_t PendingAlertAnswers();
    // Whether the game is playable (its first interactive frame has come); the game sets it.
    static inline std::function<bool()> interactive{};
    // What every host does after a frame: the alert answers, and with WC_STARTUP_TIMING=1 one line
    // on stderr when the game first becomes playable.
    static void AfterFrame();
    // Milliseconds since the process started (the kernel's start time; else since the program's
    // own start-up code ran).
    static double MillisecondsSinceProcessStart();
};

class HeadlessHost {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;
    // Runs until --frames, --seconds or a quit request; returns the process exit code.
    static int Run(const HostOptions& options);
};

} // namespace engine
