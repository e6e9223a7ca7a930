/*
 * Runs a mill worker's strike timer, his energy and his save record. Update starts a swing through
 * the animator's trigger and spends the energy at that moment; the wood comes later, when the
 * clip's event calls OnMidAttack and StrikeTree hands it to the mill. AddEnergy moves the energy
 * and the exhausted flag together, and Save and Load carry both through the save file. The
 * worker's index must be set before any of the save calls, because the key is built from it.
 */
#include "gameplay/workers/Lumberman.h"

#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "framework/persistence/Storage.h"
#include "gameplay/core/RunState.h"
#include "gameplay/harvest/Tree.h"
#include "gameplay/items/ItemSpawner.h"
#include "gameplay/workers/EnergyCanvas.h"
#include "gameplay/workers/LoadChecks.h"
#include "gameplay/workers/ProductionSite.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/storage/SaveFile.h"
#include "platform/tween/DO.h"

namespace Orvane {

using engine::Time;
using PersistenceStorage::Storage;

namespace {
// Seconds of game time between periodic saves.
constexpr float kSaveInterval = 10.0f;
// The level counter whose workers start with more energy, and how much.
constexpr int kRichLevel = 3;
constexpr int kRichEnergy = 500;
// The hungry sign shows below this share of full energy.
constexpr float kHungryShare = 0.3f;
// Seconds a worker waits between two corns from a stack.
constexpr float kConsumeWait = 2.0f;
// From this level number on every strike yields (level number − 6).
constexpr int kFlatYieldLevel = 10;
constexpr int kFlatYieldOffset = 6;
// The tree's shake on a strike: its length (random, seconds) and strength (random, degrees).
constexpr float kShakeMin = 0.3f;
constexpr float kShakeMax = 0.5f;
constexpr float kShakeStrength = 10.0f;
} // namespace

// Without a tree, or without its shake transform, the label and the wood start from `fallback`:
// the strike still produces and just the shake is left out.
void StrikeTree(Tree* tree, ProductionSite& site, int amount, const engine::Transform& fallback) {
    engine::Transform* shake = tree ? tree->shakeTransform.Get() : nullptr;
    const engine::Vector3 at = shake ? shake->position() : fallback.position();
    Items::ShowPickupAnimation(PickableType::WOOD, at, amount);
    if (shake && !tree->IsScalingUp()) {
        // A strike can land while the last shake still runs. Ending that one and resetting the
        // rotation makes the new shake start from rest and not from a tilted pose.
        engine::Tweens::Kill(shake);
        shake->SetLocalRotation(engine::Quat::identity);
        const float duration = engine::Random::Range(kShakeMin, kShakeMax);
        // One draw per statement, z first: a call's arguments are worked out in the compiler's
        // own order, and the shake must be the same on every build.
        const float strengthZ = engine::Random::Range(-kShakeStrength, kShakeStrength);
        const float strengthX = engine::Random::Range(-kShakeStrength, kShakeStrength);
        const engine::Vector3 strength(strengthX, 0, strengthZ);
        engine::DO::ShakeRotation(shake, duration, strength, 10, 90, /*fadeOut=*/false);
    }
    site.ProduceAtPosition(at + engine::Vector3(0, 1, 0), amount);
}

// ordered_json keeps the fields in the order written here; the plain json type would sort them by
// name.
std::string Lumberman::SaveData::ToJson() const {
    nlohmann::ordered_json record;
    record["energy"] = energy;
    record["exhausted"] = exhausted;
    return record.dump();
}

void Lumberman::Awake() {
    currentLevel_ = Storage::LevelTotal.Value();
    factory = GetComponentInParent<ProductionSite>();
    if (!factory) LoadChecks::Fail(*this, "Lumberman", "factory", "no mill on the worker or above him");
    if (engine::GameObject* sign = hungryCanvas.Get()) sign->SetActive(false);
    // Energy and maximum rise together, so the share below is 500 / 500 = 1 and the bar starts
    // full.
    if (currentLevel_ == kRichLevel) energy_ = maxEnergy_ = kRichEnergy;
    if (EnergyCanvas* bar = energyCanvas.Get()) {
        bar->SetEnergy(static_cast<float>(energy_) / static_cast<float>(maxEnergy_));
        bar->gameObject()->SetActive(MeetsExhaustRequirements());
    }
}

void Lumberman::Update() {
    const float now = Time::time();
    // Whatever the game's state, also while it is not running.
    if (now > nextSave_) {
        nextSave_ = now + kSaveInterval;
        Save();
    }
    if (!(now > nextHit)) return;
    ProductionSite* mill = factory.Get();
    // Counted from now and not from the old nextHit, so one long frame gives one swing and no
    // burst of missed ones.
    nextHit = now + (mill ? mill->WorkerAttackInterval() : 0);
    // A skipped swing costs nothing; the timer runs on.
    if (isExhausted_ || !mill || !mill->HasProductionCapacity()) return;
    if (engine::Animator* a = animator.Get()) a->SetTrigger("attack");
    // Paid when the swing starts. With 1 unit left the trigger is already set when the energy
    // drops to 0, so the last unit still buys a swing.
    if (MeetsExhaustRequirements()) AddEnergy(-1);
}

void Lumberman::OnMidAttack() {
    ProductionSite* mill = factory.Get();
    // Room is checked again because the stack may have filled since the swing began. Exhaustion is
    // not checked, or the swing that used the last unit would bring no wood.
    if (!mill || !mill->HasProductionCapacity()) return;
    const int level = Run::CurrentLevelNumber();
    // Tier 2 at level number 9 yields 2 + 1 = 3; at level number 10 the yield is 10 − 6 = 4
    // whatever the tier.
    const int n = level >= kFlatYieldLevel ? level - kFlatYieldOffset : lumbermanLevel_ + 1;
    StrikeTree(tree.Get(), *mill, n, *transform());
}

bool Lumberman::CanConsumeTomato() const {
    return Time::time() > previousTomatoConsumeTime + kConsumeWait;
}

void Lumberman::AddEnergy(int amount) {
    const bool wasExhausted = isExhausted_;
    // Summed in 64 bits so that a huge amount cannot overflow before the clamp. With a maximum of
    // 150, 149 + 5 is stored as 150.
    const long long sum = static_cast<long long>(energy_) + amount;
    energy_ = static_cast<int>(sum < 0 ? 0 : sum > maxEnergy_ ? maxEnergy_ : sum);
    holdSave_ = false;
    // Afterwards the flag is true exactly when the energy is 0. A flag set through SetExhausted on
    // a worker who still has energy is therefore cleared by the next call.
    if (wasExhausted && energy_ > 0)
        isExhausted_ = false;
    else if (energy_ == 0)
        isExhausted_ = true;
    const float share = static_cast<float>(energy_) / static_cast<float>(maxEnergy_);
    // With a maximum of 150 the sign shows from 44 down (44 / 150 is about 0.293); at 45 the share
    // is 0.3 and it stays hidden.
    if (engine::GameObject* sign = hungryCanvas.Get())
        sign->SetActive(MeetsExhaustRequirements() && share < kHungryShare);
    if (EnergyCanvas* bar = energyCanvas.Get()) bar->SetEnergy(share);
}

void Lumberman::Save() {
    if (holdSave_) return;
    saveData_.energy = energy_;
    saveData_.exhausted = isExhausted_;
    storage::SaveFile::Instance().Save(SaveKey(), saveData_.ToJson());
}

void Lumberman::Load() {
    const std::optional<std::string> text = storage::SaveFile::Instance().Load(SaveKey());
    if (!text) return;
    // Bad text gives a discarded value instead of an exception. That is not an object, so it ends
    // in the warning below like a record with a missing field.
    const nlohmann::json record = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    std::optional<int> energy;
    std::optional<bool> exhausted;
    if (record.is_object()) {
        auto e = record.find("energy");
        // The range is checked before narrowing, since get<int> would silently wrap a number such
        // as 3000000000. Unsigned values are compared as unsigned, as a huge one could turn
        // negative when read as signed.
        if (e != record.end() && e->is_number_integer() &&
            (e->is_number_unsigned() ? e->get<unsigned long long>() <= std::numeric_limits<int>::max()
                                     : e->get<long long>() >= std::numeric_limits<int>::min() &&
                                           e->get<long long>() <= std::numeric_limits<int>::max()))
            energy = e->get<int>();
        auto x = record.find("exhausted");
        if (x != record.end() && x->is_boolean()) exhausted = x->get<bool>();
    }
    // One good field is not enough: energy and flag are taken together or not at all, so they
    // cannot contradict each other by coming from different sources.
    if (!energy || !exhausted) {
        // The worker keeps the energy he was built with and leaves the record alone until his
        // energy next changes.
        engine::Debug::LogWarning("The record " + SaveKey() + " of worker " + gameObject()->Path() +
                                  " does not parse; he keeps his full energy.");
        holdSave_ = true;
        return;
    }
    energy_ = *energy;
    isExhausted_ = *exhausted;
    if (EnergyCanvas* bar = energyCanvas.Get())
        bar->SetEnergy(static_cast<float>(energy_) / static_cast<float>(maxEnergy_));
}

// Removes the stored record and leaves the energy in memory alone.
void Lumberman::ClearSave() {
    storage::SaveFile::Instance().DeleteKey(SaveKey());
}

void Lumberman::Describe(engine::TypeBuilder<Lumberman>& t) {
    t.Field("animator", &Lumberman::animator)
        .Field("nextHit", &Lumberman::nextHit)
        .Field("tree", &Lumberman::tree)
        .Field("factory", &Lumberman::factory)
        .Field("energyCanvas", &Lumberman::energyCanvas)
        .Field("hungryCanvas", &Lumberman::hungryCanvas)
        .Field("Energy", &Lumberman::energy_)
        .Field("MaxEnergy", &Lumberman::maxEnergy_)
        .Field("IsExhausted", &Lumberman::isExhausted_)
        .Field("LumbermanLevel", &Lumberman::lumbermanLevel_)
        .Field("previousTomatoConsumeTime", &Lumberman::previousTomatoConsumeTime)
        .Field("FeederId", &Lumberman::FeederId)
        .Field("nextSave", &Lumberman::nextSave_)
        .Field("LumbermanIndex", &Lumberman::lumbermanIndex_);
    // Animator::Dispatch calls these by name, so the names must match the functions written in the
    // clip's events.
    t.Method("OnStartAttack", &Lumberman::OnStartAttack)
        .Method("OnMidAttack", &Lumberman::OnMidAttack)
        .Method("OnEndAttack", &Lumberman::OnEndAttack)
        .Method("AddEnergy", &Lumberman::AddEnergy)
        .Method("Save", &Lumberman::Save)
        .Method("Load", &Lumberman::Load)
        .Method("ClearSave", &Lumberman::ClearSave);
}

} // namespace Orvane
