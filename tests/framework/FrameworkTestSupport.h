// Shared set-up of the framework tests: a fresh engine with the engine's and the framework's
// types, a data folder, and helpers that build objects and run frames.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "framework/FrameworkTypes.h"
#include "framework/base/Logs.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"

namespace frameworktest {

using namespace engine;

// The game's own data folder.
inline std::filesystem::path GameData() {
    return std::filesystem::path(WC_SOURCE_DIR) / "data";
}

// A scratch folder for data files written by a test; removed when it goes.
class TempDataDir {
public:
    TempDataDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("wc-framework-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(path_);
    }
    ~TempDataDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    void Write(const std::string& relative, const std::string& text) const {
        std::filesystem::path p = path_ / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }

private:
    std::filesystem::path path_;
    static inline int counter_ = 0;
};

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Assets::Reset();
        Resources::SetDataRoot(DataRoot());
        Assets::RegisterEngineTypes();
        Orvane::RegisterFrameworkTypes();
        Orvane::Logs::DEBUG = false;
        Engine::CreateScene("Test");
    }
    void TearDown() override {
        // Unload the scenes first so every component gets its destruction hooks (the engine's
        // camera list, for one, only forgets a camera when it is disabled).
        std::vector<Scene*> scenes;
        for (auto& s : Engine::Scenes())
            scenes.push_back(s.get());
        for (Scene* s : scenes)
            Engine::UnloadScene(s);
        Engine::Reset();
        Assets::Reset();
        Orvane::Logs::DEBUG = false;
        Time::SetTimeScale(1);
    }
    // The data folder of this fixture; the game's own by default.
    virtual std::filesystem::path DataRoot() const { return GameData(); }

    // Frames of the headless host's fixed 1/60 s.
    static void Frames(int n = 1, double seconds = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i)
            Engine::Tick(seconds);
    }
    // A live object tree from inline JSON, woken as Instantiate would.
    static GameObject* Build(const json& object) {
        GameObject* g = Resources::BuildFromJson(object, *Engine::ActiveScene(), "inline");
        Engine::ActivateTree(*g);
        return g;
    }
};

} // namespace frameworktest
