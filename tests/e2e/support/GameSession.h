// A whole game in the headless host, in process: the data folder, the main scene, frames at the
// fixed 1/60 s step, and a relaunch that keeps the data folder (the preference store and the
// save file) as a person's phone would.
#pragma once

#include <filesystem>
#include <string>

namespace e2e {

class GameSession {
public:
    // Opens the stores in `dataDir` and loads the main scene on a screen of the given size (the
    // desktop window's by default; 720 x 1560 is the upright phone's).
    explicit GameSession(std::filesystem::path dataDir, unsigned seed = 1, int screenWidth = 1280,
                         int screenHeight = 720);
    ~GameSession();
    // Runs one frame (1/60 s).
    void Frame();
    // Runs frames for `seconds` of real time.
    void Run(double seconds);
    // Ends the game as closing it does, short of closing the stores (the destructor does that):
    // what the stores hold then is what closing must leave in the files.
    void Quit();
    // Closes everything and starts the game again on the same data folder.
    void Relaunch();
    const std::filesystem::path& dataDir() const { return dataDir_; }

private:
    void Open();
    void Close();
    std::filesystem::path dataDir_;
    unsigned seed_;
    int screenWidth_, screenHeight_;
};

} // namespace e2e
