// Frame cost drawn offscreen at 1280 x 720 (on llvmpipe on the development machines) of two
// scenes: a stress scene of 3,000 primitives, a third of them turning every frame, 300
// particles and a HUD; and a stand-in for the busiest level (the mine at level counter 15) as
// the game's camera sees it. Each iteration is one frame: the simulation (Engine::Tick without
// drawing) and the drawing (gathering, GL calls and the GPU's finish) are timed apart and
// reported as counters in milliseconds. A last benchmark runs the game's program for a
// screenshot and reads its start-up timing line.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/anim/Anim.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/host/DesktopHost.h"
#include "platform/render/ImageFile.h"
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

// A resource item on its way from the pile to the player's backpack: a hop along an arc
// that repeats (`period` seconds, starting `phase` of the way in), tumbling as it goes.
class Flyer : public engine::Behaviour {
protected:
    void Update() override {
        t_ = std::fmod(t_ + engine::Time::deltaTime() / period, 1.0f);
        const engine::Vector3 p = from + (to - from) * t_;
        transform()->SetPosition(p + engine::Vector3(0, height * 4 * t_ * (1 - t_), 0));
        transform()->Rotate({180 * engine::Time::deltaTime(), 90 * engine::Time::deltaTime(), 0});
    }
    void Start() override { t_ = phase; }

public:
    engine::Vector3 from{0}, to{0};
    float height = 2, period = 1, phase = 0;
    static void Describe(engine::TypeBuilder<Flyer>& t) {
        t.Field("from", &Flyer::from)
            .Field("to", &Flyer::to)
            .Field("height", &Flyer::height)
            .Field("period", &Flyer::period)
            .Field("phase", &Flyer::phase);
    }

private:
    float t_ = 0;
};

json Mesh(const std::string& mesh, const std::string& material) {
    return {
        {"type", "MeshRenderer"}, {"mesh", mesh}, {"sharedMaterials", json::array({"material:" + material})}};
}

json Part(const std::string& mesh, const std::string& material, engine::Vector3 p, engine::Vector3 scale,
          engine::Vector3 euler = engine::Vector3(0)) {
    return {{"name", mesh},
            {"transform",
             {{"position", {p.x, p.y, p.z}},
              {"rotation", {euler.x, euler.y, euler.z}},
              {"scale", {scale.x, scale.y, scale.z}}}},
            {"components", json::array({Mesh(mesh, material)})}};
}

json Rect(engine::Vector2 size, engine::Vector2 at, engine::Vector2 anchor = {0.5f, 0.5f},
          engine::Vector2 pivot = {0.5f, 0.5f}) {
    return {{"type", "RectTransform"},           {"anchorMin", {anchor.x, anchor.y}},
            {"anchorMax", {anchor.x, anchor.y}}, {"pivot", {pivot.x, pivot.y}},
            {"anchoredPosition", {at.x, at.y}},  {"sizeDelta", {size.x, size.y}}};
}

// A build site's price: a world-space canvas over its pad with one row per resource (a dark
// background, the resource's icon, "collected/price" and a small arrow), as the game's site
// canvases show them.
json PriceCanvas(engine::Vector3 at, int rows, int seed) {
    const char* icons[] = {"icon_stone", "icon_titanium", "icon_oil", "icon_iridium"};
    json children = json::array();
    for (int r = 0; r < rows; ++r) {
        const float y = 40.0f * float(rows - 1) - 80.0f * float(r);
        json row = {
            {"name", "Row"},
            {"components", json::array({Rect({150, 60}, {0, y})})},
            {"children",
             json::array({{{"name", "Background"},
                           {"components", json::array({Rect({146, 56}, {0, 0}),
                                                       {{"type", "Image"}, {"color", "#00000080"}}})}},
                          {{"name", "Icon"},
                           {"components",
                            json::array({Rect({44, 44}, {-44, 0}),
                                         {{"type", "Image"},
                                          {"sprite", std::string("sprite:") + icons[(seed + r) % 4]}}})}},
                          {{"name", "Amount"},
                           {"components", json::array({Rect({90, 50}, {26, 0}),
                                                       {{"type", "Text"},
                                                        {"text", std::to_string(seed * 7 % 40 + r) + "/" +
                                                                     std::to_string(40 + 20 * r)},
                                                        {"fontSize", 26},
                                                        {"alignment", "MiddleCenter"}}})}},
                          {{"name", "Arrow"},
                           {"components", json::array({Rect({24, 16}, {0, -40}), {{"type", "Image"}}})}}})}};
        children.push_back(row);
    }
    return {{"name", "SiteCanvas"},
            {"transform", {{"position", {at.x, at.y, at.z}}, {"rotation", {52, 0, 0}}, {"scale", 0.01}}},
            {"components", json::array({{{"type", "Canvas"}, {"renderMode", "WorldSpace"}},
                                        Rect({160, 80.0f * float(rows)}, {0, 0})})},
            {"children", children}};
}

