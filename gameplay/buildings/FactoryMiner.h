// The miner truck of the mine levels: a factory that, from level counter 11 on, spends one unit of
// energy per produced item, stops when its energy is gone and starts again when the player or a
// feeder pours oil on it. Its blade spins, it shakes and stones fly while it produces.
#pragma once

#include "gameplay/buildings/Factory.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/tween/Tween.h"

namespace Orvane {

class EnergyCanvas;
class MinerTruckShaker;
class TruckBladeRotator;

class Factory_Miner : public Factory {
public:
    engine::Ref<EnergyCanvas> energyCanvas;
    engine::Ref<engine::GameObject> hungryCanvas;
    // Game time of the last oil feeding, set by the oil feeder.
    float previousOilConsumeTime = 0;
    engine::Ref<TruckBladeRotator> truckBladeRotator;
    engine::Ref<MinerTruckShaker> truckShaker;
    engine::Ref<engine::ParticleSystem> stonesPS;
    // The oil feeders with the same id serve this truck.
    int FeederId = 0;

    int Energy() const { return energy_; }
    int MaxEnergy() const { return maxEnergy_; }
    bool IsExhausted() const { return isExhausted_; }
    void SetExhausted(bool value) { isExhausted_ = value; }
    // The level counter at creation.
    int CurrentLevel() const { return currentLevel_; }
    // Energy matters from level counter 11 on.
    bool MeetsExhaustRequirements() const { return currentLevel_ > 10; }
    // More than 2 s of game time since the last oil.
    bool CanConsumeOil() const;

    // Adds energy (negative to spend), clamped to 0 … MaxEnergy; the first positive amount on an
    // exhausted truck starts it again.
    void AddEnergy(int amount);

    static void Describe(engine::TypeBuilder<Factory_Miner>& t);

protected:
    void Awake() override;
    void OnProduce() override;

private:
    void OnProductionResumedEv();
    void OnProductionPausedEv();

    int energy_ = 450;
    int maxEnergy_ = 450;
    bool isExhausted_ = false;
    int currentLevel_ = 0;
};

// The miner truck's idle shake: an endless up-and-down of its local position.
class MinerTruckShaker : public engine::Behaviour {
public:
    void Pause();
    void Play();
    static void Describe(engine::TypeBuilder<MinerTruckShaker>& t);

protected:
    void Awake() override;

private:
    engine::Tween tweener_;
};

} // namespace Orvane
