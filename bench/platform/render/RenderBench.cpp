// Frame cost of a busy scene drawn offscreen at 1280 x 720 (on llvmpipe on the development
// machines): 3,000 primitives, a third of them turning every frame, 300 particles and a HUD.
// Each iteration is one frame: the simulation (Engine::Tick without drawing) and the drawing
// (gathering, GL calls and the GPU's finish) are timed apart and reported as counters. A second
// benchmark runs the game's program for a screenshot and reads its start-up timing line.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/anim/Anim.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/host/DesktopHost.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Ui.h"

namespace {

using engine::json;
using Clock = std::chrono::steady_clock;

// Turns its object a little every frame, as the game's bobbing pickups and swaying trees do.
class Spinner : public engine::Behaviour {
protected:
    void Update() override { transform()->Rotate({0, 90 * engine::Time::deltaTime(), 0}); }

public:
    static void Describe(engine::TypeBuilder<Spinner>&) {}
};

json Object(const std::string& name, engine::Vector3 p, json components, json scale = 1) {
    return {{"name", name},
            {"transform", {{"position", {p.x, p.y, p.z}}, {"scale", scale}}},
            {"components", components}};
}

json Hud() {
    json children = json::array();
    for (int i = 0; i < 8; ++i) {
        children.push_back({{"name", "Icon"},
                            {"components", json::array({{{"type", "RectTransform"},
                                                         {"anchorMin", {0, 1}},
                                                         {"anchorMax", {0, 1}},
                                                         {"pivot", {0, 1}},
                                                         {"anchoredPosition", {24 + i * 80, -24}},
                                                         {"sizeDelta", {64, 64}}},
                                                        {{"type", "Image"}, {"color", {1, 0.8, 0.3, 1}}}})}});
        children.push_back(
            {{"name", "Count"},
             {"components", json::array({{{"type", "RectTransform"},
                                          {"anchorMin", {0, 1}},
                                          {"anchorMax", {0, 1}},
                                          {"pivot", {0, 1}},
                                          {"anchoredPosition", {24 + i * 80, -92}},
                                          {"sizeDelta", {80, 30}}},
                                         {{"type", "Text"}, {"text", "1,250 木"}, {"fontSize", 22}}})}});
    }
    children.push_back({{"name", "Progress"},
                        {"components", json::array({{{"type", "RectTransform"},
                                                     {"anchorMin", {0.5, 0}},
                                                     {"anchorMax", {0.5, 0}},
                                                     {"anchoredPosition", {0, 60}},
                                                     {"sizeDelta", {400, 30}}},
                                                    {{"type", "Image"},
                                                     {"imageType", "Filled"},
                                                     {"fillMethod", "Horizontal"},
                                                     {"fillAmount", 0.6}}})}});
    children.push_back({{"name", "Joystick"},
                        {"components", json::array({{{"type", "RectTransform"},
                                                     {"anchorMin", {0, 0}},
                                                     {"anchorMax", {1, 0.5}},
                                                     {"sizeDelta", {0, 0}}},
                                                    {{"type", "Joystick"}}})}});
    return {{"name", "HUD"}, {"components", json::array({{{"type", "Canvas"}}})}, {"children", children}};
}

void BuildBusyScene(engine::Scene& scene) {
    auto build = [&](const json& j) {
        engine::Engine::ActivateTree(*engine::Resources::BuildFromJson(j, scene, "bench.json"));
    };
    build({{"name", "Camera"},
           {"tag", "MainCamera"},
           {"transform", {{"position", {0, 30, -32}}, {"rotation", {48, 0, 0}}}},
           {"components", json::array({{{"type", "Camera"}, {"fieldOfView", 50}}})}});
    build(Object("Ground", {0, 0, 0}, json::array({{{"type", "MeshRenderer"}, {"mesh", "Plane"}}}),
                 {90, 1, 90}));
    const char* meshes[] = {"Box", "Sphere", "Cylinder", "Cone", "Capsule"};
    int n = 0;
    for (int z = 0; z < 50; ++z)
        for (int x = 0; x < 60; ++x, ++n) {
            json components = json::array({{{"type", "MeshRenderer"}, {"mesh", meshes[n % 5]}}});
            if (n % 3 == 0) components.push_back({{"type", "Spinner"}});
            build(Object("Thing", {float(x) - 30, 0.5f, float(z) - 20}, components, 0.6f));
        }
    for (int i = 0; i < 10; ++i) {
        json ps = {{"type", "ParticleSystem"}, {"startLifetime", 100}, {"startSpeed", 0.5},
                   {"startSize", 0.3},         {"rateOverTime", 0},    {"looping", false}};
        build(Object("Fx", {float(i) * 5 - 25, 1.5f, 0}, json::array({ps})));
    }
    for (engine::ParticleSystem* ps : engine::ParticleSystem::All())
        ps->Emit(30);
    build(Hud());
}

void BM_BusyFrame(benchmark::State& state) {
    engine::DesktopWindow window;
    if (std::string err = window.Open(1280, 720, true); !err.empty()) {
        state.SkipWithError(("no offscreen OpenGL context: " + err).c_str());
        return;
    }
    engine::Assets::RegisterEngineTypes();
    engine::RegisterUiTypes();
    engine::RegisterAnimSystem();
    engine::RegisterType<Spinner, engine::Behaviour>("Spinner");
    engine::Engine::Reset();
    engine::Screen::SetSize(1280, 720);
    BuildBusyScene(*engine::Engine::CreateScene("Bench"));
    engine::render::Renderer renderer;
    if (std::string err = renderer.Init(); !err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    // The frame's simulation runs without the renderer; drawing follows it, as the render
    // phase would, and waits for the GPU so its time is counted in full.
    engine::render::Renderer::SetCurrent(nullptr);
    engine::render::Renderer::InstallFrameSystem();
    for (int i = 0; i < 3; ++i) { // warm up: shaders, glyphs, buffers
        engine::Engine::Tick(1.0 / 60.0);
        renderer.RenderFrame(1280, 720);
        renderer.Finish();
    }
    double sim = 0, gather = 0, draw = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        engine::Engine::Tick(1.0 / 60.0);
        const auto t1 = Clock::now();
        renderer.RenderFrame(1280, 720);
        renderer.Finish();
        const auto t2 = Clock::now();
        sim += std::chrono::duration<double, std::milli>(t1 - t0).count();
        draw += std::chrono::duration<double, std::milli>(t2 - t1).count();
        gather += renderer.stats().gatherMs;
    }
    const double n = double(state.iterations());
    const auto& s = renderer.stats();
    state.counters["sim_ms"] = sim / n;
    state.counters["draw_ms"] = draw / n;
    state.counters["gather_ms"] = gather / n;
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["instances"] = double(s.meshInstances);
    state.counters["blobs"] = double(s.blobs);
    state.counters["particles"] = double(s.particles);
    engine::Engine::Reset();
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

#ifdef WOODCUTTER_BIN
// Process start to the first drawn frame of the game's program, offscreen (the host logs it
// with WC_STARTUP_TIMING=1).
void BM_StartupToFirstFrame(benchmark::State& state) {
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        const std::string cmd =
            std::string("cd '") + WC_SOURCE_DIR + "' && env -u DISPLAY WC_STARTUP_TIMING=1 '" +
            WOODCUTTER_BIN +
            "' --screenshot /tmp/wc_bench_startup.png --frames 1 --data-dir /tmp/wc_bench_startup "
            "2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) {
            state.SkipWithError("cannot run the game");
            return;
        }
        char line[512];
        double ms = -1;
        while (std::fgets(line, sizeof line, p))
            std::sscanf(line, "startup: first frame drawn %lf ms", &ms);
        pclose(p);
        if (ms < 0) {
            state.SkipWithError("no startup line");
            return;
        }
        total += ms;
        ++runs;
    }
    state.counters["startup_ms"] = total / runs;
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);
#endif

} // namespace