// The game's HUD in the mine: seven resource counters (icon and amount), the level label and
// its progress bar, the settings button and the joystick's ring.
json LevelHud() {
    const char* icons[] = {"icon_wood",     "icon_brick", "icon_corn",   "icon_stone",
                           "icon_titanium", "icon_oil",   "icon_iridium"};
    json children = json::array();
    for (int i = 0; i < 7; ++i) {
        children.push_back(
            {{"name", "Counter"},
             {"components", json::array({Rect({150, 54}, {20, -20.0f - 62.0f * float(i)}, {0, 1}, {0, 1}),
                                         {{"type", "Image"}, {"color", "#00000060"}}})},
             {"children",
              json::array({{{"name", "Icon"},
                            {"components", json::array({Rect({44, 44}, {-46, 0}),
                                                        {{"type", "Image"},
                                                         {"sprite", std::string("sprite:") + icons[i]}}})}},
                           {{"name", "Amount"},
                            {"components", json::array({Rect({90, 44}, {24, 0}),
                                                        {{"type", "Text"},
                                                         {"text", std::to_string(120 * i + 35)},
                                                         {"fontSize", 30}}})}}})}});
    }
    children.push_back(
        {{"name", "Level"},
         {"components",
          json::array(
              {Rect({300, 40}, {0, -24}, {0.5f, 1}, {0.5f, 1}),
               {{"type", "Text"}, {"text", "Level 8"}, {"fontSize", 34}, {"alignment", "MiddleCenter"}}})}});
    children.push_back({{"name", "Progress"},
                        {"components", json::array({Rect({320, 26}, {0, -76}, {0.5f, 1}, {0.5f, 1}),
                                                    {{"type", "Image"},
                                                     {"imageType", "Filled"},
                                                     {"fillMethod", "Horizontal"},
                                                     {"fillAmount", 0.6},
                                                     {"color", {0.4, 0.9, 0.4, 1}}}})}});
    children.push_back({{"name", "Settings"},
                        {"components", json::array({Rect({72, 72}, {-20, -20}, {1, 1}, {1, 1}),
                                                    {{"type", "Image"}, {"sprite", "sprite:pick_0"}}})}});
    children.push_back(
        {{"name", "Ring"},
         {"components",
          json::array({Rect({200, 200}, {260, 220}, {0, 0}),
                       {{"type", "Image"}, {"sprite", "sprite:joystick_ring"}, {"color", {1, 1, 1, 0.6}}}})},
         {"children",
          json::array({{{"name", "Handle"},
                        {"components",
                         json::array({Rect({90, 90}, {30, 20}),
                                      {{"type", "Image"}, {"sprite", "sprite:joystick_handle"}}})}}})}});
    return {{"name", "HUD"},
            {"components", json::array({{{"type", "Canvas"}, {"sortingOrder", 10}}})},
            {"children", children}};
}

