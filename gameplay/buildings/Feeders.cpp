/*
 * Moves units of a resource from a source into the energy of targets near a zone. The shared
 * RunCheck does the timing, the search, the choice of who is hungry and the payment; each kind
 * supplies its numbers through KindOf, turns a collider into a Target with FindTarget and applies
 * the meal with Feed. Update calls RunCheck every frame, but nextCheckIn lets it through only at
 * the kind's interval.
 */
#include "gameplay/buildings/Feeders.h"

#include "gameplay/buildings/FactoryMiner.h"
#include "gameplay/core/Requests.h"
#include "gameplay/core/RunState.h"
#include "gameplay/items/ItemSpawner.h"
#include "gameplay/items/Pickable.h"
#include "gameplay/items/PickableStack.h"
#include "gameplay/items/ResourceMgr.h"
#include "gameplay/player/PlayerController.h"
#include "gameplay/workers/EnergyCanvas.h"
#include "gameplay/workers/LoadChecks.h"
#include "gameplay/workers/Lumberman.h"
#include "platform/engine/Time.h"
#include "platform/physics/Physics.h"
#include "platform/storage/SaveFile.h"

namespace Orvane {

using engine::Time;

namespace {
// A target is fed while below this share of its full energy.
constexpr float kHungryBelow = 0.8f;
// A stack zone feeds one target at most once in this many seconds.
constexpr float kStackWait = 2.0f;
// Fed items fly at this scale.
constexpr float kFedScale = 0.6f;
// The oil splash plays at most once in this many seconds across every oil zone.
constexpr float kOilSoundGap = 0.3f;

// The zone fields both kinds author, as fields of the kind itself.
template <typename C>
void DescribeZone(engine::TypeBuilder<C>& t) {
    // The members belong to FeederBase, so a plain &C::nextCheckIn has the type of a FeederBase
    // member; the casts turn each into a member of C, the type this builder describes.
    t.Field("nextCheckIn", static_cast<float C::*>(&C::nextCheckIn))
        .Field("IsPlayer", static_cast<bool C::*>(&C::IsPlayer))
        .Field("nonPlayerStack", static_cast<engine::Ref<PickableStack> C::*>(&C::nonPlayerStack))
        .Field("FeederId", static_cast<int C::*>(&C::FeederId));
}

engine::Vector3 BarPosition(const engine::Ref<EnergyCanvas>& bar, const engine::Behaviour& owner) {
    const EnergyCanvas* c = bar.Get();
    // A target without a bar gets the item at its own position instead.
    return c ? c->transform()->position() : owner.transform()->position();
}
} // namespace

void FeederBase::Awake() {
    // A player zone draws on the resource total, so only a stack zone needs its stack set.
    if (!IsPlayer) LoadChecks::Require(*this, KindOf().name, "nonPlayerStack", nonPlayerStack);
}

void FeederBase::RunCheck(int layerMask) {
    const float now = Time::time();
    if (!Run::GameRunning() || !(now > nextCheckIn)) return;
    const Kind& kind = KindOf();
    // Set before the source is looked at, so an empty source also waits a full interval. While the
    // game is not running the time is left alone, and the first frame after that can check at
    // once.
    nextCheckIn = now + kind.checkInterval;
    const auto type = static_cast<PickableType>(kind.resource);
    ResourceMgr* totals = ResourceMgr::Instance().Get();
    PickableStack* stack = nonPlayerStack.Get();
    // Asked before the search and again for each hungry target, because one check can feed several
    // and use up the last unit on the way. A true answer also means that totals, or stack in a
    // stack zone, is not null, which the code below relies on.
    auto sourceHolds = [&] {
        return IsPlayer ? totals && totals->HasResource(type, 1) : stack && stack->HasPickable();
    };
    if (!sourceHolds()) return;

    PlayerController* player = PlayerController::Instance().Get();
    const int found = engine::Physics::OverlapSphereNonAlloc(
        transform()->position(), IsPlayer ? kind.playerRadius : kind.stackRadius, results, layerMask);
    for (int i = 0; i < found; ++i) {
        engine::Collider* c = results[static_cast<size_t>(i)];
        Target target;
        // FindTarget reads the energy and last meal afresh for each collider, so a target hit
        // through two colliders is judged the second time with its first meal counted.
        if (!c || !FindTarget(*c, target)) continue;
        // Only stack zones wait per target; a player zone is paced by its check interval alone.
        if (!IsPlayer && !(now > target.lastMeal + kStackWait)) continue;
        // A truck with 359 of 450 is below 0.8 and goes to 424 with one oil; at 360 it is left
        // alone.
        const float share = static_cast<float>(target.energy) / static_cast<float>(target.maxEnergy);
        if (!(share < kHungryBelow) || !sourceHolds()) continue;

        // The meal flies from the source to the target's bar and goes back to the pool there.
        const engine::Transform* fromPoint =
            IsPlayer ? (player ? player->pickupTarget.Get() : nullptr) : stack->transform();
        const engine::Vector3 from = fromPoint ? fromPoint->position() : transform()->position();
        if (Pickable* item = Items::SpawnPickable(type, from, true)) {
            // With its trigger off, the flying item cannot be picked up through it on the way.
            if (engine::Collider* trigger = item->pickupTrigger.Get()) trigger->SetEnabled(false);
            item->transform()->SetLocalScale(engine::Vector3(kFedScale));
            item->MoveToAndDespawn(target.barPosition);
        }
        // The unit leaves the source in the same write as the target's energy rises, so a kill
        // never finds the meal both eaten and still carried.
        storage::SaveFile::Group meal;
        // The meal counts even when no item could be spawned; the flight is only for show.
        Feed(target, now);
        if (IsPlayer) {
            PlayFeedSound(now);
            totals->AddResource(type, -1);
            if (player) player->Save();
        } else if (Pickable* top = stack->RemovePickable(PickableType::NONE)) {
            top->DespawnImmediately();
        }
    }
}

// ---- corn ----

const FeederBase::Kind& LumbermanFeeder::KindOf() const {
    // The values go by position: check interval, player radius, stack radius, then energy. The two
    // radii are both floats, so swapping them would still compile.
    static const Kind kind{"LumbermanFeeder", static_cast<int>(PickableType::CORN), 0.3f, 3.0f, 5.0f, 25};
    return kind;
}

bool LumbermanFeeder::FindTarget(engine::Collider& c, Target& out) const {
    // The collider may sit on a child object, so the worker is looked up through the parents.
    Lumberman* worker = c.gameObject()->GetComponentInParent<Lumberman>();
    if (!worker || worker->FeederId != FeederId) return false;
    out = {worker, worker->Energy(), worker->MaxEnergy(), worker->previousTomatoConsumeTime,
           BarPosition(worker->energyCanvas, *worker)};
    return true;
}

void LumbermanFeeder::Feed(const Target& t, float now) {
    // The cast relies on Target being filled by this class's own FindTarget, which puts nothing
    // but a Lumberman there.
    auto* worker = static_cast<Lumberman*>(t.target);
    worker->AddEnergy(KindOf().energyPerFeed);
    worker->previousTomatoConsumeTime = now;
    worker->Save();
}

void LumbermanFeeder::PlayFeedSound(float /*now*/) {
    Requests::PlaySound("APPLE", 0.2f, engine::Random::Range(0.9f, 1.1f));
}

void LumbermanFeeder::Describe(engine::TypeBuilder<LumbermanFeeder>& t) {
    DescribeZone(t);
    t.Field("lumbermanMask", &LumbermanFeeder::lumbermanMask);
}

// ---- oil ----

const FeederBase::Kind& MinerFeeder::KindOf() const {
    static const Kind kind{"MinerFeeder", static_cast<int>(PickableType::OIL), 0.1f, 2.0f, 5.0f, 65};
    return kind;
}

bool MinerFeeder::FindTarget(engine::Collider& c, Target& out) const {
    Factory_Miner* truck = c.gameObject()->GetComponentInParent<Factory_Miner>();
    if (!truck || truck->FeederId != FeederId) return false;
    out = {truck, truck->Energy(), truck->MaxEnergy(), truck->previousOilConsumeTime,
           BarPosition(truck->energyCanvas, *truck)};
    return true;
}

void MinerFeeder::Feed(const Target& t, float now) {
    auto* truck = static_cast<Factory_Miner*>(t.target);
    truck->AddEnergy(KindOf().energyPerFeed);
    truck->previousOilConsumeTime = now;
}

void MinerFeeder::PlayFeedSound(float now) {
    // Oil checks can come every 0.1 s, so a splash at 5.0 s keeps the feeds at 5.1 and 5.2 silent.
    if (!(now > nextSound)) return;
    nextSound = now + kOilSoundGap;
    Requests::PlaySound("OIL_SPLASH", 1.0f, engine::Random::Range(0.9f, 1.1f));
}

void MinerFeeder::Describe(engine::TypeBuilder<MinerFeeder>& t) {
    DescribeZone(t);
    t.Field("mask", &MinerFeeder::mask);
}

} // namespace Orvane
