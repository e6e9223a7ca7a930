// One frame of the running game with an economy at work, headless: the main scene with a level
// loaded, and beside it a chain of factories (each one's output carried to the next one's input
// by two carriers), a lumber mill of six workers, and feeders serving the workers and trucks.
// Timed after the chain has filled, so every part runs: ticks, pads, carriers, strikes, feeds.
#include <filesystem>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "framework/persistence/Storage.h"
#include "framework/ui/WhiteLoadingBackground.h"
#include "gameplay/buildings/Factory.h"
#include "gameplay/game/GMgr.h"
#include "gameplay/items/PickableStack.h"
#include "gameplay/items/ResourceMgr.h"
#include "gameplay/workers/Lumberman.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/storage/PreferenceStore.h"
#include "tests/e2e/support/GameSession.h"
#include "tests/e2e/support/Install.h"

namespace fs = std::filesystem;
using engine::json;

namespace {

using e2e::LevelPlaying;

json Stack() {
    return json::array({{{"type", "PickableStack"}, {"MAX_X_ROWS", 4}, {"MAX_Z_ROWS", 4}}});
}

json Pad(const std::string& name, const char* kind, float x) {
    return {
        {"name", name},
        {"transform", {{"position", {x, 0.5, 0}}}},
        {"components", json::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {2.5, 1, 2.5}}},
                                    {{"type", "FactoryExchangeTrigger"}, {"exchangeType", kind}}})}};
}

// Factory i at x = 12 i: wood in on its left pad, its output out on its right pad.
json Works(int i) {
    return {
        {"name", "Works" + std::to_string(i)},
        {"transform", {{"position", {12 * i, 0, 0}}}},
        {"components",
         json::array({{{"type", "UnlockableFactory"},
                       {"DeliveryEnabled", i > 0},
                       {"DeliveryType", "WOOD"},
                       {"DeliveryCap", 40},
                       {"DeliveryConsumeAmountOnProduction", i > 0 ? 1 : 0},
                       {"ProductionEnabled", true},
                       {"ProductionType", "WOOD"},
                       {"ProductionAmountPerTick", 1},
                       {"ProductionInterval", 2.4},
                       {"ProductionCap", 40},
                       {"productionStack", "@Works" + std::to_string(i) + "/Output:PickableStack"}}})},
        {"children",
         json::array({{{"name", "Output"}, {"transform", {{"position", {0, 0, 3}}}}, {"components", Stack()}},
                      Pad("In", "DELIVER", -4),
                      Pad("Out", "PICKUP", 4)})}};
}

// The economy stands this far below the level, out of the player's way.
constexpr float kBelow = -60;

// A carrier between the output pad of factory i and the input pad of factory i + 1 (its points
// are world positions).
json Carrier(int i, int k) {
    const float from = 12.0f * static_cast<float>(i) + 4.0f, to = 12.0f * static_cast<float>(i + 1) - 4.0f;
    const std::string name = "Carrier" + std::to_string(i) + "_" + std::to_string(k);
    return {{"name", name},
            {"components",
             json::array(
                 {{{"type", "ResourceMover"},
                   {"stack", "@" + name + "/Load:PickableStack"},
                   {"Cap", 10},
                   {"moveOffset", {0, 0, 0.5 * k}},
                   {"pickupTargetTrigger", "@Works" + std::to_string(i) + "/Out:FactoryExchangeTrigger"},
                   {"deliveryTargetTrigger", "@Works" + std::to_string(i + 1) + "/In:FactoryExchangeTrigger"},
                   {"waypoints", json::array({{{"targetPos", {from, kBelow, 0}}, {"stopTime", 0.5}},
                                              {{"targetPos", {to, kBelow, 0}}, {"stopTime", 0.5}}})}},
                  {{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                  {{"type", "CapsuleCollider"}, {"radius", 0.4}, {"height", 1.8}, {"center", {0, 0.9, 0}}}})},
            {"children", json::array({{{"name", "Load"}, {"components", Stack()}}})}};
}

json Mill() {
    json workers = json::array(), refs = json::array();
    for (int w = 0; w < 6; ++w) {
        const std::string name = "W" + std::to_string(w);
        refs.push_back("@Mill/Group/" + name + ":Lumberman");
        workers.push_back(
            {{"name", name},
             {"transform", {{"position", {2 * w, 0, 0}}}},
             {"components",
              json::array({{{"type", "Lumberman"}, {"FeederId", 1}},
                           {{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                           {{"type", "CapsuleCollider"}, {"radius", 0.4}, {"height", 1.8}}})}});
    }
    return {
        {"name", "Mill"},
        {"transform", {{"position", {0, 0, 12}}}},
        {"components", json::array({{{"type", "LumbermanFactory"},
                                     {"AutomaticProduction", false},
                                     {"ProductionType", "WOOD"},
                                     {"IsLumbermillFactory", true},
                                     {"attackInterval", 1.0},
                                     {"singleMills", {"@Mill/Group:SingleMill"}},
                                     {"productionStack", "@Mill/Output:PickableStack"}}})},
        {"children",
         json::array(
             {{{"name", "Output"}, {"components", Stack()}},
              {{"name", "Group"},
               {"components", json::array({{{"type", "SingleMill"}, {"workers", refs}}})},
               {"children", workers}},
              {{"name", "Feeder"},
               {"transform", {{"position", {5, 0, 0}}}},
               {"components",
                json::array({{{"type", "LumbermanFeeder"}, {"FeederId", 1}, {"lumbermanMask", -1}}})}}})}};
}

void EconomyFrame(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const int chain = static_cast<int>(state.range(1));
    const fs::path dir = e2e::FreshInstall("production", level);
    {
        e2e::GameSession session(dir);
        for (int i = 0; i < 60 * 30 && !LevelPlaying(level); ++i)
            session.Frame();
        if (!LevelPlaying(level)) {
            state.SkipWithError("the level did not start");
            return;
        }
        json children = json::array();
        for (int i = 0; i < chain; ++i)
            children.push_back(Works(i));
        for (int i = 0; i + 1 < chain; ++i)
            for (int k = 0; k < 2; ++k)
                children.push_back(Carrier(i, k));
        children.push_back(Mill());
        json economy = {
            {"name", "Economy"}, {"transform", {{"position", {0, kBelow, 0}}}}, {"children", children}};
        engine::GameObject* g =
            engine::Resources::BuildFromJson(economy, *engine::Engine::ActiveScene(), "production bench");
        engine::Engine::ActivateTree(*g);
        // Corn for the feeder, so that tired workers are fed while the frames are timed.
        if (auto totals = Orvane::ResourceMgr::Instance())
            totals->AddResource(Orvane::PickableType::CORN, 100000);
        session.Run(30.0);
        // The chain must have carried wood to its last factory, or there is nothing to time.
        engine::Transform* last = g->transform()->Find("Works" + std::to_string(chain - 1));
        auto* end = last ? last->gameObject()->GetComponent<Orvane::Factory>() : nullptr;
        if (!end || end->productionStack->PickableCount() + end->CurrentDeliveryAmount == 0) {
            state.SkipWithError("the chain did not carry anything to its end");
            return;
        }
        state.counters["carried"] = end->productionStack->PickableCount() + end->CurrentDeliveryAmount;
        for (auto _ : state)
            session.Frame();
        state.counters["x_real_time"] =
            benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
    }
    fs::remove_all(dir);
}
// Level 15 with a chain of six factories, ten carriers, a mill of six and a feeder.
BENCHMARK(EconomyFrame)->Args({15, 6})->Args({4, 6})->Unit(benchmark::kMicrosecond)->Iterations(20000);

} // namespace
