// A fixed step of a resting level: hundreds of items lying kinematic (and a few asleep) where
// they landed, scattered in memory among the other objects, while a dozen thrown items keep
// flying. The step's walk over the bodies should cost next to nothing for the resting ones.
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

using namespace engine;

namespace {

GameObject* PlaceAt(const char* name, const Vector3& at) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetPosition(at);
    return g;
}

Vector3 Somewhere(float half, float y) {
    return {Random::Range(-half, half), y, Random::Range(-half, half)};
}

void BM_FixedStepOfARestingLevel(benchmark::State& state) {
    const int resting = static_cast<int>(state.range(0));
    Engine::Reset();
    RegisterPhysicsTypes();
    Engine::CreateScene("Bench");
    Random::InitState(5);
    PlaceAt("Ground", {0, -0.5f, 0})->AddComponent<BoxCollider>()->SetSize({200, 1, 200});
    std::vector<Rigidbody*> thrown;
    for (int i = 0; i < resting + 12; ++i) {
        const bool flying = i % (resting / 12 + 1) == 0 && thrown.size() < 12;
        GameObject* item = PlaceAt("Item", Somewhere(40, flying ? 3.0f : 0.08f));
        item->AddComponent<BoxCollider>()->SetSize({0.4f, 0.15f, 0.15f});
        // Other objects made between the items, as a level makes them.
        PlaceAt("Decor", Somewhere(40, 0))->AddComponent<SphereCollider>()->SetRadius(0.2f);
        auto* rb = item->AddComponent<Rigidbody>();
        if (flying)
            thrown.push_back(rb);
        else if (i % 5 == 0)
            rb->Sleep();
        else
            rb->SetIsKinematic(true);
    }
    PhysicsWorld& world = PhysicsWorld::Instance();
    auto throwItem = [](Rigidbody* rb) {
        rb->transform()->SetPosition(Somewhere(40, 3.0f));
        rb->SetVelocity({Random::Range(-2.f, 2.f), 4, Random::Range(-2.f, 2.f)});
    };
    for (Rigidbody* rb : thrown)
        throwItem(rb);
    world.Step(0.02f);
    for (auto _ : state) {
        world.Step(0.02f);
        state.PauseTiming();
        for (Rigidbody* rb : thrown)
            if (rb->IsSleeping() || rb->transform()->position().y < 0.2f) throwItem(rb);
        state.ResumeTiming();
    }
    state.counters["bodies"] = static_cast<double>(world.BodyCount());
    Engine::Reset();
}
BENCHMARK(BM_FixedStepOfARestingLevel)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);

} // namespace