// A synthetic stand-in for the busiest level (the mine at level counter 15), seen by the game's
// camera rig (14 up and 10 back from the player, pitched 52 degrees, 45 degrees of view): the
// ground, a yard of about 400 mesh renderers (stones of several parts, sites with pads,
// buildings, trucks, workers, fences, the boat), its starting pile of 300 resource items all
// in the air between the pile and the player, a few dust particles, six build sites' price
// canvases and the HUD.
void BuildLevel15Scene(engine::Scene& scene) {
    using engine::Vector3;
    auto build = [&](const json& j) {
        engine::Engine::ActivateTree(*engine::Resources::BuildFromJson(j, scene, "level15.json"));
    };
    build({{"name", "Main Camera"},
           {"tag", "MainCamera"},
           {"transform", {{"position", {0, 14 - 2.7, -10}}, {"rotation", {52, 0, 0}}}},
           {"components",
            json::array(
                {{{"type", "Camera"}, {"fieldOfView", 45}, {"backgroundColor", {0.55, 0.8, 0.95, 1}}}})}});
    const float g = -2.7f; // the mine's ground
    build(Part("Plane", "ground", {0, g, 0}, {80, 1, 80}));
    // The player: body, head, backpack and pick.
    build({{"name", "Player"},
           {"transform", {{"position", {0, g, 0}}}},
           {"children",
            json::array({Part("Capsule", "cube_blue", {0, 0.9f, 0}, {0.6f, 0.45f, 0.6f}),
                         Part("Sphere", "cube_yellow", {0, 1.6f, 0}, {0.45f, 0.45f, 0.45f}),
                         Part("Box", "tree_log", {0, 1.0f, -0.35f}, {0.5f, 0.6f, 0.25f}),
                         Part("Cylinder", "stone_dark", {0.35f, 1.0f, 0.2f}, {0.06f, 0.35f, 0.06f})})}});
    int renderers = 5;
    // Stones: five parts each, two of them in the coarse size range far off.
    for (int i = 0; i < 13; ++i) {
        const Vector3 at(-14.0f + 2.3f * float(i), g, 6.0f + 1.5f * float(i % 3));
        json parts = json::array();
        for (int k = 0; k < 5; ++k)
            parts.push_back(Part("Sphere", k % 2 ? "stone_dark" : "stone_grey",
                                 {0.3f * float(k % 3) - 0.3f, 0.35f + 0.1f * float(k), 0.25f * float(k / 3)},
                                 {0.9f - 0.1f * float(k), 0.7f, 0.8f}));
        build({{"name", "Stone"}, {"transform", {{"position", {at.x, at.y, at.z}}}}, {"children", parts}});
        renderers += 5;
    }
    // Sites and buildings on a grid around the yard: a pad (a flat box that takes shadows), walls,
    // a roof, a chimney, posts; trucks and workers between them.
    const char* wall[] = {"cube_red", "cube_green", "cube_yellow", "stone_grey", "tree_log"};
    int site = 0;
    for (int z = 0; z < 5; ++z)
        for (int x = 0; x < 6; ++x, ++site) {
            const Vector3 at(-20.0f + 8.0f * float(x), g, -12.0f + 8.0f * float(z) + (x % 2 ? 1.5f : 0));
            if (std::abs(at.x) < 4 && std::abs(at.z) < 4) continue; // the player's clearing
            json parts = json::array();
            parts.push_back(Part("Box", "lockedBG", {0, 0.05f, -2.2f}, {2.2f, 0.1f, 1.6f}));
            parts.push_back(Part("Box", wall[site % 5], {0, 1.0f, 0}, {3, 2, 2.5f}));
            parts.push_back(Part("Cone", "cube_red", {0, 2.6f, 0}, {3.6f, 1.2f, 3.0f}));
            parts.push_back(Part("Cylinder", "stone_dark", {1.0f, 3.0f, 0.6f}, {0.4f, 0.8f, 0.4f}));
            for (int k = 0; k < 4; ++k)
                parts.push_back(
                    Part("Box", "tree_log", {-1.5f + float(k), 0.3f, 1.6f}, {0.15f, 0.6f, 0.15f}));
            parts.push_back(Part("Box", "oil_button_off", {1.8f, 0.15f, -1.0f}, {0.6f, 0.3f, 0.6f}));
            // A truck: body, cab and four wheels.
            parts.push_back(Part("Box", "cube_yellow", {3.2f, 0.7f, 0}, {1.0f, 0.7f, 2.0f}));
            parts.push_back(Part("Box", "cube_blue", {3.2f, 1.2f, 0.6f}, {0.9f, 0.5f, 0.7f}));
            for (int k = 0; k < 4; ++k)
                parts.push_back(Part("Cylinder", "stone_dark",
                                     {2.7f + 1.0f * float(k % 2), 0.3f, -0.6f + 1.2f * float(k / 2)},
                                     {0.5f, 0.1f, 0.5f}, {0, 0, 90}));
            build({{"name", "Site"}, {"transform", {{"position", {at.x, at.y, at.z}}}}, {"children", parts}});
            renderers += int(parts.size());
        }
    // Workers: a body and a head each, turning as they swing.
    for (int i = 0; i < 12; ++i) {
        const Vector3 at(-9.0f + 1.6f * float(i), g, 3.0f);
        build(
            {{"name", "Worker"},
             {"transform", {{"position", {at.x, at.y, at.z}}}},
             {"components", json::array({{{"type", "Spinner"}}})},
             {"children", json::array({Part("Capsule", "tree_worker", {0, 0.8f, 0}, {0.5f, 0.4f, 0.5f}),
                                       Part("Sphere", "cube_yellow", {0, 1.45f, 0}, {0.4f, 0.4f, 0.4f})})}});
        renderers += 2;
    }
    // The boat at the water's edge and the water.
    build(Part("Box", "water", {0, g - 0.05f, 26}, {80, 0.1f, 12}));
    build({{"name", "Boat"},
           {"transform", {{"position", {6, g, 22}}}},
           {"children", json::array({Part("Box", "tree_log", {0, 0.6f, 0}, {3, 1, 7}),
                                     Part("Cylinder", "tree_log", {0, 2.5f, 0}, {0.25f, 2.0f, 0.25f}),
                                     Part("Quad", "cube_red", {0, 3, 0.1f}, {2.5f, 2, 1})})}});
    renderers += 4;
    // Fences along the yard's sides.
    for (int i = 0; renderers < 400; ++i, ++renderers) {
        const float side = i % 2 ? 1.0f : -1.0f;
        build(Part("Box", "tree_log", {side * 26, g + 0.5f, -16.0f + 0.8f * float(i / 2)}, {0.2f, 1, 0.2f}));
    }
    // The starting pile in the air: small blocks from the pile towards the player.
    const char* kinds[] = {"pickable_stone", "pickable_titanium", "pickable_oil", "pickable_iridium"};
    for (int i = 0; i < 300; ++i) {
        const Vector3 from(4.0f + 0.3f * float(i % 7), g + 0.2f, 2.0f + 0.3f * float(i / 7 % 6));
        json flyer = {{"type", "Flyer"},           {"from", {from.x, from.y, from.z}},
                      {"to", {0, g + 1.2, -0.3}},  {"height", 1.5 + 0.01 * (i % 50)},
                      {"period", 0.8 + 0.002 * i}, {"phase", float(i) / 300.0f}};
        build({{"name", "PickableStone"},
               {"transform", {{"position", {from.x, from.y, from.z}}}},
               {"components", json::array({flyer})},
               {"children", json::array({Part("Box", kinds[i % 4], {0, 0, 0}, {0.35f, 0.3f, 0.3f})})}});
    }
    // Dust where the pick hits and over the pile.
    for (int i = 0; i < 3; ++i) {
        json ps = {{"type", "ParticleSystem"}, {"startLifetime", 100}, {"startSpeed", 0.4},
                   {"startSize", 0.25},        {"rateOverTime", 0},    {"looping", false}};
        build({{"name", "Dust"},
               {"transform", {{"position", {-4.0f + 4.0f * float(i), g + 1, 4}}}},
               {"components", json::array({ps})}});
    }
    for (engine::ParticleSystem* ps : engine::ParticleSystem::All())
        ps->Emit(20);
    // Price canvases over the sites nearest the player, and the boat's.
    const Vector3 canvases[] = {{-4, g + 3.5f, -4},   {4, g + 3.5f, -2.5f}, {-12, g + 3.5f, 4},
                                {12, g + 3.5f, 5.5f}, {-4, g + 3.5f, 12},   {6, g + 4.5f, 20}};
    for (int i = 0; i < 6; ++i)
        build(PriceCanvas(canvases[i], i == 5 ? 4 : 1 + i % 3, i));
    build(LevelHud());
}

