// Costs of the engine core as the game meets them: instantiating a level piece from a template,
// resolving handles, looking up components, and one frame of a level's worth of behaviours.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Types.h"

namespace {

using namespace engine;

// A pad-like piece: numbers, texts, a vector and references to its neighbours in the template.
class BenchPad : public Behaviour {
public:
    int capacity = 10;
    float interval = 0.04f;
    std::string resource = "WOOD";
    Vector3 offset{0};
    Ref<GameObject> neighbour;
    Ref<Transform> anchor;
    std::vector<Ref<Transform>> waypoints;
    static void Describe(TypeBuilder<BenchPad>& t) {
        t.Field("capacity", &BenchPad::capacity)
            .Field("interval", &BenchPad::interval)
            .Field("resource", &BenchPad::resource)
            .Field("offset", &BenchPad::offset)
            .Field("neighbour", &BenchPad::neighbour)
            .Field("anchor", &BenchPad::anchor)
            .Field("waypoints", &BenchPad::waypoints);
    }

protected:
    void Awake() override { offset.y += 1; }
};

// A worker-like piece: a rotation, a colour and a reference to a pad.
class BenchMover : public Behaviour {
public:
    float speed = 2;
    Quaternion facing{1, 0, 0, 0};
    Color tint = Color::White();
    Ref<BenchPad> pad;
    int frames = 0;
    bool move = false;
    static void Describe(TypeBuilder<BenchMover>& t) {
        t.Field("speed", &BenchMover::speed)
            .Field("facing", &BenchMover::facing)
            .Field("tint", &BenchMover::tint)
            .Field("pad", &BenchMover::pad);
    }

protected:
    void Update() override {
        ++frames;
        if (move) transform()->SetLocalPosition(transform()->localPosition() + Vector3(0, 0, speed * 0.001f));
    }
};

void Register() {
    RegisterType<BenchPad, Behaviour>("BenchPad");
    RegisterType<BenchMover, Behaviour>("BenchMover");
}

// 200 objects: a root, groups of ten pieces, each piece with two behaviours whose references point
// at other objects of the template.
json PieceTemplate() {
    json root = {{"name", "Piece"}, {"children", json::array()}};
    int objects = 1;
    for (int g = 0; objects < 200; ++g) {
        const std::string group = "Group" + std::to_string(g);
        json gj = {{"name", group}, {"children", json::array()}};
        ++objects;
        for (int i = 0; i < 10 && objects < 200; ++i, ++objects) {
            const std::string self = "@" + group + "/Item" + std::to_string(i);
            const std::string next = "@" + group + "/Item" + std::to_string((i + 1) % 10);
            gj["children"].push_back({{"name", "Item" + std::to_string(i)},
                                      {"transform", {{"position", {i, 0, g}}, {"rotation", {0, 36 * i, 0}}}},
                                      {"components",
                                       {{{"type", "BenchPad"},
                                         {"capacity", 10 + i},
                                         {"resource", "BRICK"},
                                         {"offset", {0, 1, 0}},
                                         {"neighbour", i < 9 ? next : "@" + group},
                                         {"anchor", "@" + group},
                                         {"waypoints", {"@" + group, "@"}}},
                                        {{"type", "BenchMover"},
                                         {"speed", 3.5},
                                         {"facing", {0, 90, 0}},
                                         {"tint", "#804020"},
                                         {"pad", self + ":BenchPad"}}}}});
        }
        root["children"].push_back(gj);
    }
    return root;
}

int CountObjects(const GameObject& g) {
    int n = 1;
    for (Transform* c : g.transform()->children())
        n += CountObjects(*c->gameObject());
    return n;
}

// Instantiate of a 200-object template: copy, reference remapping and the copy's Awake/OnEnable.
void BM_InstantiateTemplate200(benchmark::State& state) {
    Engine::Reset();
    Register();
    Engine::CreateScene("Level");
    GameObject* tmpl = Resources::BuildFromJson(PieceTemplate(), *Resources::AssetScene(), "bench");
    for (auto _ : state) {
        GameObject* copy = Instantiate(*tmpl);
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        Destroy(copy);
        Engine::Tick(1.0 / 60.0);
        state.ResumeTiming();
    }
    state.counters["objects"] = CountObjects(*tmpl);
    Engine::Reset();
}
BENCHMARK(BM_InstantiateTemplate200)->Unit(benchmark::kMicrosecond);

// Ref<T>::Get over a level's worth of handles, one in eight of them dead.
void BM_RefGet(benchmark::State& state) {
    Engine::Reset();
    Register();
    Engine::CreateScene("Level");
    std::vector<Ref<BenchMover>> refs;
    for (int i = 0; i < 4096; ++i) {
        GameObject* g = GameObject::Create("Worker");
        refs.emplace_back(g->AddComponent<BenchMover>());
        if (i % 8 == 0) Destroy(g);
    }
    Engine::Tick(1.0 / 60.0);
    for (auto _ : state) {
        int live = 0;
        for (const auto& r : refs)
            live += r.Get() != nullptr;
        benchmark::DoNotOptimize(live);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(refs.size()));
    Engine::Reset();
}
BENCHMARK(BM_RefGet);

// One frame (fixed steps, Updates, routines, LateUpdates, end of frame) with 2,000 behaviours;
// with the argument 1 each Update also moves its transform.
void BM_TickWith2000Behaviours(benchmark::State& state) {
    Engine::Reset();
    Register();
    Engine::CreateScene("Level");
    for (int i = 0; i < 2000; ++i) {
        GameObject* g = GameObject::Create("Worker");
        g->AddComponent<BenchMover>()->move = state.range(0) != 0;
    }
    Engine::Tick(1.0 / 60.0); // Start
    for (auto _ : state)
        Engine::Tick(1.0 / 60.0);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2000);
    Engine::Reset();
}
BENCHMARK(BM_TickWith2000Behaviours)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Component look-ups across a level's worth of objects whose memory is cold, as a search for
// the trees, stones and sites among every live object meets them: each object has its transform
// and five other components, and the look-up asks for a class that only one in eight has (the
// argument 0) or for the last of its components (1).
struct BenchTag : Component {};
struct BenchBark : Component {};
void BM_GetComponentAcrossObjects(benchmark::State& state) {
    Engine::Reset();
    Register();
    RegisterType<BenchTag, Component>("BenchTag");
    RegisterType<BenchBark, Component>("BenchBark");
    Engine::CreateScene("Level");
    std::vector<GameObject*> objects;
    std::vector<std::vector<char>> spacers; // parts of the objects apart, as a level's heap would
    for (int i = 0; i < 16384; ++i) {
        GameObject* g = GameObject::Create("Item");
        g->AddComponent<BenchPad>();
        spacers.emplace_back(160);
        g->AddComponent<BenchMover>();
        spacers.emplace_back(160);
        g->AddComponent<BenchPad>();
        g->AddComponent<BenchMover>();
        if (i % 8 == 0)
            g->AddComponent<BenchTag>();
        else
            g->AddComponent<BenchBark>();
        objects.push_back(g);
    }
    const bool last = state.range(0) != 0;
    for (auto _ : state) {
        int found = 0;
        for (GameObject* g : objects)
            found += last ? g->GetComponent<BenchBark>() != nullptr : g->GetComponent<BenchTag>() != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(objects.size()));
    Engine::Reset();
}
BENCHMARK(BM_GetComponentAcrossObjects)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
