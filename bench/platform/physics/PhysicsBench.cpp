// Costs of the physics queries and the fixed step at the sizes of a busy level.
#include <array>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

using namespace engine;

namespace {

constexpr int kTrees = 8, kStones = 9, kItems = 10;

GameObject* Place(const char* name, const Vector3& at, int layer) {
    GameObject* g = GameObject::Create(name);
    g->layer = layer;
    g->transform()->SetPosition(at);
    return g;
}

void FreshWorld() {
    Engine::Reset();
    RegisterPhysicsTypes();
    Engine::CreateScene("Bench");
    Random::InitState(11);
    GameObject* ground = Place("Ground", {0, -0.5f, 0}, 0);
    ground->AddComponent<BoxCollider>()->SetSize({200, 1, 200});
}

Vector3 Anywhere(float half) {
    return {Random::Range(-half, half), 0, Random::Range(-half, half)};
}

// 2,000 colliders over a 120 m square: trees, stones, loose items with their pickup triggers.
void BuildForest() {
    FreshWorld();
    for (int i = 0; i < 700; ++i) {
        auto* c = Place("Tree", Anywhere(60), kTrees)->AddComponent<CapsuleCollider>();
        c->SetRadius(0.4f);
        c->SetHeight(3);
        c->SetCenter({0, 1.5f, 0});
    }
    for (int i = 0; i < 500; ++i)
        Place("Stone", Anywhere(60), kStones)->AddComponent<SphereCollider>()->SetRadius(0.6f);
    for (int i = 0; i < 400; ++i) {
        GameObject* item = Place("Item", Anywhere(60) + Vector3(0, 0.1f, 0), 0);
        item->AddComponent<BoxCollider>()->SetSize({0.4f, 0.15f, 0.15f});
        item->AddComponent<Rigidbody>()->SetIsKinematic(true);
        GameObject* pickup = Place("Pickup", item->transform()->position(), kItems);
        pickup->transform()->SetParent(item->transform());
        auto* t = pickup->AddComponent<SphereCollider>();
        t->SetRadius(0.3f);
        t->SetIsTrigger(true);
    }
    // Ground plus 1,999 more.
}

void BM_OverlapSphereNonAlloc(benchmark::State& state) {
    BuildForest();
    const int mask = (1 << kTrees) | (1 << kStones);
    std::array<Collider*, 30> results{};
    std::vector<Vector3> centres;
    for (int i = 0; i < 1024; ++i)
        centres.push_back(Anywhere(60));
    size_t i = 0;
    int64_t found = 0;
    for (auto _ : state) {
        found += Physics::OverlapSphereNonAlloc(centres[i++ & 1023], 2.5f, results, mask);
        benchmark::DoNotOptimize(results.data());
    }
    state.counters["colliders"] = static_cast<double>(PhysicsWorld::Instance().ColliderCount());
    state.counters["found/query"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    Engine::Reset();
}
BENCHMARK(BM_OverlapSphereNonAlloc);

// The player's pickup zone: items in reach on the items layer, while the player walks (so the
// query follows a moving transform).
void BM_OverlapSphereNonAllocWhilePlayerMoves(benchmark::State& state) {
    BuildForest();
    GameObject* player = Place("Player", {0, 0, 0}, 0);
    player->AddComponent<Rigidbody>()->SetIsKinematic(true);
    player->AddComponent<CapsuleCollider>();
    std::array<Collider*, 30> results{};
    float t = 0;
    for (auto _ : state) {
        t += 0.01f;
        player->transform()->SetPosition({40 * std::sin(t), 0, 40 * std::cos(t)});
        benchmark::DoNotOptimize(
            Physics::OverlapSphereNonAlloc(player->transform()->position(), 2.5f, results, 1 << kItems));
    }
    Engine::Reset();
}
BENCHMARK(BM_OverlapSphereNonAllocWhilePlayerMoves);

// A fixed step with 500 items in motion, 50 pads the player walks across, and trees and stones
// to land against. Each item is thrown as the game throws one out of a chopped tree: placed 1.5 m
// up beside its tree, pushed with 100 N and twisted with 60 N m for one step in a random direction;
// once it comes to rest it is thrown again, so all 500 keep flying, landing and settling.
// Arg 1 gives every item its pickup trigger on a child, as the game's items have.
void BM_FixedStep(benchmark::State& state) {
    const bool pickupTriggers = state.range(0) != 0;
    FreshWorld();
    std::vector<Vector3> trees;
    for (int i = 0; i < 200; ++i) {
        trees.push_back(Anywhere(40));
        auto* c = Place("Tree", trees.back(), kTrees)->AddComponent<CapsuleCollider>();
        c->SetRadius(0.4f);
        c->SetHeight(3);
        c->SetCenter({0, 1.5f, 0});
    }
    for (int i = 0; i < 100; ++i)
        Place("Stone", Anywhere(40), kStones)->AddComponent<SphereCollider>()->SetRadius(0.6f);
    for (int i = 0; i < 50; ++i) {
        auto* pad = Place("Pad", Anywhere(40), 0)->AddComponent<BoxCollider>();
        pad->SetSize({2, 1, 2});
        pad->SetIsTrigger(true);
    }
    GameObject* player = Place("Player", {0, 0, 0}, 0);
    player->AddComponent<Rigidbody>()->SetIsKinematic(true);
    player->AddComponent<CapsuleCollider>()->SetRadius(0.3f);

    std::vector<Rigidbody*> items;
    for (int i = 0; i < 500; ++i) {
        GameObject* item = Place("Item", {0, 0, 0}, 0);
        item->AddComponent<BoxCollider>()->SetSize({0.4f, 0.15f, 0.15f});
        if (pickupTriggers) {
            GameObject* pickup = Place("Pickup", {0, 0, 0}, kItems);
            pickup->transform()->SetParent(item->transform());
            auto* t = pickup->AddComponent<SphereCollider>();
            t->SetRadius(0.3f);
            t->SetIsTrigger(true);
        }
        items.push_back(item->AddComponent<Rigidbody>());
    }
    auto randomUnit = [] {
        return Normalized({Random::Range(-1.f, 1.f), Random::Range(-1.f, 1.f), Random::Range(-1.f, 1.f)});
    };
    auto throwItem = [&](Rigidbody* rb) {
        const Vector3 tree = trees[static_cast<size_t>(Random::Range(0, static_cast<int>(trees.size())))];
        const float a = Random::Range(0.f, 6.283f);
        rb->transform()->SetPositionAndRotation(tree + Vector3(std::cos(a), 1.5f, std::sin(a)),
                                                Quat::Euler(0, Random::Range(0.f, 360.f), 0));
        rb->AddRelativeForce(randomUnit() * 100.0f);
        rb->AddRelativeTorque(randomUnit() * 60.0f);
    };
    // Start them at different moments of their flight.
    for (Rigidbody* rb : items)
        throwItem(rb);
    for (int s = 0; s < 100; ++s) {
        PhysicsWorld::Instance().Step(0.02f);
        for (Rigidbody* rb : items)
            if (rb->IsSleeping() || Random::value() < 0.01f) throwItem(rb);
    }

    PhysicsWorld& world = PhysicsWorld::Instance();
    float t = 0;
    int64_t awake = 0, steps = 0;
    for (auto _ : state) {
        t += 0.02f;
        player->transform()->SetPosition({30 * std::sin(t * 0.2f), 0, 30 * std::cos(t * 0.2f)});
        world.Step(0.02f);
        state.PauseTiming();
        for (Rigidbody* rb : items) {
            if (rb->IsSleeping())
                throwItem(rb);
            else
                ++awake;
        }
        ++steps;
        state.ResumeTiming();
    }
    state.counters["awake/step"] = static_cast<double>(awake) / static_cast<double>(steps);
    state.counters["triggerContacts"] = static_cast<double>(world.TriggerContactCount());
    state.counters["colliders"] = static_cast<double>(world.ColliderCount());
    Engine::Reset();
}
BENCHMARK(BM_FixedStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The level's starting pile: 250 wood items stacked by a 4 x 4 stack layout (0.165 m apart, 16
// layers), each a kinematic body with its 0.7 x 0.28 x 0.28 m box, an item behaviour without
// trigger hooks, and its pickup trigger (a 0.4 m sphere) on a child, so that every item's trigger
// meets a hundred or more of its neighbours' boxes and triggers. The player (a kinematic body with
// a trigger capsule) walks round the pile grazing its edge, across two pads whose behaviour takes
// trigger callbacks.
class PileItem : public Behaviour {};
class PadCounter : public Behaviour {
public:
    int64_t stays = 0;

protected:
    void OnTriggerStay(Collider&) override { ++stays; }
};

constexpr int kPileItems = 250;
const Vector3 kPileAt{5, 0, 5};

void BuildPile() {
    GameObject* stack = Place("StartingPile", kPileAt, 0);
    for (int i = 0; i < kPileItems; ++i) {
        GameObject* item = Place("PickableWood", kPileAt, 0);
        item->AddComponent<BoxCollider>()->SetSize({0.7f, 0.28f, 0.28f});
        item->AddComponent<Rigidbody>()->SetIsKinematic(true);
        item->AddComponent<PileItem>();
        GameObject* pickup = Place("PickupTrigger", kPileAt, kItems);
        pickup->transform()->SetParent(item->transform(), false);
        pickup->transform()->SetLocalPosition(Vector3(0));
        auto* t = pickup->AddComponent<SphereCollider>();
        t->SetRadius(0.4f);
        t->SetIsTrigger(true);
        // Straight onto its slot, as the pile's stack places it.
        item->transform()->SetParent(stack->transform(), true);
        item->transform()->SetLocalPosition({0.165f * static_cast<float>(i % 4),
                                             0.165f * static_cast<float>(i / 16),
                                             0.165f * static_cast<float>((i / 4) % 4)});
    }
}

GameObject* PilePlayer() {
    GameObject* player = Place("Player", kPileAt + Vector3(0, 0, -2), 0);
    player->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* c = player->AddComponent<CapsuleCollider>();
    c->SetRadius(0.4f);
    c->SetHeight(2);
    c->SetCenter({0, 1, 0});
    c->SetIsTrigger(true);
    return player;
}

PadCounter* PilePads() {
    PadCounter* counter = nullptr;
    for (const Vector3 at : {kPileAt + Vector3(-1.6f, 0, 0.25f), kPileAt + Vector3(2.1f, 0, 0.25f)}) {
        GameObject* pad = Place("Pad", at, 0);
        auto* box = pad->AddComponent<BoxCollider>();
        box->SetSize({1, 1, 1});
        box->SetIsTrigger(true);
        counter = pad->AddComponent<PadCounter>();
    }
    return counter;
}

void PileTypes() {
    RegisterType<PileItem, Behaviour>("PileItem");
    RegisterType<PadCounter, Behaviour>("PadCounter");
}

// A fixed step beside the resting pile while the player walks round it (about 9 s a lap).
void BM_FixedStepBesidePile(benchmark::State& state) {
    FreshWorld();
    PileTypes();
    BuildPile();
    GameObject* player = PilePlayer();
    PadCounter* pad = PilePads();
    PhysicsWorld& world = PhysicsWorld::Instance();
    world.Step(0.02f);
    const Vector3 middle = kPileAt + Vector3(0.25f, 0, 0.25f);
    float t = 0;
    for (auto _ : state) {
        t += 0.02f;
        player->transform()->SetPosition(middle +
                                         Vector3(1.3f * std::cos(t * 0.7f), 0, 1.3f * std::sin(t * 0.7f)));
        world.Step(0.02f);
    }
    state.counters["triggerContacts"] = static_cast<double>(world.TriggerContactCount());
    state.counters["padStays"] = static_cast<double>(pad->stays);
    Engine::Reset();
}
BENCHMARK(BM_FixedStepBesidePile)->Unit(benchmark::kMicrosecond);

// A level's start: the pile is laid out, the player placed, and the first five fixed steps run.
void BM_PileSpawnAndFirstSteps(benchmark::State& state) {
    PhysicsWorld& world = PhysicsWorld::Instance();
    size_t contacts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FreshWorld();
        PileTypes();
        state.ResumeTiming();
        BuildPile();
        PilePlayer();
        for (int s = 0; s < 5; ++s)
            world.Step(0.02f);
        contacts = world.TriggerContactCount();
    }
    state.counters["triggerContacts"] = static_cast<double>(contacts);
    Engine::Reset();
}
BENCHMARK(BM_PileSpawnAndFirstSteps)->Unit(benchmark::kMillisecond);

} // namespace
