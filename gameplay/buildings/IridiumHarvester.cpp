/*
 * Polls the physics world on a game-time timer and turns overlaps into hits: each collider found
 * is asked for its IridiumNode, and the result of that node's Hit() decides whether an item
 * spawns. The result buffer is refilled by each search, so only nextSearch carries over.
 */
#include "gameplay/buildings/IridiumHarvester.h"

#include <span>

#include "gameplay/buildings/IridiumNode.h"
#include "gameplay/items/ItemSpawner.h"
#include "gameplay/workers/LoadChecks.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace Orvane {

namespace {
// The items fly out from this far above the harvester.
constexpr engine::Vector3 kItemLift{0, 2, 0};
} // namespace

void IridiumHarvester::Awake() {
    if (mask == 0) LoadChecks::Fail(*this, "IridiumHarvester", "mask", "searches no layer");
}

void IridiumHarvester::Update() {
    const float now = engine::Time::time();
    if (now < nextSearch) return;
    // Counted from now, not from the planned time, so a late frame delays the following searches
    // instead of causing a burst: due at 5.10 but run at 5.13, the next is due at 5.23.
    nextSearch = now + interval;
    const engine::Vector3 at = transform()->position();
    const int found = engine::Physics::OverlapSphereNonAlloc(at, radius, std::span(results), mask);
    for (int i = 0; i < found; ++i) {
        engine::Collider* c = results[static_cast<size_t>(i)];
        IridiumNode* node = c ? c->GetComponent<IridiumNode>() : nullptr;
        if (node && node->Hit()) Items::SpawnPickable(PickableType::IRIDIUM, at + kItemLift, true);
    }
}

void IridiumHarvester::Describe(engine::TypeBuilder<IridiumHarvester>& t) {
    t.Field("nextSearch", &IridiumHarvester::nextSearch)
        .Field("interval", &IridiumHarvester::interval)
        .Field("radius", &IridiumHarvester::radius)
        .Field("mask", &IridiumHarvester::mask);
}

} // namespace Orvane
