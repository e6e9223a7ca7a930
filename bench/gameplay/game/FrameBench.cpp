// One frame of the running game, headless: the main scene with a level loaded and the player
// standing still (no input), stepped at the host's fixed 1/60 s. The level is given time to
// settle first (the cover lifts, the starting pile comes to rest), so what is timed is the
// steady cost of a frame in which nothing is being played.
//
// EconomyFrame times level 15 with every build site paid (as a relaunch late in the level finds
// it): both miner trucks, the smithy, the oil pump and the three carriers at work, and the test
// autopilot playing the pads, feeding the trucks and breaking stones.
#include <filesystem>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "framework/persistence/Storage.h"
#include "framework/ui/WhiteLoadingBackground.h"
#include "gameplay/game/GMgr.h"
#include "platform/engine/Engine.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFile.h"
#include "tests/e2e/support/Autopilot.h"
#include "tests/e2e/support/GameSession.h"

namespace fs = std::filesystem;
using Orvane::GMgr;
using Orvane::PersistenceStorage::Storage;

namespace {

bool Playing(int level) {
    auto gm = GMgr::Instance();
    auto* cover = gm ? gm->loading.Get() : nullptr;
    return gm && gm->GameRunning && gm->CurrentLevelNumber() == level && cover && !cover->IsShown();
}

void IdleFrame(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    fs::path dir = fs::temp_directory_path() / ("wc-bench-frame-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // As the playthrough starts a level: the stored counter written before the game reads it,
    // the install's one-time wipes behind it past level 0.
    storage::PreferenceStore::Instance().Open(dir);
    Storage::LevelTotal.SetValue(level);
    if (level > 0) {
        Storage::FirstSaveClean.SetValue(false);
        Storage::V2_CleanSave.SetValue(false);
    }
    storage::PreferenceStore::Instance().Save();
    storage::PreferenceStore::Instance().Close();
    {
        e2e::GameSession session(dir);
        for (int i = 0; i < 60 * 30 && !Playing(level); ++i)
            session.Frame();
        if (!Playing(level)) {
            state.SkipWithError("the level did not start");
            return;
        }
        session.Run(10.0);
        for (auto _ : state)
            session.Frame();
        state.counters["x_real_time"] =
            benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
    }
    fs::remove_all(dir);
}
// Level 0 is the smallest; level 15 carries the mine's largest starting pile.
BENCHMARK(IdleFrame)->Arg(0)->Arg(15)->Unit(benchmark::kMicrosecond)->Iterations(20000);

// The mine's six build sites before its boat, recorded as paid.
void WriteBuiltSites(const fs::path& dir, int level) {
    storage::SaveFile::Instance().Open(dir);
    for (int i = 0; i < 6; ++i)
        storage::SaveFile::Instance().Save(
            "unlockable_" + std::to_string(level % 8 + i),
            R"({"IsUnlocked":true,"requiredResources":[],"AllCollected":true,"GameobjectActive":true})");
    storage::SaveFile::Instance().Close();
}

void EconomyFrame(benchmark::State& state) {
    const int level = 15;
    const bool played = state.range(0) != 0;
    fs::path dir = fs::temp_directory_path() / ("wc-bench-economy-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    storage::PreferenceStore::Instance().Open(dir);
    Storage::LevelTotal.SetValue(level);
    Storage::FirstSaveClean.SetValue(false);
    Storage::V2_CleanSave.SetValue(false);
    storage::PreferenceStore::Instance().Save();
    storage::PreferenceStore::Instance().Close();
    WriteBuiltSites(dir, level);
    {
        e2e::GameSession session(dir);
        e2e::Autopilot pilot;
        for (int i = 0; i < 60 * 30 && !Playing(level); ++i)
            session.Frame();
        if (!Playing(level)) {
            state.SkipWithError("the level did not start");
            return;
        }
        // The carriers set off 1.5 s in; a minute later every stack and loop is in its rhythm.
        for (int i = 0; i < 60 * 60; ++i) {
            if (played) pilot.Step();
            session.Frame();
        }
        for (auto _ : state) {
            if (played) pilot.Step();
            session.Frame();
        }
        state.counters["x_real_time"] =
            benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
        if (!Playing(level)) state.SkipWithError("the level ended while it was timed");
    }
    fs::remove_all(dir);
}
// 0: the economy alone, the avatar standing; 1: the autopilot playing as well (fewer frames: it
// would pay the boat).
BENCHMARK(EconomyFrame)->Arg(0)->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK(EconomyFrame)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(6000);

} // namespace
