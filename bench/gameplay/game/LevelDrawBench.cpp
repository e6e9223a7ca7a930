// Drawing a level as the game's program does, offscreen at 1280 x 720 (llvmpipe on a machine
// without a GPU): level 15 of the mine with every build site paid, its trucks, smithy, oil pump
// and carriers at work, the avatar standing. Each frame is one simulation step and one drawn
// picture; the counters give both apart and the frames per second of the whole, the drawing's
// parts (gathering, GL calls, waiting for the rasteriser), the CPU time of every thread (the
// rasteriser's included) and what was drawn.
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "framework/persistence/Storage.h"
#include "framework/ui/WhiteLoadingBackground.h"
#include "gameplay/game/GMgr.h"
#include "platform/engine/Engine.h"
#include "platform/host/DesktopHost.h"
#include "platform/render/ImageFile.h"
#include "platform/render/Renderer.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFile.h"
#include "tests/e2e/support/GameSession.h"
#include "tests/e2e/support/Install.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

using e2e::LevelPlaying;

void DrawLevel15(benchmark::State& state) {
    const int level = 15;
    const fs::path dir = e2e::FreshInstall("draw", level);
    e2e::WriteBuiltSites(dir, level);

    engine::DesktopWindow window;
    if (std::string err = window.Open(1280, 720, true); !err.empty()) {
        state.SkipWithError(("no offscreen OpenGL context: " + err).c_str());
        return;
    }
    {
        e2e::GameSession session(dir);
        engine::render::Renderer renderer;
        if (std::string err = renderer.Init(); !err.empty()) {
            state.SkipWithError(err.c_str());
            return;
        }
        engine::render::Renderer::SetCurrent(nullptr);
        engine::render::Renderer::InstallFrameSystem();
        for (int i = 0; i < 60 * 30 && !LevelPlaying(level); ++i)
            session.Frame();
        if (!LevelPlaying(level)) {
            state.SkipWithError("the level did not start");
            return;
        }
        // A minute of play without drawing: the carriers in their loops, the stacks filled.
        session.Run(60.0);
        for (int i = 0; i < 3; ++i) { // shaders, glyphs, buffers
            session.Frame();
            renderer.RenderFrame(1280, 720);
            renderer.Finish();
        }
        // WC_BENCH_SHOT=DIR keeps the frame after the warm-up as DIR/level15_economy.png.
        if (const char* shots = std::getenv("WC_BENCH_SHOT"); shots && *shots)
            engine::render::WritePngBottomUp(std::string(shots) + "/level15_economy.png", renderer.width(),
                                             renderer.height(), renderer.ReadPixels());
        double sim = 0, draw = 0, gather = 0, submit = 0, cpu = 0;
        for (auto _ : state) {
            const double c0 = ProcessCpuMs();
            const auto t0 = Clock::now();
            session.Frame();
            const auto t1 = Clock::now();
            renderer.RenderFrame(1280, 720);
            renderer.Finish();
            const auto t2 = Clock::now();
            cpu += ProcessCpuMs() - c0;
            sim += std::chrono::duration<double, std::milli>(t1 - t0).count();
            draw += std::chrono::duration<double, std::milli>(t2 - t1).count();
            gather += renderer.stats().gatherMs;
            submit += renderer.stats().submitMs;
        }
        const double n = static_cast<double>(state.iterations());
        const engine::render::RenderStats& stats = renderer.stats();
        state.counters["sim_ms"] = sim / n;
        state.counters["draw_ms"] = draw / n;
        state.counters["gather_ms"] = gather / n;
        state.counters["submit_ms"] = submit / n;
        state.counters["raster_wait_ms"] = (draw - gather - submit) / n;
        state.counters["cpu_all_ms"] = cpu / n;
        state.counters["fps"] = 1000.0 * n / (sim + draw);
        state.counters["draw_calls"] = stats.drawCalls;
        state.counters["instances"] = double(stats.meshInstances);
        state.counters["blobs"] = double(stats.blobs);
        state.counters["ui_vertices"] = double(stats.uiVertices);
    }
    fs::remove_all(dir);
}
// A fixed number of frames: the level goes on while it is drawn (after about ten seconds the
// stacks start to empty), so a faster build must not draw later, lighter frames than a slower one.
BENCHMARK(DrawLevel15)->Unit(benchmark::kMillisecond)->Iterations(480);

} // namespace
