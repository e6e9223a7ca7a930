// Frames of the animation phase over a level's worth of particle systems: most at rest (an item's
// burst waiting for its pickup), a few playing, each four objects deep under a turning root, as in
// the game's levels. Counted per system per frame.
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/anim/Anim.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace {

using namespace engine;

constexpr double kFrame = 1.0 / 60.0;

// `systems` particle systems, one in `playingEvery` of them playing; the roots of every eighth
// system turn a little each frame when `turning`.
void Frames(benchmark::State& state, int systems, int playingEvery, bool turning) {
    RegisterAnimSystem();
    Engine::Reset();
    Engine::CreateScene("Bench");
    std::vector<Transform*> roots;
    for (int i = 0; i < systems; ++i) {
        GameObject* root = GameObject::Create("Item");
        Transform* at = root->transform();
        at->SetPosition(Vector3(static_cast<float>(i % 40), 0, static_cast<float>(i / 40)));
        for (int d = 0; d < 3; ++d) {
            GameObject* child = GameObject::Create("Part");
            child->transform()->SetParent(at, false);
            child->transform()->SetLocalEulerAngles(Vector3(0, 30.0f * static_cast<float>(d), 0));
            at = child->transform();
        }
        auto* ps = at->gameObject()->AddComponent<ParticleSystem>();
        ps->rateOverTime = 20;
        ps->startLifetime = 1;
        ps->gravityModifier = 0.5f;
        if (i % playingEvery == 0)
            ps->Play();
        else
            ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
        if (turning && i % 8 == 0) roots.push_back(root->transform());
    }
    for (int i = 0; i < 120; ++i) // the playing systems fill up
        Engine::Tick(kFrame);
    float angle = 0;
    for (auto _ : state) {
        angle += 1.0f;
        for (Transform* r : roots)
            r->SetLocalEulerAngles(Vector3(0, angle, 0));
        Engine::Tick(kFrame);
    }
    state.counters["ns_per_system"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * systems,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Engine::Reset();
}

// A level's mix: 15 systems, 3 of them playing.
void BM_AnimFrameLevel(benchmark::State& state) {
    Frames(state, 15, 5, false);
}
BENCHMARK(BM_AnimFrameLevel)->Unit(benchmark::kMicrosecond);

// Many systems, one in ten playing, some under turning roots.
void BM_AnimFrameManyMostlyAtRest(benchmark::State& state) {
    Frames(state, 1000, 10, true);
}
BENCHMARK(BM_AnimFrameManyMostlyAtRest)->Unit(benchmark::kMicrosecond);

} // namespace
