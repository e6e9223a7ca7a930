// What the services cost the main thread. HTTP and file writes happen on other threads; what is
// measured here is the main thread's share: building and queueing an event, a video's handlers,
// the impression fan-out (with its HTTP report to a real server on 127.0.0.1), and the dispatcher
// tick that delivers the answers. Besides the mean per call, each benchmark reports the slowest
// single call it saw ("max_us") against the 50 µs a frame may spend on a service call.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "framework/FrameworkTypes.h"
#include "framework/persistence/Storage.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Dispatcher.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/sdk/AdMediation.h"
#include "platform/sdk/JsonLines.h"
#include "platform/sdk/Telemetry.h"
#include "platform/storage/PreferenceStore.h"
#include "services/ServicesTypes.h"
#include "services/ads/AdManager.h"
#include "services/analytics/OrvaneAppMetrica.h"
#include "services/attribution/OrvaneAttribution.h"
#include "tests/support/LocalHttpServer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Orvane::AdManager;
using Orvane::OrvaneAppMetrica;

// A game with the services on a scratch data folder and a local attribution server.
class World {
public:
    World() : dir_(fs::temp_directory_path() / ("wc-services-bench-" + std::to_string(::getpid()))) {
        fs::create_directories(dir_);
        std::ofstream(dir_ / "settings.json") << R"({"SERVER_URL": ")" << server_.base() << R"("})";
        engine::Engine::Reset();
        engine::Assets::Reset();
        engine::Resources::SetDataRoot(dir_);
        engine::Assets::RegisterEngineTypes();
        Orvane::RegisterFrameworkTypes();
        Orvane::RegisterServicesTypes();
        engine::Engine::CreateScene("Bench");
        storage::PreferenceStore::Instance().Open(dir_);
        sdk::JsonLines::SetFolder(dir_ / "sdk");
        engine::Application::platform = "Android";
        engine::Application::SetReachabilityOverride(1);
        engine::Debug::logEnabled = false; // the engine log is off in a release run
        ads_ = engine::GameObject::Create("Ads")->AddComponent<AdManager>();
        AdManager::RewardedVideoListener::adManager = engine::Ref<AdManager>(ads_);
        impression_ = std::make_shared<sdk::ImpressionData>();
        impression_->adUnit = "rewarded_video";
        impression_->country = "US";
        impression_->placement = "DefaultRewardedVideo";
        impression_->adNetwork = "unityads";
        impression_->revenue = 0.0125;
        impression_->lifetimeRevenue = 0.5;
        impression_->conversionValue = 3;
    }
    ~World() {
        Drain();
        Orvane::OrvaneAttribution::ResetForTests();
        AdManager::RewardedVideoListener::adManager = {};
        engine::Engine::Reset();
        sdk::JsonLines::SetFolder({});
        storage::PreferenceStore::Instance().OpenInMemory();
        engine::Debug::logEnabled = true;
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    AdManager* ads() const { return ads_; }
    const std::shared_ptr<sdk::ImpressionData>& impression() const { return impression_; }
    // Waits for the HTTP answers and the files, so that a measurement does not carry the last one's.
    void Drain() {
        while (Orvane::OrvaneAttribution::client && Orvane::OrvaneAttribution::client->InFlight() > 0)
            engine::MainThreadDispatcher::Tick();
        engine::MainThreadDispatcher::Tick();
        sdk::JsonLines::Flush();
    }

private:
    testsupport::LocalHttpServer server_;
    fs::path dir_;
    AdManager* ads_ = nullptr;
    std::shared_ptr<sdk::ImpressionData> impression_;
};

// Times one call; keeps the slowest.
template <typename F>
void Timed(double& maxUs, F&& f) {
    auto t0 = Clock::now();
    f();
    maxUs = std::max(maxUs, std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
}

void BM_SendEvent(benchmark::State& state) {
    World w;
    double maxUs = 0;
    for (auto _ : state)
        Timed(maxUs, [] { OrvaneAppMetrica::SendTutorialStep("build_more_workers_1"); });
    state.counters["max_us"] = maxUs;
    w.Drain();
}
BENCHMARK(BM_SendEvent);

void BM_ImpressionFanOut(benchmark::State& state) {
    World w;
    double maxUs = 0;
    int n = 0;
    for (auto _ : state) {
        Timed(maxUs, [&] { w.ads()->ImpressionSuccessEvent(w.impression()); });
        if (++n % 64 == 0) {
            state.PauseTiming();
            w.Drain();
            state.ResumeTiming();
        }
    }
    state.counters["max_us"] = maxUs;
}
BENCHMARK(BM_ImpressionFanOut);

// A level's worth of events, frame by frame as the game makes them: the level start, nine
// tutorial steps, three rewarded videos (opened, rewarded, closed, the impression fan-out, the
// reward's frame and the queued analytics), the level finish and the progressions; each frame's
// dispatcher tick (which runs the queued analytics and the HTTP answers) counts as a call too.
void BM_LevelOfEvents(benchmark::State& state) {
    World w;
    double maxUs = 0;
    using L = AdManager::RewardedVideoListener;
    auto tick = [&] { Timed(maxUs, [] { engine::MainThreadDispatcher::Tick(); }); };
    for (auto _ : state) {
        Timed(maxUs, [] { OrvaneAppMetrica::SendLevelStart(); });
        Timed(maxUs, [] {
            sdk::GameAnalytics::NewProgressionEvent(sdk::GAProgressionStatus::Start, "world1", "stage1", "3");
        });
        tick();
        for (int step = 0; step < 9; ++step) {
            Timed(maxUs, [] { OrvaneAppMetrica::SendTutorialStep("drop_wood_1"); });
            tick();
        }
        for (int video = 0; video < 3; ++video) {
            w.ads()->onRVComplete = [] {};
            Timed(maxUs, [] { L::OnAdOpened(); });
            tick();
            Timed(maxUs, [] { L::OnAdRewarded({}); });
            Timed(maxUs, [] { L::OnAdClosed(); });
            Timed(maxUs, [&] { w.ads()->ImpressionSuccessEvent(w.impression()); });
            tick();
            engine::Engine::Tick(1.0 / 60.0); // the ad manager's frame pays the reward
        }
        Timed(maxUs, [] { OrvaneAppMetrica::SendLevelFinish(); });
        Timed(maxUs, [] {
            sdk::GameAnalytics::NewProgressionEvent(sdk::GAProgressionStatus::Complete, "world1", "stage1",
                                                    "3");
        });
        tick();
        state.PauseTiming();
        w.Drain();
        state.ResumeTiming();
    }
    state.counters["max_us"] = maxUs;
}
BENCHMARK(BM_LevelOfEvents)->Unit(benchmark::kMicrosecond);

} // namespace
