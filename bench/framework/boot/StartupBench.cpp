// Process start to the first playable frame of level 0, through the first scene, the second
// scene (its terms alert answered by an input script on a fresh data folder) and the game scene:
// the game's own program, headless and drawing offscreen. The hosts step a fixed 1/60 s per frame
// without waiting, so the start-up's fixed waits (game time) cost no wall time here: the wall
// time is the work (`playable_ms`). `beyond_clock_ms` is what a player would wait on top of those
// waits with frames paced at 60 Hz: the time before the first frame and every frame's work over
// its 16.7 ms. The host prints both with WC_STARTUP_TIMING=1.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

namespace {

void RunStartup(benchmark::State& state, const std::string& mode) {
    const std::string dir = "/tmp/wc_bench_boot_" + std::to_string(::getpid());
    const std::string shot = dir + "/shot.png";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/answer.txt") << "{\"t\": 0, \"alert\": \"positive\"}\n";
    double totalMs = 0, beyondMs = 0, gameSeconds = 0;
    int runs = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(dir + "/data"); // a fresh install every time
        const std::string cmd =
            std::string("cd '") + WC_SOURCE_DIR +
            "' && env -u DISPLAY -u WAYLAND_DISPLAY WC_STARTUP_TIMING=1 '" + WOODCUTTER_BIN + "' " +
            (mode == "offscreen" ? "--screenshot '" + shot + "'" : mode) +
            " --frames 420 --seed 1 --script '" + dir + "/answer.txt' --data-dir '" + dir + "/data' 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) {
            state.SkipWithError("cannot run the game");
            return;
        }
        char line[512];
        double ms = -1, game = -1, beyond = -1;
        int frame = 0;
        while (std::fgets(line, sizeof line, p))
            std::sscanf(line,
                        "startup: playable %lf ms after process start (%lf s of game time, frame %d; %lf ms "
                        "beyond",
                        &ms, &game, &frame, &beyond);
        pclose(p);
        if (ms < 0) {
            state.SkipWithError("the game did not become playable");
            break;
        }
        totalMs += ms;
        beyondMs += beyond;
        gameSeconds = game;
        ++runs;
    }
    std::filesystem::remove_all(dir);
    if (runs == 0) return;
    state.counters["playable_ms"] = totalMs / runs;
    state.counters["beyond_clock_ms"] = beyondMs / runs;
    state.counters["game_seconds"] = gameSeconds;
}

void BM_StartupToPlayableHeadless(benchmark::State& state) {
    RunStartup(state, "--headless");
}
BENCHMARK(BM_StartupToPlayableHeadless)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StartupToPlayableOffscreen(benchmark::State& state) {
    RunStartup(state, "offscreen");
}
BENCHMARK(BM_StartupToPlayableOffscreen)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
