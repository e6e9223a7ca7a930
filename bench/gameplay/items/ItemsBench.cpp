// Costs of the resource items' hot paths in the headless engine: a stack taking and giving up
// items by kind (a factory's output stack, a carrier's load), and one game frame with the
// level's largest starting pile lying in reach of the player's pickup zone.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "framework/FrameworkTypes.h"
#include "framework/pools/GamePool.h"
#include "gameplay/game/GMgr.h"
#include "gameplay/items/ItemsTypes.h"
#include "gameplay/items/Pickable.h"
#include "gameplay/items/PickableStack.h"
#include "gameplay/items/ResourcePickup.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/physics/Physics.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Ui.h"

namespace {

using namespace engine;
using Orvane::GamePool;
using Orvane::Pickable;
using Orvane::PickableStack;
using Orvane::PickableType;

constexpr double kFrame = 1.0 / 60.0;

void FreshEngine() {
    Engine::Reset();
    Assets::Reset();
    storage::PreferenceStore::Instance().OpenInMemory();
    Resources::SetDataRoot(std::string(WC_SOURCE_DIR) + "/data");
    Assets::RegisterEngineTypes();
    RegisterPhysicsTypes();
    RegisterPhysicsSystem();
    RegisterTweenSystem();
    RegisterUiTypes();
    Orvane::RegisterFrameworkTypes();
    Orvane::RegisterItemsTypes();
    Random::InitState(7);
    Engine::CreateScene("Bench");
}

GameObject* Build(const json& j) {
    GameObject* g = Resources::BuildFromJson(j, *Engine::ActiveScene(), "bench");
    Engine::ActivateTree(*g);
    return g;
}

GamePool* MakePool() {
    Build({{"name", "GamePool"}, {"components", json::array({{{"type", "GamePool"}}})}});
    return GamePool::Instance().Get();
}

Pickable* Spawn(GamePool* pool, PickableType type, Vector3 position) {
    auto* p =
        pool->Spawn(type == PickableType::STONE ? "PickableStone" : "PickableWood")->GetComponent<Pickable>();
    p->SetWeight(1);
    p->Initialize(position, false);
    return p;
}

// A stack of N items, every fourth one stone, the rest wood; each round takes the first stone
// out (the items behind it move up a slot) and puts it back on top.
void BM_StackRemoveByKind(benchmark::State& state) {
    FreshEngine();
    GamePool* pool = MakePool();
    auto* stack = Build({{"name", "Stack"},
                         {"components",
                          json::array({{{"type", "PickableStack"}, {"MAX_X_ROWS", 3}, {"MAX_Z_ROWS", 10}}})}})
                      ->GetComponent<PickableStack>();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        stack->AddPickable(Spawn(pool, i % 4 == 3 ? PickableType::STONE : PickableType::WOOD, Vector3(0)),
                           false, false, false, false, 0, 1);
    for (auto _ : state) {
        Pickable* p = stack->RemovePickable(PickableType::STONE);
        stack->AddPickable(p, false, false, false, false, 0, 1);
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations());
    Engine::Reset();
}
BENCHMARK(BM_StackRemoveByKind)->Arg(32)->Arg(250);

// One frame with a pile of N items in reach of a zone that checks every frame but takes only
// corn: every item's per-frame hook runs and the zone's query finds up to 30 triggers.
void BM_FrameWithPileInReach(benchmark::State& state) {
    FreshEngine();
    GamePool* pool = MakePool();
    GameObject::Create("GMgr")->AddComponent<Orvane::GMgr>()->SetEnabled(false);
    GameObject* world =
        Build({{"name", "Player"},
               {"components", json::array({{{"type", "ResourcePickup"},
                                            {"treePartsMask", 1 << 10},
                                            {"stack", "@Backpack:PickableStack"},
                                            {"pickupCheckInterval", 0},
                                            {"pickupRadius", 3},
                                            {"pickableFilter", "CORN"}}})},
               {"children", json::array({{{"name", "Backpack"},
                                          {"components", json::array({{{"type", "PickableStack"}}})}}})}});
    benchmark::DoNotOptimize(world);
    auto* pile = Build({{"name", "Pile"},
                        {"components", json::array({{{"type", "PickableStack"},
                                                     {"MAX_X_ROWS", 3},
                                                     {"MAX_Z_ROWS", 10},
                                                     {"X_SPACING", 0.75},
                                                     {"Y_SPACING", 0.31},
                                                     {"Z_SPACING", 0.31}}})}})
                     ->GetComponent<PickableStack>();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        pile->AddPickable(Spawn(pool, PickableType::WOOD, Vector3(0)), false, false, false, false, 0, 1);
    for (int i = 0; i < 20; ++i)
        Engine::Tick(kFrame); // every item collectable
    for (auto _ : state)
        Engine::Tick(kFrame);
    state.SetItemsProcessed(state.iterations() * n);
    Engine::Reset();
}
BENCHMARK(BM_FrameWithPileInReach)->Arg(40)->Arg(250)->Unit(benchmark::kMicrosecond);

} // namespace
