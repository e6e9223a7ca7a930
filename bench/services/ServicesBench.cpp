// What the services cost the main thread. HTTP and file writes happen on other threads; what is
// measured here is the main thread's share: building and queueing an event, a video's handlers,
// the impression fan-out (with its HTTP report to a real server on 127.0.0.1), and the dispatcher
// tick that delivers the answers. Besides the mean per call, each benchmark reports the spread of
// single calls against the 50 µs a frame may spend on a service call, twice: by the wall clock
// (what the frame loses) and by the main thread's own processor time (what the call itself does;
// the difference is the scheduler's doing, or a wait for a lock). For each: the median
// ("p50_us"), the 99th and 99.9th percentiles, the slowest call ("max_us") and the share of calls
// above the bar ("over_50us"); the "cpu_" counters are the same by processor time. "quiet_max_us" and
// "quiet_over_50us" are the wall-clock figures of the calls during which the thread neither lost the
// processor nor faulted a page in: the call's own work, with only the machine's interrupts and the hypervisor
// left in it; "slow_switched" and "slow_faulted" are the shares of the calls above the bar that met a context
// switch or a page fault (the scheduler's doing and the memory's). "allocs" is the mean number of heap
// allocations a call makes on the main thread; "allocs_max" the most one call made.
//
// WC_BENCH_SPLIT=1 keeps the main thread on the first processor the run may use and every other
// thread of the process (the writers, the HTTP worker, the local server) on the others, so that
// `taskset -c 0,1` measures the main thread with its helpers on another core.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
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
#include "platform/net/HttpClient.h"
#include "platform/sdk/AdMediation.h"
#include "platform/sdk/JsonLines.h"
#include "platform/sdk/Telemetry.h"
#include "platform/storage/PreferenceStore.h"
#include "services/ServicesTypes.h"
#include "services/ads/AdManager.h"
#include "services/analytics/OrvaneAppMetrica.h"
#include "services/attribution/OrvaneAttribution.h"
#include "tests/support/LocalHttpServer.h"

// Heap allocations of the calling thread, counted by the program's own operator new (over malloc,
// which the compiler cannot tell from a mismatch once it inlines them).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
thread_local size_t allocations = 0;
}

void* operator new(size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Orvane::AdManager;
using Orvane::OrvaneAppMetrica;

// The main thread on the first allowed processor, every other thread of the process on the rest
// (when WC_BENCH_SPLIT is set and the run may use two processors or more). Threads made later
// inherit the main thread's processor, so this runs again before each measurement.
void SplitThreads() {
    static const bool wanted = [] {
        const char* v = std::getenv("WC_BENCH_SPLIT");
        return v && *v && *v != '0';
    }();
    if (!wanted) return;
    static const std::pair<cpu_set_t, cpu_set_t> sets = [] {
        cpu_set_t all, main, rest;
        CPU_ZERO(&all);
        CPU_ZERO(&main);
        CPU_ZERO(&rest);
        sched_getaffinity(0, sizeof all, &all);
        bool first = true;
        for (int c = 0; c < CPU_SETSIZE; ++c) {
            if (!CPU_ISSET(c, &all)) continue;
            if (first)
                CPU_SET(c, &main);
            else
                CPU_SET(c, &rest);
            first = false;
        }
        if (CPU_COUNT(&rest) == 0) rest = main;
        return std::make_pair(main, rest);
    }();
    const pid_t self = static_cast<pid_t>(::gettid());
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        const pid_t tid = static_cast<pid_t>(std::atoi(task.path().filename().c_str()));
        sched_setaffinity(tid, sizeof(cpu_set_t), tid == self ? &sets.first : &sets.second);
    }
}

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
        // The start-up makes the attribution's HTTP client (its thread and the library's set-up)
        // long before the first impression.
        Orvane::OrvaneAttribution::client = std::make_unique<net::HttpClient>();
        SplitThreads();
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
        SplitThreads();
    }

private:
    testsupport::LocalHttpServer server_;
    fs::path dir_;
    AdManager* ads_ = nullptr;
    std::shared_ptr<sdk::ImpressionData> impression_;
};

