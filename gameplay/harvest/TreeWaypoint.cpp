/*
 * Picks a random free slot by reading the occupied flags; it does not mark the slot it returns.
 */
#include "gameplay/harvest/TreeWaypoint.h"

#include "platform/engine/Time.h"
#include "platform/engine/Types.h"

namespace Orvane {

TreeWaypoint* TreeWaypoint::GetRandomFreeWaypoint(const std::vector<engine::Ref<TreeWaypoint>>& waypoints) {
    const int n = static_cast<int>(waypoints.size());
    // With 4 slots and one free, all picks miss with chance (3/4)^4, about 32%.
    for (int draw = 0; draw < n; ++draw) {
        TreeWaypoint* slot = waypoints[static_cast<size_t>(engine::Random::Range(0, n))].Get();
        if (slot && !slot->IsOccupied()) return slot;
    }
    return nullptr;
}

void TreeWaypoint::Describe(engine::TypeBuilder<TreeWaypoint>& t) {
    t.Field("IsOccupied", &TreeWaypoint::isOccupied_);
}

} // namespace Orvane
