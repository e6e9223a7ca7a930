// A spawn slot of a tree or stone segment: one node stands on it at a time.
#pragma once

#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace Orvane {

class TreeWaypoint : public engine::Behaviour {
public:
    // A node stands on this slot.
    bool IsOccupied() const { return isOccupied_; }
    void SetIsOccupied(bool value) { isOccupied_ = value; }

    // One free-slot draw: up to n picks of a slot index, uniform over 0..n-1 with replacement
    // (n = the number of slots); the first pick that lands on a free slot is the result. After n
    // picks that all hit occupied slots the answer is null, even when some slot is free. A slot
    // whose object is gone counts as occupied.
    static TreeWaypoint* GetRandomFreeWaypoint(const std::vector<engine::Ref<TreeWaypoint>>& waypoints);

    static void Describe(engine::TypeBuilder<TreeWaypoint>& t);

private:
    bool isOccupied_ = false;
};

} // namespace Orvane