double ThreadCpuUs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// The durations of single calls, in microseconds, by the wall clock and by the thread's time.
class Samples {
public:
    void Add(double wallUs, double cpuUs, size_t allocs, bool switched, bool faulted) {
        wall_.push_back(wallUs);
        cpu_.push_back(cpuUs);
        allocs_ += allocs;
        allocsMax_ = std::max(allocsMax_, allocs);
        if (!switched && !faulted) {
            ++quiet_;
            quietMax_ = std::max(quietMax_, wallUs);
            quietOver_ += wallUs > 50 ? 1 : 0;
        }
        if (wallUs > 50) {
            ++slow_;
            slowSwitched_ += switched ? 1 : 0;
            slowFaulted_ += faulted ? 1 : 0;
        }
    }
    // Writes the spread into the benchmark's counters.
    void Report(benchmark::State& state) {
        if (wall_.empty()) return;
        Spread(state, "", wall_);
        Spread(state, "cpu_", cpu_);
        state.counters["allocs"] = static_cast<double>(allocs_) / static_cast<double>(wall_.size());
        state.counters["allocs_max"] = static_cast<double>(allocsMax_);
        state.counters["quiet_max_us"] = quietMax_;
        state.counters["quiet_over_50us"] =
            static_cast<double>(quietOver_) / static_cast<double>(quiet_ > 0 ? quiet_ : 1);
        const double slow = slow_ > 0 ? static_cast<double>(slow_) : 1.0;
        state.counters["slow_switched"] = static_cast<double>(slowSwitched_) / slow;
        state.counters["slow_faulted"] = static_cast<double>(slowFaulted_) / slow;
    }

private:
    static void Spread(benchmark::State& state, const std::string& prefix, std::vector<double>& us) {
        std::sort(us.begin(), us.end());
        auto at = [&](double q) { return us[static_cast<size_t>(q * static_cast<double>(us.size() - 1))]; };
        state.counters[prefix + "p50_us"] = at(0.5);
        state.counters[prefix + "p99_us"] = at(0.99);
        state.counters[prefix + "p999_us"] = at(0.999);
        state.counters[prefix + "max_us"] = us.back();
        const auto over = std::count_if(us.begin(), us.end(), [](double v) { return v > 50; });
        state.counters[prefix + "over_50us"] = static_cast<double>(over) / static_cast<double>(us.size());
    }
    std::vector<double> wall_, cpu_;
    size_t allocs_ = 0, allocsMax_ = 0, slow_ = 0, slowSwitched_ = 0, slowFaulted_ = 0;
    size_t quiet_ = 0, quietOver_ = 0;
    double quietMax_ = 0;
};

// Times one call (the thread's switches and page faults are read outside the timing).
template <typename F>
void Timed(Samples& samples, F&& f) {
    rusage r0{}, r1{};
    getrusage(RUSAGE_THREAD, &r0);
    const size_t a0 = allocations;
    const double c0 = ThreadCpuUs();
    const auto t0 = Clock::now();
    f();
    const auto t1 = Clock::now();
    const double c1 = ThreadCpuUs();
    const size_t a1 = allocations;
    getrusage(RUSAGE_THREAD, &r1);
    const bool switched = r1.ru_nvcsw != r0.ru_nvcsw || r1.ru_nivcsw != r0.ru_nivcsw;
    const bool faulted = r1.ru_minflt != r0.ru_minflt || r1.ru_majflt != r0.ru_majflt;
    samples.Add(std::chrono::duration<double, std::micro>(t1 - t0).count(), c1 - c0, a1 - a0, switched,
                faulted);
}

// The yardstick: a fixed 5 µs of arithmetic on the main thread, timed the same way, with the
// services idle. What it shows above 50 µs is the machine's (interrupts, the hypervisor, other
// programs), not the services'.
void BM_FixedWork(benchmark::State& state) {
    World w;
    Samples calls;
    for (auto _ : state) {
        Timed(calls, [] {
            const auto until = Clock::now() + std::chrono::microseconds(5);
            while (Clock::now() < until) {
            }
        });
    }
    calls.Report(state);
}
BENCHMARK(BM_FixedWork)->Iterations(100000);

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
BENCHMARK(BM_ImpressionFanOut)->Iterations(50000);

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

// The attribution's share of the fan-out: the revenue report's address and its hand-over to the
// HTTP client's worker; and the hand-over alone.
void BM_AdRevenueReport(benchmark::State& state) {
    World w;
    Samples calls;
    int n = 0;
    for (auto _ : state) {
        Timed(calls, [&] { Orvane::OrvaneAttribution::SendAdRevenue(*w.impression()); });
        if (++n % 64 == 0) {
            state.PauseTiming();
            w.Drain();
            state.ResumeTiming();
        }
    }
    calls.Report(state);
}
BENCHMARK(BM_AdRevenueReport)->Iterations(50000);

void BM_HttpPost(benchmark::State& state) {
    World w;
    const std::string address = Orvane::OrvaneAttribution::AdRevenueAddress(*w.impression());
    Samples calls;
    int n = 0;
    for (auto _ : state) {
        Timed(calls, [&] {
            Orvane::OrvaneAttribution::client->Post(address, {}, "text/plain; charset=utf-8",
                                                    [](const net::HttpResponse&) {});
        });
        if (++n % 64 == 0) {
            state.PauseTiming();
            w.Drain();
            state.ResumeTiming();
        }
    }
    calls.Report(state);
}
BENCHMARK(BM_HttpPost)->Iterations(50000);

// A level's worth of events, frame by frame as the game makes them: the level start, nine
// tutorial steps, three rewarded videos (opened, rewarded, closed, the impression fan-out with its
// revenue report to the attribution server, the reward's frame and the queued analytics), the
// level finish and the progressions; each frame's dispatcher tick (which runs the queued analytics
// and the HTTP answers) counts as a call too.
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
