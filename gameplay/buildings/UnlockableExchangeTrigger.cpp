#include "gameplay/buildings/UnlockableExchangeTrigger.h"

#include "gameplay/buildings/Unlockable.h"
#include "gameplay/core/Requests.h"
#include "gameplay/core/RunState.h"
#include "gameplay/items/ItemSpawner.h"
#include "gameplay/items/Pickable.h"
#include "gameplay/items/ResourceMgr.h"
#include "gameplay/player/Character.h"
#include "gameplay/player/PlayerController.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/physics/Collider.h"
#include "platform/storage/SaveFile.h"

namespace Orvane {

using engine::Time;

namespace {

// Seconds of game time between stepping on and the first transfer.
constexpr float kArmDelay = 0.3f;
// Seconds of game time between two transfers.
constexpr float kExchangeInterval = 0.04f;
// Price lines of at least this many units use the large-line table.
constexpr int kLargeLine = 110;

struct ChunkRow {
    int haveMin, haveMax; // inclusive; haveMax < 0: no upper end
    int remMin;
    UnlockableExchangeTrigger::Chunk chunk;
};

// In each row of both tables the first number is the product of the other two and equals remMin,
// which is below haveMin. A chunk therefore never takes more than the player has or the line
// needs; keep this when changing a row.
constexpr ChunkRow kLargeLineRows[] = {
    {15, 29, 2, {2, 2, 1}},     {30, 59, 4, {4, 4, 1}},     {60, 99, 8, {8, 4, 2}},
    {100, 499, 20, {20, 4, 5}}, {500, -1, 50, {50, 5, 10}},
};

constexpr ChunkRow kSmallLineRows[] = {
    {15, 29, 2, {2, 2, 1}},
    {30, 49, 4, {4, 4, 1}},
    {50, -1, 6, {6, 6, 1}},
};

// The have ranges don't overlap, so at most one row can fit. If rem is too small for that row, the
// search doesn't drop to a smaller one: with have 120 and rem 10 in the large table, the result is
// the default chunk.
template <size_t N>
UnlockableExchangeTrigger::Chunk FirstRow(const ChunkRow (&rows)[N], int have, int rem) {
    for (const ChunkRow& row : rows)
        if (have >= row.haveMin && (row.haveMax < 0 || have <= row.haveMax) && rem >= row.remMin)
            return row.chunk;
    return {};
}

bool IsPlayer(const engine::Collider& other) {
    return other.GetComponent<Character>() != nullptr;
}

} // namespace

// The table depends on the full price, not on what remains, so a line keeps its table as it fills.
// With have 120 and rem 25, a price of 200 takes 20 units and a price of 100 takes 6.
UnlockableExchangeTrigger::Chunk UnlockableExchangeTrigger::ChooseChunk(int have, int rem, int max) {
    return max >= kLargeLine ? FirstRow(kLargeLineRows, have, rem) : FirstRow(kSmallLineRows, have, rem);
}

void UnlockableExchangeTrigger::Awake() {
    unlockable = GetComponentInParent<Unlockable>();
}

void UnlockableExchangeTrigger::Update() {
    if (!exchangeEnabled && Time::time() > exchangeStartTime) exchangeEnabled = true;
}

void UnlockableExchangeTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!IsPlayer(other)) return;
    exchangeEnabled = false;
    // Stepping on again restarts the wait: an entry at 10.0 s allows no transfer until after 10.3
    // s.
    exchangeStartTime = Time::time() + kArmDelay;
    isPlayerOnTrigger_ = true;
}

void UnlockableExchangeTrigger::OnTriggerExit(engine::Collider& other) {
    if (!IsPlayer(other)) return;
    exchangeEnabled = false;
    if (Unlockable* site = unlockable.Get()) site->Save();
    isPlayerOnTrigger_ = false;
}

void UnlockableExchangeTrigger::OnTriggerStay(engine::Collider& other) {
    Unlockable* site = unlockable.Get();
    const float now = Time::time();
    if (!site || !site->ExchangeReady() || !exchangeEnabled || !(now > nextExchangeTime) ||
        site->AllCollected() || !IsPlayer(other))
        return;
    ResourceMgr* totals = ResourceMgr::Instance().Get();
    if (!totals) return;
    nextExchangeTime = now + kExchangeInterval;

    PlayerController* player = PlayerController::Instance().Get();
    const engine::Transform* from = player ? player->pickupTarget.Get() : nullptr;
    const engine::Transform* to = site->deliveryTransform.Get();
    RunState* game = RunState::Current();

    // What the player hands over leaves the totals and reaches the site in one write: the site's
    // record and the player's totals go to the save file together (with an unlock's own save), so
    // a kill finds every unit either still carried or paid, never both and never neither.
    storage::SaveFile::Group payment;
    bool paid = false;
    // By index: a delivery may unlock the site, whose completion event may re-price it.
    for (size_t i = 0; i < site->requiredResources.size(); ++i) {
        const PickableType type = site->requiredResources[i].type;
        // What the player carries of the kind, and what the site still takes.
        const int have = totals->GetResourceCount(type);
        const int rem = site->GetRemainingCapacity(type);
        const int max = site->GetMaxCap(type);
        if (have < 1 || rem < 1) continue;
        // The chunk handed over now, and in how many flights.
        const Chunk chunk = ChooseChunk(have, rem, max);
        totals->AddResource(type, -chunk.taken);
        paid = true;
        // One item flies per flight; each flight credits its units as it leaves.
        for (int f = 0; f < chunk.flights; ++f) {
            if (game && from) {
                if (Pickable* item = Items::SpawnPickable(type, from->position(), true)) {
                    if (engine::Collider* trigger = item->pickupTrigger.Get()) trigger->SetEnabled(false);
                    item->MoveToAndDespawn(to ? to->position() : site->transform()->position());
                }
            }
            site->Deliver(type, chunk.unitsPerFlight);
            // The unlock has switched this pad off: no exit will come.
            if (site->Unlocked()) isPlayerOnTrigger_ = false;
        }
        Requests::PlayDeliverSound();
    }
    if (paid) {
        site->Save();
        if (player) player->Save();
    }
}

void UnlockableExchangeTrigger::Describe(engine::TypeBuilder<UnlockableExchangeTrigger>& t) {
    t.Field("unlockable", &UnlockableExchangeTrigger::unlockable)
        .Field("nextExchangeTime", &UnlockableExchangeTrigger::nextExchangeTime)
        .Field("exchangeEnabled", &UnlockableExchangeTrigger::exchangeEnabled)
        .Field("exchangeStartTime", &UnlockableExchangeTrigger::exchangeStartTime);
}

} // namespace Orvane
