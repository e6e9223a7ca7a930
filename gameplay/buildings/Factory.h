// A factory: the player (or a carrier) drops its input on the deliver pad, which raises the input
// counter; on a timer the factory consumes input and puts output items onto its production stack,
// where the player (or a carrier) takes them on the pickup pad. Capacities and speed grow with the
// level counter. A factory keeps its input counter and output count in the save file under
// "factory_<index>" and gets them back at a launch.
#pragma once

#include <string>
#include <vector>

#include "framework/constants/PickableType.h"
#include "gameplay/workers/ProductionSite.h"
#include "platform/engine/SceneEvent.h"
#include "platform/engine/Types.h"

namespace Orvane {

class FactoryCanvas;
class Pickable;
class PickableStack;

class Factory : public ProductionSite {
public:
    // The record stored under SaveKey().
    struct SaveData {
        int deliveryAmount = 0;
        // Items on the production stack (items, not weighted units).
        int productionAmount = 0;
        // The record as JSON text, its fields in this order.
        std::string ToJson() const;
    };

    // The factory needs input: production waits while the input counter is below 1.
    bool DeliveryEnabled = false;
    PickableType DeliveryType = PickableType::NONE;
    // Input capacity (scaled at creation).
    int DeliveryCap = 0;
    // Input units held.
    int CurrentDeliveryAmount = 0;
    // The point delivered items fly to.
    engine::Ref<engine::Transform> DeliveryTargetTransform;
    // Input units consumed by one production tick.
    int DeliveryConsumeAmountOnProduction = 0;
    // Production allowed (the miner truck switches it).
    bool ProductionEnabled = false;
    // The factory produces on its own timer.
    bool AutomaticProduction = true;
    PickableType ProductionType = PickableType::NONE;
    // Items spawned by one tick (scaled at creation).
    int ProductionAmountPerTick = 0;
    // Seconds of game time between ticks (scaled at creation, never below 0.3).
    float ProductionInterval = 0;
    // Output capacity in weighted units on the production stack (scaled at creation).
    int ProductionCap = 0;
    // Where produced items appear.
    engine::Ref<engine::Transform> ProductionSpawnTransform;
    engine::Ref<PickableStack> productionStack;
    // The floating counters; either may be empty.
    engine::Ref<FactoryCanvas> factoryCanvas;
    engine::Ref<FactoryCanvas> factoryCanvas2;
    // Raised when production starts again and when it stalls.
    engine::SceneEvent OnProductionResumed;
    engine::SceneEvent OnProductionPaused;
    // The output counter sits at a height set by SetProductionCap.
    bool IsLumbermillFactory = false;
    // Multiply ProductionAmountPerTick from a level on.
    bool ScaleProductionAmountPerTick = false;
    int ScaleProductionAmountPerTickMultiplier = 1;
    int ScaleProductionAmountPerTickLevel = 0;
    // Produced items may weigh more than 1 once ProductionCap reaches the required cap.
    bool WeightedProductionEnabled = false;
    int WeightedProductionRequiredProductionCap = 0;
    // Selects the lumber mill's weight table.
    bool IsLumbermillWeighting = false;

    // Production ticks are happening.
    bool ProductionRunning() const { return productionRunning_; }
    // The pads may work: 0.5 s of game time after the creation hook.
    bool ExchangeReady() const { return exchangeReady_; }
    // Save index, given by the level when it is built.
    int FactoryIndex() const { return factoryIndex_; }
    void SetFactoryIndex(int value) { factoryIndex_ = value; }
    // "factory_" followed by FactoryIndex.
    std::string SaveKey() const { return "factory_" + std::to_string(factoryIndex_); }
    // Game time of the next tick.
    float NextProductionTime() const { return nextProductionTime_; }
    // Units (item weights) this factory has put on its stack since it was built, restored output
    // included; for the play statistics.
    long long UnitsMade() const { return unitsMade_; }

    // The weight of a produced item at a production cap, from the standard or the lumber mill's
    // table (without the enabling test).
    static int WeightForCap(int cap, bool lumbermillTable);
    // The weight table for the current cap.
    int CalculateWeight() const;

    // Spawns one output item onto the production stack (no capacity test).
    void Produce();
    // Spawns `amount` output items at `pos` onto the production stack, then OnProduce once and
    // the counters refresh.
    void ProduceAtPosition(engine::Vector3 pos, int amount) override;
    // ProductionCap is at least the stack's weighted count plus one tick's amount.
    bool HasProductionCapacity() const override;
    void WriteProductionCap(int cap) override { ProductionCap = cap; }
    // Sets ProductionCap and refreshes the counters; a lumber mill also lifts its output counter.
    void SetProductionCap(int cap);
    // Takes up to `amount` output items off the stack (fewer when it runs out); the player's
    // totals rise by each item's weight when isPlayer.
    std::vector<Pickable*> Pickup(int amount, bool isPlayer);
    // Refreshes both counters when set.
    void RefreshCanvas();
    bool HasDeliveryCapacity() const { return CurrentDeliveryAmount < DeliveryCap; }
    int GetDeliveryCapacity() const { return DeliveryCap - CurrentDeliveryAmount; }
    // Adds to the input counter and refreshes.
    void Deliver(int amount);

    // Writes the record while the game runs.
    void Save();
    // Restores the record, when there is one: the saved output comes back as items.
    void Load();
    // Deletes the record.
    void ClearSave();

    static void Describe(engine::TypeBuilder<Factory>& t);

protected:
    // Level scaling, counters, arming.
    void Awake() override;
    // Arming, periodic save, the production tick and its stall check.
    void Update() override;
    // Called after Produce and after ProduceAtPosition; the miner truck spends energy here.
    virtual void OnProduce() {}
    // Sets ProductionRunning and raises the matching list when it changes.
    void SetProductionRunning(bool running);

private:
    // Spawns one output item at a point onto the stack, with its weight.
    void SpawnOutput(engine::Vector3 at);
    // The counters may carry a value worth writing (see Load).
    void MarkChanged() { holdSave_ = false; }

    float nextProductionTime_ = 0;
    bool productionRunning_ = false;
    float lastProductionTime_ = 0;
    bool exchangeReady_ = false;
    float exchangeReadyIn_ = 0;
    float nextSave_ = 0;
    int factoryIndex_ = 0;
    long long unitsMade_ = 0;
    // A record that did not parse stays as it is until play changes the counters.
    bool holdSave_ = false;
    SaveData saveData_;

    friend class FactoryExchangeTrigger;
};

// A factory revealed by a build site; it adds nothing to the factory.
class UnlockableFactory : public Factory {};

} // namespace Orvane