// Engine types, the screen and a scene for one frame benchmark; false (and the benchmark
// skipped) without an offscreen context.
void PrepareEngine() {
    engine::Assets::RegisterEngineTypes();
    engine::RegisterUiTypes();
    engine::RegisterAnimSystem();
    engine::RegisterType<Spinner, engine::Behaviour>("Spinner");
    engine::RegisterType<Flyer, engine::Behaviour>("Flyer");
    engine::Engine::Reset();
    engine::Screen::SetSize(1280, 720);
}

// CPU time used so far by all the process's threads, in milliseconds.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Runs frames of whatever scene is loaded: the simulation (Engine::Tick with no renderer
// installed) and the drawing (RenderFrame and the GPU's finish, as the render phase and the
// swap would) timed apart, in milliseconds per frame.
void TimeFrames(benchmark::State& state, engine::render::Renderer& renderer, const std::string& name) {
    engine::render::Renderer::SetCurrent(nullptr);
    engine::render::Renderer::InstallFrameSystem();
    for (int i = 0; i < 3; ++i) { // warm up: shaders, glyphs, buffers
        engine::Engine::Tick(1.0 / 60.0);
        renderer.RenderFrame(1280, 720);
        renderer.Finish();
    }
    // WC_BENCH_SHOT=DIR keeps the frame after the warm-up as DIR/<name>.png, to look at what is
    // timed (the same picture on every run).
    if (const char* dir = std::getenv("WC_BENCH_SHOT"); dir && *dir)
        engine::render::WritePngBottomUp(std::string(dir) + "/" + name + ".png", renderer.width(),
                                         renderer.height(), renderer.ReadPixels());
    double sim = 0, gather = 0, submit = 0, draw = 0;
    const double cpuStart = ProcessCpuMs();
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
        submit += renderer.stats().submitMs;
    }
    const double n = double(state.iterations());
    const double cpu = ProcessCpuMs() - cpuStart;
    const auto& s = renderer.stats();
    state.counters["sim_ms"] = sim / n;
    state.counters["draw_ms"] = draw / n;
    state.counters["gather_ms"] = gather / n;
    state.counters["submit_ms"] = submit / n;
    state.counters["frame_ms"] = (sim + draw) / n;
    // CPU time of every thread (llvmpipe's rasteriser threads included): the work a frame costs,
    // which other load on the machine does not change the way it changes the wall time.
    state.counters["cpu_all_ms"] = cpu / n;
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["instances"] = double(s.meshInstances);
    state.counters["blobs"] = double(s.blobs);
    state.counters["particles"] = double(s.particles);
    state.counters["ui_vertices"] = double(s.uiVertices);
}

