// The game's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

struct HostOptions {
    bool headless = false;
    int frames = -1;     // stop after this many frames (-1: no limit)
    double seconds = -1; // stop after this much time (-1: no limit)
    std::string dataDir; // the player's data folder (preferences, save file); empty: default
    std::optional<unsigned> seed;
    std::string platform = "desktop"; // desktop, editor, android, iphone
    // The first scene, below data/scenes; empty: the build's first scene, where the app starts as
    // a person launching it sees it (HostSession::buildScenes).
    std::string scene;
    std::string dumpFile;
    std::string scriptFile;
    std::string screenshotFile;
    std::string sdkCasesFile; // the simulated SDKs' case file; empty: $WC_SDK_CASES or the default
    bool phone = false;       // portrait, phone-sized window
    bool debug = false;       // the developers' debug lines go to the log
    bool help = false;
    bool version = false;
};

struct ParseResult {
    HostOptions options;
    std::string error; // empty when the line parsed
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string Usage();
// The engine's platform name for a --platform value ("LinuxPlayer", "Android", ...), or empty.
std::string PlatformName(const std::string& option);

} // namespace engine
