/*
 * Runs the truck's energy cycle and the looks that follow it. Awake picks the starting energy from
 * the saved level counter and hooks the truck's own pause and resume events. OnProduce then spends
 * through AddEnergy and raises the pause event at zero; a later gain in AddEnergy raises the
 * resume event. The two event handlers switch blade, shaker and stones together.
 */
#include "gameplay/buildings/FactoryMiner.h"

#include "framework/persistence/Storage.h"
#include "gameplay/camera/CameraFollow.h"
#include "gameplay/workers/EnergyCanvas.h"
#include "platform/engine/Time.h"
#include "platform/tween/DO.h"

namespace Orvane {

using PersistenceStorage::Storage;

namespace {
// The level counter whose trucks start with more energy, and how much.
constexpr int kRichLevel = 11;
constexpr int kRichEnergy = 900;
// The hungry sign shows below this share of full energy.
constexpr float kHungryShare = 0.3f;
constexpr float kConsumeWait = 2.0f;
// Seconds of real time after creation before a truck produces.
constexpr float kStartDelay = 1.0f;
// The idle shake: rise (units) and one-way time (seconds), both random.
constexpr float kShakeRiseMin = 0.01f;
constexpr float kShakeRiseMax = 0.03f;
constexpr float kShakeTimeMin = 0.07f;
constexpr float kShakeTimeMax = 0.2f;
} // namespace

void Factory_Miner::Awake() {
    Factory::Awake();
    currentLevel_ = Storage::LevelTotal.Value();
    // The listeners and the delayed call hold a Ref and look it up when they run, so a truck that
    // is gone by then is skipped.
    engine::Ref<Factory_Miner> self(this);
    OnProductionResumed.AddListener([self] {
        if (Factory_Miner* m = self.Get()) m->OnProductionResumedEv();
    });
    OnProductionPaused.AddListener([self] {
        if (Factory_Miner* m = self.Get()) m->OnProductionPausedEv();
    });
    if (engine::GameObject* sign = hungryCanvas.Get()) sign->SetActive(false);
    // An exact match: counter 12 keeps the energy the truck already has. This must come before the
    // bar is filled below, which divides by maxEnergy_.
    if (currentLevel_ == kRichLevel) energy_ = maxEnergy_ = kRichEnergy;
    if (EnergyCanvas* bar = energyCanvas.Get()) {
        bar->SetEnergy(static_cast<float>(energy_) / static_cast<float>(maxEnergy_));
        bar->gameObject()->SetActive(MeetsExhaustRequirements());
    }
    // Production starts one second of real time after the truck is built.
    if (AutomaticProduction) {
        // Only a truck that had the flag on gets it back later; one set up without automatic
        // production stays that way.
        AutomaticProduction = false;
        engine::DO::DelayedCall(
            kStartDelay,
            [self] {
                if (Factory_Miner* m = self.Get()) m->AutomaticProduction = true;
            },
            /*ignoreTimeScale=*/true);
    }
}

void Factory_Miner::OnProduce() {
    if (!MeetsExhaustRequirements()) return;
    AddEnergy(-1);
    // AddEnergy has already clamped at zero and set isExhausted_, which is how the next gain knows
    // it must resume production.
    if (energy_ <= 0) {
        OnProductionPaused.Invoke();
        ProductionEnabled = false;
    }
}

bool Factory_Miner::CanConsumeOil() const {
    // Strictly later: oil at 10.0 s allows the next just after 12.0 s.
    return engine::Time::time() > previousOilConsumeTime + kConsumeWait;
}

void Factory_Miner::AddEnergy(int amount) {
    const bool wasExhausted = isExhausted_;
    // The sum is taken in a wider type so that a huge amount cannot overflow before the clamp: 430
    // + 65 gives 495 and is stored as 450.
    const long long sum = static_cast<long long>(energy_) + amount;
    energy_ = static_cast<int>(sum < 0 ? 0 : sum > maxEnergy_ ? maxEnergy_ : sum);
    // wasExhausted was read before the change, so only the step from exhausted to some energy
    // resumes; further gains raise no event.
    if (wasExhausted && energy_ > 0) {
        isExhausted_ = false;
        OnProductionResumed.Invoke();
        ProductionEnabled = true;
    }
    if (energy_ == 0) isExhausted_ = true;
    // With 450 as full, 135 is exactly 0.3 and shows no sign, while 134 does. maxEnergy_ must stay
    // above zero for this division.
    const float share = static_cast<float>(energy_) / static_cast<float>(maxEnergy_);
    if (engine::GameObject* sign = hungryCanvas.Get())
        sign->SetActive(share < kHungryShare && MeetsExhaustRequirements());
    if (EnergyCanvas* bar = energyCanvas.Get()) bar->SetEnergy(share);
}

void Factory_Miner::OnProductionResumedEv() {
    if (TruckBladeRotator* blade = truckBladeRotator.Get()) blade->SetEnabled(true);
    if (MinerTruckShaker* shaker = truckShaker.Get()) shaker->Play();
    if (engine::ParticleSystem* ps = stonesPS.Get()) ps->Play();
}

void Factory_Miner::OnProductionPausedEv() {
    if (TruckBladeRotator* blade = truckBladeRotator.Get()) blade->SetEnabled(false);
    if (MinerTruckShaker* shaker = truckShaker.Get()) shaker->Pause();
    if (engine::ParticleSystem* ps = stonesPS.Get()) ps->Stop();
}

void Factory_Miner::Describe(engine::TypeBuilder<Factory_Miner>& t) {
    t.Field("energyCanvas", &Factory_Miner::energyCanvas)
        .Field("hungryCanvas", &Factory_Miner::hungryCanvas)
        .Field("Energy", &Factory_Miner::energy_)
        .Field("MaxEnergy", &Factory_Miner::maxEnergy_)
        .Field("IsExhausted", &Factory_Miner::isExhausted_)
        .Field("previousOilConsumeTime", &Factory_Miner::previousOilConsumeTime)
        .Field("truckBladeRotator", &Factory_Miner::truckBladeRotator)
        .Field("truckShaker", &Factory_Miner::truckShaker)
        .Field("stonesPS", &Factory_Miner::stonesPS)
        .Field("FeederId", &Factory_Miner::FeederId)
        .Field("CurrentLevel", &Factory_Miner::currentLevel_);
    t.Method("AddEnergy", &Factory_Miner::AddEnergy);
}

void MinerTruckShaker::Awake() {
    const float rise = engine::Random::Range(kShakeRiseMin, kShakeRiseMax);
    const float oneWay = engine::Random::Range(kShakeTimeMin, kShakeTimeMax);
    engine::Transform* t = transform();
    // The rise is added to the local height at creation, and each loop runs the other way: 0.02 up
    // in 0.1 s makes a full shake of 0.2 s.
    tweener_ = engine::DO::LocalMoveY(t, t->localPosition().y + rise, oneWay)
                   .SetEase(engine::Ease::Linear)
                   .SetLoops(-1, engine::LoopType::Yoyo);
}

void MinerTruckShaker::Pause() {
    tweener_.Pause();
}

void MinerTruckShaker::Play() {
    tweener_.Play();
}

void MinerTruckShaker::Describe(engine::TypeBuilder<MinerTruckShaker>& t) {
    t.Method("Pause", &MinerTruckShaker::Pause).Method("Play", &MinerTruckShaker::Play);
}

} // namespace Orvane