void BM_BusyFrame(benchmark::State& state) {
    engine::DesktopWindow window;
    if (std::string err = window.Open(1280, 720, true); !err.empty()) {
        state.SkipWithError(("no offscreen OpenGL context: " + err).c_str());
        return;
    }
    PrepareEngine();
    BuildBusyScene(*engine::Engine::CreateScene("Bench"));
    engine::render::Renderer renderer;
    if (std::string err = renderer.Init(); !err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    TimeFrames(state, renderer, "busy");
    engine::Engine::Reset();
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The busiest level as the game's camera sees it: see BuildLevel15Scene.
void BM_Level15Frame(benchmark::State& state) {
    engine::DesktopWindow window;
    if (std::string err = window.Open(1280, 720, true); !err.empty()) {
        state.SkipWithError(("no offscreen OpenGL context: " + err).c_str());
        return;
    }
    PrepareEngine();
    // The game's own materials and sprites.
    engine::Resources::SetDataRoot(std::string(WC_SOURCE_DIR) + "/data");
    engine::Assets::Reset();
    BuildLevel15Scene(*engine::Engine::CreateScene("Bench"));
    engine::render::Renderer renderer;
    if (std::string err = renderer.Init(); !err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    TimeFrames(state, renderer, "level15");
    engine::Engine::Reset();
    engine::Assets::Reset();
}
BENCHMARK(BM_Level15Frame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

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
