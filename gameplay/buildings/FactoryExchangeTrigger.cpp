/*
 * Moves resources between a factory and whoever stands on its pad. Entering the volume sets the
 * arming state, Update completes a delayed arming, and each stay event tries one throttled
 * transfer, handed on to the player's or the carrier's routine. Batch sizes come from small tables
 * and thresholds, so a large amount moves faster than a small one. The player's transfers are
 * saved as they happen, together with the player's totals, while the factory's record is also
 * written when a player or carrier leaves.
 */
#include "gameplay/buildings/FactoryExchangeTrigger.h"

#include <algorithm>

#include "gameplay/buildings/Factory.h"
#include "gameplay/buildings/ResourceMover.h"
#include "gameplay/core/Requests.h"
#include "gameplay/core/RunState.h"
#include "gameplay/items/ItemSpawner.h"
#include "gameplay/items/Pickable.h"
#include "gameplay/items/PickableStack.h"
#include "gameplay/items/ResourceMgr.h"
#include "gameplay/player/Character.h"
#include "gameplay/player/PlayerController.h"
#include "gameplay/workers/LoadChecks.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/storage/SaveFile.h"

namespace Orvane {

using engine::Time;

namespace {

// Seconds of game time between two transfers of one side.
constexpr float kExchangeInterval = 0.04f;
// Seconds after stepping on a deliver pad before the player's, and a carrier's, side arms.
constexpr float kPlayerDeliverArm = 0.05f;
constexpr float kCarrierDeliverArm = 0.15f;
// Seconds between the flights of the items a pickup pad gives the player.
constexpr float kPickupSoundStep = 0.03f;

// The have ranges don't overlap, so at most one row fits an amount. In each row roomMin equals the
// units taken and haveMin exceeds them, so a matched chunk can neither overfill the input nor
// overdraw the player. Keep both relations when changing numbers.
struct PlayerRow {
    int haveMin, haveMax; // inclusive; haveMax < 0: no upper end
    int roomMin;
    FactoryExchangeTrigger::Chunk chunk;
};
constexpr PlayerRow kPlayerDeliverRows[] = {
    {15, 29, 2, {2, 2}},     {30, 59, 4, {4, 2}},    {60, 99, 8, {8, 2}},
    {100, 249, 20, {20, 4}}, {250, -1, 40, {40, 4}},
};

// Here moved counts items, while roomMin is compared with room in input units; the two agree only
// for items of weight 1.
struct CarrierRow {
    int countMin, countMax;
    int roomMin;
    int moved;
};
constexpr CarrierRow kCarrierDeliverRows[] = {
    {15, 29, 2, 2},
    {30, 59, 3, 3},
    {60, 99, 7, 7},
    {100, -1, 20, 20},
};

bool InRange(int v, int lo, int hi) {
    return v >= lo && (hi < 0 || v <= hi);
}

bool IsPlayer(const engine::Collider& other) {
    return other.GetComponent<Character>() != nullptr;
}

ResourceMover* CarrierOf(const engine::Collider& other) {
    return other.GetComponent<ResourceMover>();
}

// The factory's record and the player's totals go to the save file in one write, so that a kill
// finds every unit either with the player or with the factory, never both and never neither.
void SaveBoth(Factory& f) {
    // The group has to be opened before the two saves and stay in scope until both are done, or
    // they would no longer form one write.
    storage::SaveFile::Group both;
    f.Save();
    if (PlayerController* player = PlayerController::Instance().Get()) player->Save();
}

} // namespace

// A row whose room test fails doesn't fall back to a smaller row: 120 held with room 30 gives 20
// units in 4 flights, but 120 held with room 10 gives the default single unit. Amounts below 15
// also move one by one.
FactoryExchangeTrigger::Chunk FactoryExchangeTrigger::PlayerDeliverChunk(int have, int room) {
    for (const PlayerRow& row : kPlayerDeliverRows)
        if (InRange(have, row.haveMin, row.haveMax) && room >= row.roomMin) return row.chunk;
    return {};
}

// Works like the player's table, with 1 item as the fallback: 60 items with room 7 move 7, with
// room 6 just 1.
int FactoryExchangeTrigger::CarrierDeliverCount(int count, int room) {
    for (const CarrierRow& row : kCarrierDeliverRows)
        if (InRange(count, row.countMin, row.countMax) && room >= row.roomMin) return row.moved;
    return 1;
}

// Each step asks for no more than the stack holds, except for an empty one: 4 held gives 1, 5
// gives 5, 25 gives 10. An empty stack still asks for 1, and the caller handles the empty result.
int FactoryExchangeTrigger::PlayerPickupCount(int held) {
    return held <= 4 ? 1 : held <= 24 ? 5 : 10;
}

int FactoryExchangeTrigger::CarrierPickupCount(int held) {
    return held <= 4 ? 1 : held <= 24 ? 2 : 3;
}

void FactoryExchangeTrigger::Awake() {
    factory = GetComponentInParent<Factory>();
    if (!factory)
        LoadChecks::Fail(*this, "FactoryExchangeTrigger", "factory", "no factory on the pad or above it");
}

// Completes the delayed arming set on entry. A start time already in the past, such as the initial
// 0, arms its side on the next update.
void FactoryExchangeTrigger::Update() {
    const float now = Time::time();
    if (!playerExchangeEnabled && now > playerExchangeStartTime) playerExchangeEnabled = true;
    if (!workerExchangeEnabled && now > workerExchangeStartTime) workerExchangeEnabled = true;
}

void FactoryExchangeTrigger::OnTriggerEnter(engine::Collider& other) {
    const float now = Time::time();
    if (IsPlayer(other)) {
        if (type == ExchangeType::PICKUP) {
            playerExchangeEnabled = true;
        } else {
            playerExchangeEnabled = false;
            playerExchangeStartTime = now + kPlayerDeliverArm;
        }
        return;
    }
    // A carrier changes the arming only on a pad that matches its own pickup or delivery trigger,
    // so one merely crossing another pad leaves the flag alone.
    if (ResourceMover* mover = CarrierOf(other)) {
        if (type == ExchangeType::PICKUP && mover->MatchesPickupTrigger(gameObject())) {
            workerExchangeEnabled = true;
        } else if (type == ExchangeType::DELIVER && mover->MatchesDeliveryTrigger(gameObject())) {
            workerExchangeEnabled = false;
            workerExchangeStartTime = now + kCarrierDeliverArm;
        }
    }
}

void FactoryExchangeTrigger::OnTriggerExit(engine::Collider& other) {
    Factory* f = factory.Get();
    if (IsPlayer(other)) {
        playerExchangeEnabled = false;
        if (f) f->Save();
        if (RunState* game = RunState::Current()) game->CheckRateUsFromTrigger();
        return;
    }
    if (ResourceMover* mover = CarrierOf(other)) {
        if (mover->MatchesPickupTrigger(gameObject()) || mover->MatchesDeliveryTrigger(gameObject()))
            workerExchangeEnabled = false;
        // CarrierStay requests no save itself, so the carrier's transfers are written when it
        // steps off.
        if (f) f->Save();
    }
}

void FactoryExchangeTrigger::OnTriggerStay(engine::Collider& other) {
    Factory* f = factory.Get();
    if (!f || !f->ExchangeReady()) return;
    const float now = Time::time();
    if (now > nextPlayerExchangeTime && IsPlayer(other)) {
        // The slot is used up even while the side is not yet armed. The carriers' timer below is
        // separate but shared by all carriers on the pad.
        nextPlayerExchangeTime = now + kExchangeInterval;
        if (playerExchangeEnabled) PlayerStay(*f);
        return;
    }
    if (now > nextWorkerExchangeTime) {
        if (ResourceMover* mover = CarrierOf(other)) {
            nextWorkerExchangeTime = now + kExchangeInterval;
            if (workerExchangeEnabled && mover->ExchangeEnabled()) CarrierStay(*f, *mover);
        }
    }
}

void FactoryExchangeTrigger::PlayerStay(Factory& f) {
    PlayerController* player = PlayerController::Instance().Get();
    if (type == ExchangeType::PICKUP) {
        const PickableStack* output = f.productionStack.Get();
        const int n = PlayerPickupCount(output ? output->PickableCount() : 0);
        // The items have left the factory's stack and the totals have already risen by their
        // weights, so what follows only decides where the items go. Without a bag they are
        // despawned and the player still keeps the units.
        const std::vector<Pickable*> items = f.Pickup(n, true);
        if (items.empty()) return;
        Character* avatar = player ? player->character.Get() : nullptr;
        PickableStack* bag = avatar ? avatar->bagpack.Get() : nullptr;
        // Delays are staggered by position: in a batch of 10 the last item gets 0.27 s.
        for (size_t k = 0; k < items.size(); ++k) {
            if (bag)
                bag->AddPickable(items[k], true, true, true, true, kPickupSoundStep * static_cast<float>(k),
                                 Requests::GetPitch());
            else
                items[k]->DespawnImmediately();
        }
        SaveBoth(f);
        return;
    }

    ResourceMgr* totals = ResourceMgr::Instance().Get();
    if (!totals) return;
    const int room = f.DeliveryCap - f.CurrentDeliveryAmount;
    const int have = totals->GetResourceCount(f.DeliveryType);
    // At least one unit must be held and fit, because the default chunk takes 1 without checking
    // either.
    if (room < 1 || have < 1) return;
    const Chunk chunk = PlayerDeliverChunk(have, room);
    totals->AddResource(f.DeliveryType, -chunk.taken);
    const engine::Transform* from = player ? player->pickupTarget.Get() : nullptr;
    const engine::Transform* to = f.DeliveryTargetTransform.Get();
    const engine::Vector3 target = to ? to->position() : f.transform()->position();
    // The flights are only for show: 40 units travel as 4 items. The amount credited comes from
    // the chunk, so a missing start point or a failed spawn doesn't change it.
    for (int i = 0; from && i < chunk.flights; ++i)
        if (Pickable* item = Items::SpawnPickable(f.DeliveryType, from->position(), true)) {
            if (engine::Collider* trigger = item->pickupTrigger.Get()) trigger->SetEnabled(false);
            item->MoveToAndDespawn(target);
        }
    Requests::PlayDeliverSound();
    f.Deliver(chunk.taken);
    SaveBoth(f);
}

void FactoryExchangeTrigger::CarrierStay(Factory& f, ResourceMover& mover) {
    PickableStack* load = mover.stack.Get();
    if (!load) return;
    if (type == ExchangeType::DELIVER) {
        if (!mover.MatchesDeliveryTrigger(gameObject())) return;
        const int room = f.DeliveryCap - f.CurrentDeliveryAmount;
        const int count = load->PickableCount();
        if (room < 1 || count < 1) return;
        const int n = CarrierDeliverCount(count, room);
        const engine::Transform* to = f.DeliveryTargetTransform.Get();
        const engine::Vector3 target = to ? to->position() : f.transform()->position();
        // Each item counts its weight: the input may pass its capacity with heavy items.
        int units = 0;
        // Stops early when the load runs out, and only items really removed are counted. With room
        // 20 and 100 items of weight 5, 20 items leave and 100 units are credited.
        for (int i = 0; i < n; ++i) {
            Pickable* item = load->RemovePickable(PickableType::NONE);
            if (!item) break;
            if (engine::Collider* trigger = item->pickupTrigger.Get()) trigger->SetEnabled(false);
            units += item->Weight();
            item->MoveToAndDespawn(target);
        }
        f.Deliver(units);
        return;
    }
    if (!mover.MatchesPickupTrigger(gameObject())) return;
    const PickableStack* output = f.productionStack.Get();
    const int want = CarrierPickupCount(output ? output->PickableCount() : 0);
    // Tested before Pickup, since items taken off the factory's stack would otherwise have no
    // place to go.
    const int left = mover.CapLeft();
    if (left < 1) return;
    for (Pickable* item : f.Pickup(std::min(want, left), false)) {
        // Checked again for every item because the load grows inside the loop; an item that no
        // longer fits is despawned, as it has already left the factory.
        if (!mover.CapReached())
            load->AddPickable(item, true, false, false, false, 0, 1);
        else
            item->DespawnImmediately();
    }
}

void FactoryExchangeTrigger::Describe(engine::TypeBuilder<FactoryExchangeTrigger>& t) {
    // "type" names the component in data, so the pad's kind is authored as "exchangeType".
    t.Field("exchangeType", &FactoryExchangeTrigger::type)
        .Field("factory", &FactoryExchangeTrigger::factory)
        .Field("nextPlayerExchangeTime", &FactoryExchangeTrigger::nextPlayerExchangeTime)
        .Field("playerExchangeEnabled", &FactoryExchangeTrigger::playerExchangeEnabled)
        .Field("playerExchangeStartTime", &FactoryExchangeTrigger::playerExchangeStartTime)
        .Field("nextWorkerExchangeTime", &FactoryExchangeTrigger::nextWorkerExchangeTime)
        .Field("workerExchangeEnabled", &FactoryExchangeTrigger::workerExchangeEnabled)
        .Field("workerExchangeStartTime", &FactoryExchangeTrigger::workerExchangeStartTime);
}

} // namespace Orvane
