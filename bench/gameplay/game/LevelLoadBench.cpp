// A whole level load: from the level-destroy event (the next-level call) to the cover lifting.
// Frames run with a quarter-second step, so the routine's fixed waits (0.1 s, 0.3 s, 0.1 s and
// the end-of-frame waits) pass in a handful of frames; what is timed is the load's own work plus
// those few frames of the running game.
#include <chrono>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "framework/persistence/Storage.h"
#include "framework/ui/WhiteLoadingBackground.h"
#include "gameplay/buildings/Level.h"
#include "gameplay/game/GMgr.h"
#include "platform/engine/Engine.h"
#include "platform/storage/PreferenceStore.h"
#include "tests/e2e/support/GameSession.h"
#include "tests/e2e/support/Install.h"

namespace fs = std::filesystem;
using Orvane::GMgr;
using Orvane::PersistenceStorage::Storage;

namespace {

constexpr double kStep = 0.25;

bool CoverUp() {
    auto gm = GMgr::Instance();
    auto* cover = gm ? gm->loading.Get() : nullptr;
    return !gm || !gm->GameRunning || !cover || cover->IsShown();
}

void LevelLoad(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const fs::path dir = e2e::FreshInstall("load", level);
    {
        e2e::GameSession session(dir);
        for (int i = 0; i < 400 && CoverUp(); ++i)
            session.Frame();
        if (CoverUp()) {
            state.SkipWithError("the level did not load");
            return;
        }
        int frames = 0;
        for (auto _ : state) {
            // The next call loads level+1; step the counter back so every round loads `level`.
            Storage::LevelTotal.SetValue(level - 1);
            Orvane::Level::StartingPileSpawnedOnThisLevel().SetValue(false);
            // As the boat's end show leaves it: the game stopped and the cover up.
            GMgr::Instance()->GameRunning = false;
            if (auto* cover = GMgr::Instance()->loading.Get()) cover->Show();
            const auto start = std::chrono::steady_clock::now();
            GMgr::Instance()->LoadNextLevel();
            int n = 0;
            do {
                engine::Engine::Tick(kStep);
                ++n;
            } while (CoverUp() && n < 200);
            state.SetIterationTime(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            frames += n;
        }
        state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    }
    fs::remove_all(dir);
}
// Level 0 is the smallest; 7 and 15 carry the largest starting piles of the forest and the mine.
BENCHMARK(LevelLoad)
    ->Arg(1)
    ->Arg(7)
    ->Arg(8)
    ->Arg(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace
