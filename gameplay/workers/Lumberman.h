// A stationary mill worker: he chops at his own tree beside a lumber mill and puts the wood
// straight onto the mill's output stack, one strike every attack interval of his mill while it has
// room. From level counter 3 on each swing costs one unit of energy; at zero he is exhausted until
// the player or a corn feeder feeds him. His tier (0 to 2) raises his yield. He keeps his energy
// in the save file under "lumberman_<index>".
#pragma once

#include <string>

#include "platform/anim/Animator.h"
#include "platform/engine/Types.h"

namespace Orvane {

class EnergyCanvas;
class ProductionSite;
class Tree;

class Lumberman : public engine::Behaviour {
public:
    // The record stored under SaveKey().
    struct SaveData {
        int energy = 0;
        bool exhausted = false;
        std::string ToJson() const;
    };

    // Takes the trigger "attack".
    engine::Ref<engine::Animator> animator;
    // Game time of the next possible strike; the mill staggers it.
    float nextHit = 0;
    engine::Ref<Tree> tree;
    // The mill, found on the worker's object or its nearest parent at creation.
    engine::Ref<ProductionSite> factory;
    engine::Ref<EnergyCanvas> energyCanvas;
    engine::Ref<engine::GameObject> hungryCanvas;
    // Game time of the last corn feeding, set by the corn feeder.
    float previousTomatoConsumeTime = 0;
    // The corn feeders with the same id serve this worker.
    int FeederId = 0;

    int Energy() const { return energy_; }
    int MaxEnergy() const { return maxEnergy_; }
    bool IsExhausted() const { return isExhausted_; }
    void SetExhausted(bool value) { isExhausted_ = value; }
    // Tier 0 to 2, set by the mill.
    int LumbermanLevel() const { return lumbermanLevel_; }
    void SetLumbermanLevel(int value) { lumbermanLevel_ = value; }
    // Save index, given by the level when it is built.
    int LumbermanIndex() const { return lumbermanIndex_; }
    void SetLumbermanIndex(int value) { lumbermanIndex_ = value; }
    // "lumberman_" followed by LumbermanIndex.
    std::string SaveKey() const { return "lumberman_" + std::to_string(lumbermanIndex_); }
    // Energy matters from level counter 3 on.
    bool MeetsExhaustRequirements() const { return currentLevel_ > 2; }
    // More than 2 s of game time since the last corn.
    bool CanConsumeTomato() const;

    // Adds energy (negative to spend), clamped to 0 … MaxEnergy; ends or starts the exhaustion
    // and updates the bar and the hungry sign.
    void AddEnergy(int amount);
    // The clip's strike: the wood of this strike onto the mill's stack.
    void OnMidAttack();
    void OnStartAttack() {}
    void OnEndAttack() {}

    void Save();
    // Restores the record, when there is one (taken as stored, not clamped).
    void Load();
    void ClearSave();

    static void Describe(engine::TypeBuilder<Lumberman>& t);

protected:
    void Awake() override;
    void Update() override;

private:
    int energy_ = 150;
    int maxEnergy_ = 150;
    bool isExhausted_ = false;
    int currentLevel_ = 0;
    int lumbermanLevel_ = 0;
    float nextSave_ = 0;
    int lumbermanIndex_ = 0;
    // A record that did not parse stays as it is until the energy changes.
    bool holdSave_ = false;
    SaveData saveData_;
};

// The wood of one strike: the "+n" label at the tree, its shake, and the items onto the stack of
// `site` at the tree. Shared by the mill workers and the extra workers.
void StrikeTree(Tree* tree, ProductionSite& site, int amount, const engine::Transform& fallback);

} // namespace Orvane
