// Cost of lending and returning one pooled copy while many copies of the same template are out,
// as during a level full of items in stacks.
#include <filesystem>

#include <benchmark/benchmark.h>

#include "framework/FrameworkTypes.h"
#include "framework/pools/GamePool.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Types.h"
#include "platform/physics/Physics.h"

namespace {

using namespace engine;

// The pooled component of the test templates.
class PoolProbe : public Orvane::PoolableObject {};

// A game pool with `lent` copies of "Crate" (or "Parked") out, and the copy that the pair lends
// already started, as it would be after its first frame in play.
Orvane::GamePool* PoolWithCopiesLent(const std::string& name, int lent) {
    Engine::Reset();
    Assets::Reset();
    Resources::SetDataRoot(std::filesystem::path(WC_SOURCE_DIR) / "tests/framework/pools/data");
    Assets::RegisterEngineTypes();
    RegisterPhysicsTypes(); // the test cube template has a rigid body
    Orvane::RegisterFrameworkTypes();
    RegisterType<PoolProbe, Orvane::PoolableObject>("PoolProbe");
    Scene* scene = Engine::CreateScene("Bench");
    GameObject* g = Resources::BuildFromJson({{"name", "GamePool"}, {"components", {{{"type", "GamePool"}}}}},
                                             *scene, "bench");
    Engine::ActivateTree(*g);
    auto* pool = g->GetComponent<Orvane::GamePool>();
    for (int i = 0; i < lent; ++i)
        pool->Spawn(name);
    GameObject* next = pool->Spawn(name);
    Engine::Tick(1.0 / 60.0);
    pool->Despawn(next);
    return pool;
}

void SpawnDespawnPair(benchmark::State& state, const std::string& name) {
    Orvane::GamePool* pool = PoolWithCopiesLent(name, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        GameObject* copy = pool->Spawn(name);
        benchmark::DoNotOptimize(copy);
        pool->Despawn(copy);
    }
    state.counters["copies"] =
        static_cast<double>(pool->POOL.at(pool->ENTRIES.at(name).uniqueID).objects.size());
    Engine::Reset();
}

// Copies that switch off when free: the pair switches the copy on and off again.
void BM_SpawnDespawn_Deactivating(benchmark::State& state) {
    SpawnDespawnPair(state, "Crate");
}
// Copies that stay active when free: the pair parks the copy far away.
void BM_SpawnDespawn_Parking(benchmark::State& state) {
    SpawnDespawnPair(state, "Parked");
}

// The engine's share of the deactivating pair: switching one pooled copy on and off again.
void BM_SetActivePair_EngineOnly(benchmark::State& state) {
    Orvane::GamePool* pool = PoolWithCopiesLent("Crate", static_cast<int>(state.range(0)));
    GameObject* copy = pool->Spawn("Crate");
    pool->Despawn(copy);
    for (auto _ : state) {
        copy->SetActive(true);
        copy->SetActive(false);
    }
    Engine::Reset();
}

BENCHMARK(BM_SetActivePair_EngineOnly)->Arg(1000);
BENCHMARK(BM_SpawnDespawn_Deactivating)->Arg(0)->Arg(1000)->Arg(10000);
BENCHMARK(BM_SpawnDespawn_Parking)->Arg(0)->Arg(1000)->Arg(10000);

} // namespace
