/*
 * Turns delivered units into stacked output items on a timer and keeps both counts in the save
 * file. Awake scales the caps and the interval by the level total; Update then readies the
 * exchange, saves, and spends delivered units to spawn items through Produce and SpawnOutput.
 * Deliver and Pickup are the ends at which other code feeds and empties the factory. Stock lives
 * in the production stack, where room is measured by weight, while the record holds plain item
 * counts that Load turns back into items by producing them again.
 */
#include "gameplay/buildings/Factory.h"

#include <algorithm>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "framework/persistence/Storage.h"
#include "gameplay/buildings/FactoryCanvas.h"
#include "gameplay/core/RunState.h"
#include "gameplay/items/ItemSpawner.h"
#include "gameplay/items/Pickable.h"
#include "gameplay/items/PickableStack.h"
#include "gameplay/workers/LoadChecks.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/storage/SaveFile.h"

namespace Orvane {

using engine::Time;
using PersistenceStorage::Storage;

namespace {

// Seconds of game time after the creation hook before the pads may work.
constexpr float kExchangeReadyDelay = 0.5f;
// Seconds of game time between periodic saves.
constexpr float kSaveInterval = 5.0f;
// The shortest production interval, in seconds.
constexpr float kMinInterval = 0.3f;
// Production counts as stalled once a tick is this much later than the interval.
constexpr float kStallGrace = 0.5f;
// A lumber mill's output counter sits at these local heights, below and from a cap of 300.
constexpr float kLowCounterHeight = 4.2f;
constexpr float kHighCounterHeight = 5.2f;
constexpr int kHighCounterCap = 300;
// From level 8 on, a production counter of a factory whose cap reaches 80 moves back this far.
constexpr int kFarCounterCap = 80;
constexpr float kFarCounterShift = 2.0f;
// More output items than any stack holds: a saved count above it is not a real record.
constexpr int kMaxRestoredItems = 10000;

// Without a run state the game counts as not running, which also keeps Save from writing.
bool GameRunning() {
    const RunState* game = RunState::Current();
    return game && game->GameRunning;
}

// A saved count: a whole number from 0 to `max`, else absent.
std::optional<int> SavedCount(const nlohmann::json& record, const char* key, long long max) {
    auto it = record.find(key);
    if (it == record.end() || !it->is_number_integer()) return std::nullopt;
    // The JSON library stores a non-negative number as unsigned, so that branch compares unsigned;
    // a huge value read as signed could turn negative. Checking the range before the final
    // conversion to int matters because that conversion narrows without complaint.
    if (it->is_number_unsigned()) {
        if (it->get<unsigned long long>() > static_cast<unsigned long long>(max)) return std::nullopt;
    } else if (it->get<long long>() < 0 || it->get<long long>() > max) {
        return std::nullopt;
    }
    return it->get<int>();
}

} // namespace

std::string Factory::SaveData::ToJson() const {
    nlohmann::ordered_json record;
    record["deliveryAmount"] = deliveryAmount;
    record["productionAmount"] = productionAmount;
    return record.dump();
}

// Larger caps get heavier items, so fewer objects fill the stack. Each limit belongs to the band
// above it: a cap of 240 gives weight 4 by the lumber mill table and 8 by the other, and a cap of
// 320 gives 4 and 20.
int Factory::WeightForCap(int cap, bool lumbermillTable) {
    if (lumbermillTable) {
        if (cap < 240) return 2;
        if (cap < 440) return 4;
        if (cap < 880) return 8;
        return 20;
    }
    if (cap < 140) return 2;
    if (cap < 240) return 4;
    if (cap < 320) return 8;
    return 20;
}

int Factory::CalculateWeight() const {
    return WeightForCap(ProductionCap, IsLumbermillWeighting);
}

// Adjusts the configured values in place, so it must run once per instance; a second run would add
// the bonuses again. The weight choice and the display shift below read the scaled cap, so they
// have to follow the arithmetic.
void Factory::Awake() {
    LoadChecks::Require(*this, "Factory", "productionStack", productionStack);
    const int LT = Storage::LevelTotal.Value();
    // m restarts every eight levels while a keeps growing from level 8 on. Level 3 adds 60 to the
    // delivery cap and 30 to the production cap. Level 8 has m = 0 and a = 0, so both caps are
    // back at their configured values and only the interval is shorter, by 0.3 s.
    const int m = LT % 8;
    const int a = LT - 8;
    DeliveryCap += 20 * m;
    ProductionCap += 10 * m;
    if (LT >= 8) {
        // The interval formulas meet at the switch: level 11 (a = 3) takes off 0.3 × 4 = 1.2 s and
        // level 12 (a = 4) takes off 0.3 × 4 = 1.2 s as well. The delivery cap jumps instead, from
        // 60 + 60 = 120 extra to 80 + 120 = 200 extra.
        if (a > 3) {
            DeliveryCap += 30 * a;
            ProductionInterval -= 0.3f * static_cast<float>(a);
        } else {
            DeliveryCap += 20 * a;
            ProductionInterval -= 0.3f * static_cast<float>(LT - 7);
        }
        ProductionCap += 10 * a;
        // The reduction grows with the level without limit, so the floor keeps the interval from
        // reaching zero or going negative.
        ProductionInterval = std::max(ProductionInterval, kMinInterval);
    } else if (m >= 4) {
        // Levels 4 to 7: m minus 0.6 seconds off the interval (3.4 s at level 4).
        DeliveryCap += 20 * (m - 1);
        // At level 5 the production cap gains 50 + 40 = 90 in all, and the delivery cap 100 + 80 =
        // 180.
        ProductionCap += 10 * (m - 1);
        ProductionInterval -= static_cast<float>(m) - 0.6f;
        ProductionInterval = std::max(ProductionInterval, kMinInterval);
    }
    if (ScaleProductionAmountPerTick && LT >= ScaleProductionAmountPerTickLevel)
        ProductionAmountPerTick *= ScaleProductionAmountPerTickMultiplier;
    RefreshCanvas();
    exchangeReadyIn_ = Time::time() + kExchangeReadyDelay;
    if (LT >= 8 && ProductionCap >= kFarCounterCap)
        for (FactoryCanvas* c : {factoryCanvas.Get(), factoryCanvas2.Get()})
            if (c && c->type == FactoryCanvasType::PRODUCTION) {
                engine::Transform* t = c->transform();
                t->SetLocalPosition(t->localPosition() - engine::Vector3(0, 0, kFarCounterShift));
            }
}

// Readiness and saving come before the AutomaticProduction check, so a factory that produces only
// on request still gets both. Production is reported as paused once the last tick lies further
// back than the interval plus the grace: with an interval of 3 s, after more than 3.5 s.
void Factory::Update() {
    const float now = Time::time();
    if (!exchangeReady_ && now > exchangeReadyIn_) exchangeReady_ = true;
    if (now > nextSave_) {
        nextSave_ = now + kSaveInterval;
        Save();
    }
    if (!AutomaticProduction) return;

    PickableStack* stack = productionStack.Get();
    const int held = stack ? stack->WeightedPickableCount() : 0;
    // The outer test asks for any room at all, the inner one for room and input for a whole tick.
    // With a cap of 10, 9 held and 2 per tick, the outer test passes and the inner fails: nothing
    // is consumed, but the timer has moved on, so the next attempt waits a full interval.
    if (ProductionEnabled && (!DeliveryEnabled || CurrentDeliveryAmount >= 1) && held < ProductionCap &&
        now > nextProductionTime_) {
        nextProductionTime_ = now + ProductionInterval;
        if (HasProductionCapacity() && CurrentDeliveryAmount >= DeliveryConsumeAmountOnProduction) {
            // Input is paid once per tick, however many items that tick makes.
            CurrentDeliveryAmount -= DeliveryConsumeAmountOnProduction;
            MarkChanged();
            for (int i = 0; i < ProductionAmountPerTick; ++i)
                Produce();
            RefreshCanvas();
            SetProductionRunning(true);
            lastProductionTime_ = now;
        }
    }
    // A full stack leaves nextProductionTime alone: the first tick after room opens comes at once.
    if (productionRunning_ && now - lastProductionTime_ > ProductionInterval + kStallGrace)
        SetProductionRunning(false);
}

// Listeners hear only real changes; the repeated calls from each successful tick end at the first
// line.
void Factory::SetProductionRunning(bool running) {
    if (productionRunning_ == running) return;
    productionRunning_ = running;
    if (running)
        OnProductionResumed.Invoke();
    else
        OnProductionPaused.Invoke();
}

// Common path of both produce methods: makes one item, gives it its weight and hands it to the
// stack. The pickup trigger is switched off first, so the item leaves through Pickup and not by
// someone touching it. If no item could be spawned, nothing is counted.
void Factory::SpawnOutput(engine::Vector3 at) {
    Pickable* item = Items::SpawnPickable(ProductionType, at, false);
    if (!item) return;
    if (engine::Collider* trigger = item->pickupTrigger.Get()) trigger->SetEnabled(false);
    const bool weighted =
        WeightedProductionEnabled && ProductionCap >= WeightedProductionRequiredProductionCap;
    // Weighting needs both the switch and a cap at or above the required one; otherwise an item
    // weighs 1. The total of units made grows by weight, so an item of weight 4 adds 4.
    item->SetWeight(weighted ? CalculateWeight() : 1);
    unitsMade_ += item->Weight();
    if (PickableStack* stack = productionStack.Get())
        stack->AddPickable(item, /*animateMove=*/true, /*animateScale=*/false, /*despawn=*/false,
                           /*sound=*/false, 0, 1);
}

// Makes one item regardless of room or input; those checks belong to Update. Without a spawn point
// the factory's own position serves.
void Factory::Produce() {
    const engine::Transform* at = ProductionSpawnTransform.Get();
    SpawnOutput(at ? at->position() : transform()->position());
    MarkChanged();
    RefreshCanvas();
    OnProduce();
}

// Places the batch at a given point, also without checking for room. OnProduce runs once for the
// whole batch, whereas repeated calls to Produce run it per item.
void Factory::ProduceAtPosition(engine::Vector3 pos, int amount) {
    for (int i = 0; i < amount; ++i)
        SpawnOutput(pos);
    MarkChanged();
    OnProduce();
    RefreshCanvas();
}

// Room for a complete tick, with the stock counted by weight: at a cap of 40 and 4 per tick, 36
// held is still enough room and 37 is not. A missing stack counts as empty.
bool Factory::HasProductionCapacity() const {
    const PickableStack* stack = productionStack.Get();
    const int held = stack ? stack->WeightedPickableCount() : 0;
    return ProductionCap >= held + ProductionAmountPerTick;
}

// For a lumber mill this also sets the whole local position of the production counters, with x and
// z at 0. A cap of 299 puts them at 4.2, a cap of 300 at 5.2.
void Factory::SetProductionCap(int cap) {
    ProductionCap = cap;
    RefreshCanvas();
    if (!IsLumbermillFactory) return;
    const float height = cap < kHighCounterCap ? kLowCounterHeight : kHighCounterHeight;
    for (FactoryCanvas* c : {factoryCanvas.Get(), factoryCanvas2.Get()})
        if (c && c->type == FactoryCanvasType::PRODUCTION)
            c->transform()->SetLocalPosition(engine::Vector3(0, height, 0));
}

// The amount counts items, not weight. The result may be shorter than asked, or empty, when the
// stack runs out or is missing, so callers must go by what they get back.
std::vector<Pickable*> Factory::Pickup(int amount, bool isPlayer) {
    std::vector<Pickable*> taken;
    PickableStack* stack = productionStack.Get();
    for (int i = 0; stack && i < amount; ++i) {
        Pickable* item = stack->RemovePickable(ProductionType);
        if (!item) break;
        item->PickUp(isPlayer);
        taken.push_back(item);
    }
    if (!taken.empty()) MarkChanged();
    RefreshCanvas();
    return taken;
}

void Factory::RefreshCanvas() {
    if (FactoryCanvas* c = factoryCanvas.Get()) c->Refresh();
    if (FactoryCanvas* c = factoryCanvas2.Get()) c->Refresh();
}

// DeliveryCap is not applied here; a caller that has to respect it must check before delivering.
void Factory::Deliver(int amount) {
    CurrentDeliveryAmount += amount;
    MarkChanged();
    RefreshCanvas();
}

// Stores the number of items, not their weight: 12 items of weight 4 are saved as 12. Load makes
// that many items and lets SpawnOutput weigh them anew.
void Factory::Save() {
    if (!GameRunning() || holdSave_) return;
    const PickableStack* stack = productionStack.Get();
    saveData_.deliveryAmount = CurrentDeliveryAmount;
    saveData_.productionAmount = stack ? stack->PickableCount() : 0;
    storage::SaveFile::Instance().Save(SaveKey(), saveData_.ToJson());
}

// No record at all means a new factory and returns quietly. With exceptions off, broken text
// parses to a value that is not an object, so it ends in the same warning as a missing or
// out-of-range count. Both counts must be valid before either is used.
void Factory::Load() {
    const std::optional<std::string> text = storage::SaveFile::Instance().Load(SaveKey());
    if (!text) return;
    const nlohmann::json record = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    std::optional<int> delivery, production;
    if (record.is_object()) {
        delivery = SavedCount(record, "deliveryAmount", std::numeric_limits<int>::max());
        production = SavedCount(record, "productionAmount", kMaxRestoredItems);
    }
    if (!delivery || !production) {
        // The factory starts empty and leaves the record alone until play gives it real counts.
        engine::Debug::LogWarning("The record " + SaveKey() + " of factory " + gameObject()->Path() +
                                  " does not parse; the factory starts empty.");
        holdSave_ = true;
        return;
    }
    // The weights come from the current ProductionCap, so Awake must have scaled it by now. Each
    // restored item also runs OnProduce.
    for (int i = 0; i < *production; ++i)
        Produce();
    CurrentDeliveryAmount = *delivery;
    RefreshCanvas();
}

void Factory::ClearSave() {
    storage::SaveFile::Instance().DeleteKey(SaveKey());
}

// The strings are the names the outside sees and differ from some members: "nextProductionTime"
// stands for nextProductionTime_, "ExchangeReady" for exchangeReady_. A member can be renamed
// freely as long as its string stays.
void Factory::Describe(engine::TypeBuilder<Factory>& t) {
    t.Field("DeliveryEnabled", &Factory::DeliveryEnabled)
        .Field("DeliveryType", &Factory::DeliveryType)
        .Field("DeliveryCap", &Factory::DeliveryCap)
        .Field("CurrentDeliveryAmount", &Factory::CurrentDeliveryAmount)
        .Field("DeliveryTargetTransform", &Factory::DeliveryTargetTransform)
        .Field("DeliveryConsumeAmountOnProduction", &Factory::DeliveryConsumeAmountOnProduction)
        .Field("ProductionEnabled", &Factory::ProductionEnabled)
        .Field("AutomaticProduction", &Factory::AutomaticProduction)
        .Field("ProductionType", &Factory::ProductionType)
        .Field("ProductionAmountPerTick", &Factory::ProductionAmountPerTick)
        .Field("ProductionInterval", &Factory::ProductionInterval)
        .Field("ProductionCap", &Factory::ProductionCap)
        .Field("ProductionSpawnTransform", &Factory::ProductionSpawnTransform)
        .Field("nextProductionTime", &Factory::nextProductionTime_)
        .Field("productionStack", &Factory::productionStack)
        .Field("factoryCanvas", &Factory::factoryCanvas)
        .Field("factoryCanvas2", &Factory::factoryCanvas2)
        .Field("OnProductionResumed", &Factory::OnProductionResumed)
        .Field("OnProductionPaused", &Factory::OnProductionPaused)
        .Field("ProductionRunning", &Factory::productionRunning_)
        .Field("lastProductionTime", &Factory::lastProductionTime_)
        .Field("ExchangeReady", &Factory::exchangeReady_)
        .Field("ExchangeReadyIn", &Factory::exchangeReadyIn_)
        .Field("IsLumbermillFactory", &Factory::IsLumbermillFactory)
        .Field("ScaleProductionAmountPerTick", &Factory::ScaleProductionAmountPerTick)
        .Field("ScaleProductionAmountPerTickMultiplier", &Factory::ScaleProductionAmountPerTickMultiplier)
        .Field("ScaleProductionAmountPerTickLevel", &Factory::ScaleProductionAmountPerTickLevel)
        .Field("WeightedProductionEnabled", &Factory::WeightedProductionEnabled)
        .Field("WeightedProductionRequiredProductionCap", &Factory::WeightedProductionRequiredProductionCap)
        .Field("IsLumbermillWeighting", &Factory::IsLumbermillWeighting)
        .Field("nextSave", &Factory::nextSave_)
        .Field("FactoryIndex", &Factory::factoryIndex_);
    t.Method("Produce", &Factory::Produce)
        .Method("RefreshCanvas", &Factory::RefreshCanvas)
        .Method("SetProductionCap", &Factory::SetProductionCap)
        .Method("Deliver", &Factory::Deliver)
        .Method("Save", &Factory::Save)
        .Method("Load", &Factory::Load)
        .Method("ClearSave", &Factory::ClearSave);
}

} // namespace Orvane
