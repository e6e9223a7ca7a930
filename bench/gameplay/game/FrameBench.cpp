// One frame of the running game, headless: the main scene with a level loaded and the player
// standing still (no input), stepped at the host's fixed 1/60 s. The level is given time to
// settle first (the cover lifts, the starting pile comes to rest), so what is timed is the
// steady cost of a frame in which nothing is being played.
//
// EconomyFrame times level 15 with every build site paid (as a relaunch late in the level finds
// it): both miner trucks, the smithy, the oil pump and the three carriers at work, and the test
// autopilot playing the pads, feeding the trucks and breaking stones.
//
// EverythingFrame times level 15 with all of that and the rewards and the iridium field at once:
// a treasure chest landed and waiting, the golden axe running, and the iridium field open on both
// sides and rented at the launch, so the avatar starts in the vehicle among the crystals. 0: it
// sits there, the stick let go, grinding what its harvester reaches; 1: the autopilot rides over
// the crystals, drives out, and rents the vehicle again after the refill while the boat asks for
// iridium; 2: as 0 without the rental, the field standing unrented, for the field's own share.
// Only the game's frame is timed: the autopilot's own choices, which stand in for a person's
// thumb, are left out, while the stick it holds moves the avatar inside the frame as a person's
// would.
#include <chrono>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "framework/persistence/TimeManager.h"
#include "gameplay/game/GMgr.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "tests/e2e/support/Autopilot.h"
#include "tests/e2e/support/GameSession.h"
#include "tests/e2e/support/Install.h"

namespace fs = std::filesystem;

namespace {

using e2e::LevelPlaying;

void IdleFrame(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const fs::path dir = e2e::FreshInstall("frame", level);
    {
        e2e::GameSession session(dir);
        for (int i = 0; i < 60 * 30 && !LevelPlaying(level); ++i)
            session.Frame();
        if (!LevelPlaying(level)) {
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

void EconomyFrame(benchmark::State& state) {
    const int level = 15;
    const bool played = state.range(0) != 0;
    const fs::path dir = e2e::FreshInstall("economy", level);
    e2e::WriteBuiltSites(dir, level);
    {
        e2e::GameSession session(dir);
        e2e::Autopilot pilot;
        for (int i = 0; i < 60 * 30 && !LevelPlaying(level); ++i)
            session.Frame();
        if (!LevelPlaying(level)) {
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
        if (!LevelPlaying(level)) state.SkipWithError("the level ended while it was timed");
    }
    fs::remove_all(dir);
}
// 0: the economy alone, the avatar standing; 1: the autopilot playing as well (fewer frames: it
// would pay the boat).
BENCHMARK(EconomyFrame)->Arg(0)->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK(EconomyFrame)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(6000);

void EverythingFrame(benchmark::State& state) {
    const int level = 15;
    const fs::path dir = e2e::FreshInstall("everything", level);
    e2e::WriteBuiltSites(dir, level);
    if (state.range(0) != 2) e2e::WriteRentedField(dir, level);
    {
        e2e::GameSession session(dir);
        e2e::Autopilot pilot;
        // The chest waits where it landed.
        pilot.SetTakesOffers(false);
        for (int i = 0; i < 60 * 30 && !LevelPlaying(level); ++i)
            session.Frame();
        if (!LevelPlaying(level)) {
            state.SkipWithError("the level did not start");
            return;
        }
        session.Run(3.0);
        auto gm = Orvane::GMgr::Instance();
        gm->nextChestSpawn = engine::Time::time();
        if (auto tm = Orvane::TimeManager::Instance(); tm && tm->Timed_Prop_GoldenAxe)
            tm->Timed_Prop_GoldenAxe->Start(Orvane::PersistenceStorage::TimeData(0, 10, 0));
        for (int i = 0; i < 60 * 10 && !(gm->ChestAlreadySpawnedOnThisLevel && gm->GoldenAxeActive); ++i) {
            pilot.Step();
            session.Frame();
        }
        if (!gm->ChestAlreadySpawnedOnThisLevel || !gm->GoldenAxeActive) {
            state.SkipWithError("the chest or the golden axe is missing");
            return;
        }
        const bool played = state.range(0) == 1;
        // Standing: the stick is let go, as a person putting the phone down.
        if (!played) {
            pilot.Release();
            session.Frame();
        }
        for (auto _ : state) {
            if (played) pilot.Step();
            const auto start = std::chrono::steady_clock::now();
            session.Frame();
            state.SetIterationTime(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        state.counters["x_real_time"] =
            benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
        if (!LevelPlaying(level)) state.SkipWithError("the level ended while it was timed");
    }
    fs::remove_all(dir);
}
// 40 s of play: the ride and the refill after it (the boat would be paid soon after).
BENCHMARK(EverythingFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2400)
    ->UseManualTime();

} // namespace
