// Shared set-up of the services' tests: a fresh engine with the services' types, an empty
// preference store in memory, the SDKs' files in a folder of the test's own, fast SDK cases, the
// Android platform (the phone paths), and helpers that run frames while the SDKs' threads work.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include "framework/FrameworkTypes.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Dispatcher.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/sdk/AdMediation.h"
#include "platform/sdk/Device.h"
#include "platform/sdk/JsonLines.h"
#include "platform/sdk/SdkCases.h"
#include "platform/sdk/Telemetry.h"
#include "platform/storage/PreferenceStore.h"
#include "services/ServicesTypes.h"
#include "services/ads/AdManager.h"
#include "services/analytics/OrvaneAB.h"
#include "services/analytics/OrvaneAppMetrica.h"
#include "services/analytics/OrvaneGA.h"
#include "services/attribution/OrvaneAttribution.h"

namespace servicestest {

using namespace engine;

// A folder of the test's own (data root with settings, the SDKs' files); removed when it goes.
class Folder {
public:
    explicit Folder(const std::string& name)
        : path_(std::filesystem::temp_directory_path() /
                ("wc-services-" + std::to_string(::getpid()) + "-" + name + std::to_string(counter_++))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ / name) << text;
    }

private:
    std::filesystem::path path_;
    static inline int counter_ = 0;
};

// Fast SDK cases: the network is ready at once and plays a 50 ms video; the referrer answers at
// once with an organic referrer.
inline sdk::SdkCases FastCases() {
    sdk::SdkCases c;
    c.ads.initSeconds = 0;
    c.ads.loadSeconds = 0;
    c.ads.videoSeconds = 0.05;
    c.referrer.delaySeconds = 0;
    c.referrer.installBeginTimestampServer = 1767000031;
    c.deviceId = "device-md5";
    c.advertising.id = "ad-id-secret";
    return c;
}

inline void ResetServiceStatics() {
    sdk::AdMediation::Instance().Shutdown();
    sdk::AdMediation::Instance().listener = {};
    sdk::InstallReferrer::WaitIdle();
    Orvane::OrvaneAttribution::ResetForTests();
    Orvane::OrvaneAB::CACHED_COHORT.reset();
    Orvane::OrvaneGA::Initialized = false;
    Orvane::OrvaneAppMetrica::levelStartTime = nullptr;
    Orvane::AdManager::onFullScreenAdShown = nullptr;
    Orvane::AdManager::onFullScreenAdHidden = nullptr;
    Orvane::AdManager::showToast = nullptr;
    Orvane::AdManager::RewardedVideoListener::adManager = {};
    sdk::GameAnalytics::ResetForTests();
    sdk::SocialSdk::ResetForTests();
    sdk::CrashReport::ResetForTests();
    sdk::EventAnalytics::failNext.clear();
    MainThreadDispatcher::Clear();
}

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetServiceStatics();
        Engine::Reset();
        Assets::Reset();
        Resources::SetDataRoot(data_.path());
        Assets::RegisterEngineTypes();
        Orvane::RegisterFrameworkTypes();
        Orvane::RegisterServicesTypes();
        Engine::CreateScene("Test");
        storage::PreferenceStore::Instance().OpenInMemory();
        sdk::JsonLines::SetFolder(data_.path() / "sdk");
        sdk::SdkCases::Use(FastCases());
        Application::platform = "Android";
        Application::SetReachabilityOverride(1);
        Time::SetTimeScale(1);
        AudioListener::SetVolume(1);
    }
    void TearDown() override {
        ResetServiceStatics();
        std::vector<Scene*> scenes;
        for (auto& s : Engine::Scenes())
            scenes.push_back(s.get());
        for (Scene* s : scenes)
            Engine::UnloadScene(s);
        Engine::Reset();
        Assets::Reset();
        sdk::JsonLines::SetFolder({});
        sdk::SdkCases::Use({});
        Application::platform = "LinuxPlayer";
        Application::SetReachabilityOverride(-1);
        Time::SetTimeScale(1);
        AudioListener::SetVolume(1);
    }
    // The build settings of this test (data/settings.json of its data root).
    void Settings(const std::string& json) const { data_.Write("settings.json", json); }

    // One frame of the headless host's 1/60 s (or the given seconds, at most 1/3 s each).
    static void Frames(int n = 1, double seconds = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i)
            Engine::Tick(seconds);
    }
    // Frames, with a short sleep each, until `done` holds or 10 s passed; whether it holds.
    static bool FramesUntil(const std::function<bool()>& done, double limitSeconds = 10) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
        while (!done() && std::chrono::steady_clock::now() < until) {
            Engine::Tick(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Game time passes by `seconds` (frames of 1/3 s).
    static void Advance(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 3.0)
            Engine::Tick(1.0 / 3.0);
    }
    static std::vector<nlohmann::json> Lines(const char* file) { return sdk::JsonLines::Read(file); }

    Folder data_{"data"};
};

} // namespace servicestest
