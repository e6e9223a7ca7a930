// What a treasure chest's pay-out costs the running game, headless: level 15 with the player
// standing beside a landed chest whose three rewards are each `amount` units, from the open
// button's call until the chest is destroyed. 600 units is 56 packets a reward; 100,000 units
// reaches the 1,001-packet limit of every reward: 3,003 items out in 30 s, the chest gone after
// 0.03 s for each of its 3,000 counted packets, 91.4 s after the opening.
//
// Timed (manual time) is the game's work over the whole pay-out; `worst_frame_ms` is the slowest
// frame of it and `frames` how many frames it spans, each the last iteration's.
#include <algorithm>
#include <chrono>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "gameplay/buildings/Level.h"
#include "gameplay/game/GMgr.h"
#include "gameplay/player/Character.h"
#include "gameplay/player/PlayerController.h"
#include "gameplay/rewards/TreasureChest.h"
#include "platform/engine/GameObject.h"
#include "tests/e2e/support/GameSession.h"
#include "tests/e2e/support/Install.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

void ChestPayOut(benchmark::State& state) {
    const int amount = static_cast<int>(state.range(0));
    const int level = 15;
    const fs::path dir = e2e::FreshInstall("chest-payout", level);
    {
        e2e::GameSession session(dir);
        for (int i = 0; i < 60 * 30 && !e2e::LevelPlaying(level); ++i)
            session.Frame();
        if (!e2e::LevelPlaying(level)) {
            state.SkipWithError("the level did not start");
            return;
        }
        session.Run(5.0);
        double worst = 0;
        int frames = 0;
        for (auto _ : state) {
            auto gm = Orvane::GMgr::Instance();
            const engine::Vector3 at =
                Orvane::PlayerController::Instance()->character->transform()->position();
            Orvane::TreasureChest* chest = Orvane::GMgr::MakeTreasureChest(
                gm->currentLevel->transform(), at, at + engine::Vector3(1.5f, 0, 1.5f));
            if (!chest) {
                state.SkipWithError("no chest");
                return;
            }
            chest->rewards = {{Orvane::PickableType::STONE, amount},
                              {Orvane::PickableType::TITANIUM, amount},
                              {Orvane::PickableType::OIL, amount}};
            session.Run(1.2); // landed
            engine::Ref<engine::GameObject> alive(chest->gameObject());
            double total = 0;
            worst = 0;
            frames = 0;
            const Clock::time_point open = Clock::now();
            chest->OnOpenClicked();
            total += std::chrono::duration<double>(Clock::now() - open).count();
            while (alive.Get() && frames < 60 * 120) {
                const Clock::time_point start = Clock::now();
                session.Frame();
                const double took = std::chrono::duration<double>(Clock::now() - start).count();
                total += took;
                worst = std::max(worst, took);
                ++frames;
            }
            state.SetIterationTime(total);
            session.Run(3.0); // the items settle or are collected before the next chest
        }
        state.counters["worst_frame_ms"] = worst * 1000.0;
        state.counters["frames"] = frames;
    }
    fs::remove_all(dir);
}

BENCHMARK(ChestPayOut)->Arg(600)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ChestPayOut)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
