// What the services cost the main thread. HTTP and file writes happen on other threads; what is
// measured here is the main thread's share: building and queueing an event, a video's handlers,
// the impression fan-out (with its HTTP report to a real server on 127.0.0.1), and the dispatcher
// tick that delivers the answers. Besides the mean per call, each benchmark reports the spread of
// single calls against the 50 µs a frame may spend on a service call: the median ("p50_us"), the
// 99th and 99.9th percentiles and the slowest call ("max_us"), which on a shared machine is
// mostly the scheduler's doing; "over_50us" is the share of calls above the bar.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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

// The durations of single calls, in microseconds.
class Samples {
public:
    void Add(double us) { us_.push_back(us); }
    // Writes the spread into the benchmark's counters.
    void Report(benchmark::State& state) {
        if (us_.empty()) return;
        std::sort(us_.begin(), us_.end());
        auto at = [&](double q) { return us_[static_cast<size_t>(q * static_cast<double>(us_.size() - 1))]; };
        state.counters["p50_us"] = at(0.5);
        state.counters["p99_us"] = at(0.99);
        state.counters["p999_us"] = at(0.999);
        state.counters["max_us"] = us_.back();
        const auto over = std::count_if(us_.begin(), us_.end(), [](double us) { return us > 50; });
        state.counters["over_50us"] = static_cast<double>(over) / static_cast<double>(us_.size());
    }

private:
    std::vector<double> us_;
};

// Times one call.
template <typename F>
void Timed(Samples& samples, F&& f) {
    auto t0 = Clock::now();
    f();
    samples.Add(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
}

void BM_SendEvent(benchmark::State& state) {
    World w;
    Samples calls;
    int n = 0;
    for (auto _ : state) {
        Timed(calls, [] { OrvaneAppMetrica::SendTutorialStep("build_more_workers_1"); });
        if (++n % 64 == 0) { // a level's events at most wait for the writer, never a run's
            state.PauseTiming();
            w.Drain();
            state.ResumeTiming();
        }
    }
    calls.Report(state);
    w.Drain();
}
BENCHMARK(BM_SendEvent);

void BM_ImpressionFanOut(benchmark::State& state) {
    World w;
    Samples calls;
    int n = 0;
    for (auto _ : state) {
        Timed(calls, [&] { w.ads()->ImpressionSuccessEvent(w.impression()); });
        if (++n % 64 == 0) {
            state.PauseTiming();
            w.Drain();
            state.ResumeTiming();
        }
    }
    calls.Report(state);
}
BENCHMARK(BM_ImpressionFanOut);

// The same fan-out while offline: no HTTP report, so what is left is the analytics' share.
void BM_ImpressionFanOutOffline(benchmark::State& state) {
    World w;
    engine::Application::SetReachabilityOverride(0);
    Samples calls;
    int n = 0;
    for (auto _ : state) {
        Timed(calls, [&] { w.ads()->ImpressionSuccessEvent(w.impression()); });
        if (++n % 64 == 0) {
            state.PauseTiming();
            w.Drain();
            state.ResumeTiming();
        }
    }
    engine::Application::SetReachabilityOverride(-1);
    calls.Report(state);
}
BENCHMARK(BM_ImpressionFanOutOffline);

// A level's worth of events, frame by frame as the game makes them: the level start, nine
// tutorial steps, three rewarded videos (opened, rewarded, closed, the impression fan-out, the
// reward's frame and the queued analytics), the level finish and the progressions; each frame's
// dispatcher tick (which runs the queued analytics and the HTTP answers) counts as a call too.
void BM_LevelOfEvents(benchmark::State& state) {
    World w;
    Samples calls;
    using L = AdManager::RewardedVideoListener;
    auto tick = [&] { Timed(calls, [] { engine::MainThreadDispatcher::Tick(); }); };
    for (auto _ : state) {
        Timed(calls, [] { OrvaneAppMetrica::SendLevelStart(); });
        Timed(calls, [] {
            sdk::GameAnalytics::NewProgressionEvent(sdk::GAProgressionStatus::Start, "world1", "stage1", "3");
        });
        tick();
        for (int step = 0; step < 9; ++step) {
            Timed(calls, [] { OrvaneAppMetrica::SendTutorialStep("drop_wood_1"); });
            tick();
        }
        for (int video = 0; video < 3; ++video) {
            w.ads()->onRVComplete = [] {};
            Timed(calls, [] { L::OnAdOpened(); });
            tick();
            Timed(calls, [] { L::OnAdRewarded({}); });
            Timed(calls, [] { L::OnAdClosed(); });
            Timed(calls, [&] { w.ads()->ImpressionSuccessEvent(w.impression()); });
            tick();
            engine::Engine::Tick(1.0 / 60.0); // the ad manager's frame pays the reward
        }
        Timed(calls, [] { OrvaneAppMetrica::SendLevelFinish(); });
        Timed(calls, [] {
            sdk::GameAnalytics::NewProgressionEvent(sdk::GAProgressionStatus::Complete, "world1", "stage1",
                                                    "3");
        });
        tick();
        state.PauseTiming();
        w.Drain();
        state.ResumeTiming();
    }
    calls.Report(state);
}
BENCHMARK(BM_LevelOfEvents)->Unit(benchmark::kMicrosecond);

} // namespace
