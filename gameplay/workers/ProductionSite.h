// What a worker needs of the building he chops for: room on its output stack, a place to put
// his strike's wood, his rhythm and the output capacity he sets. The factories of
// gameplay/buildings derive from it, so that the workers below them reach their mill without
// knowing it.
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace Orvane {

class ProductionSite : public engine::Behaviour {
public:
    // The output stack has room for one more tick's amount.
    virtual bool HasProductionCapacity() const = 0;
    // Puts `amount` output items onto the output stack, spawned at `pos`.
    virtual void ProduceAtPosition(engine::Vector3 pos, int amount) = 0;
    // Seconds between one worker's strikes; the lumber mill authors it, others have none (0).
    virtual float WorkerAttackInterval() const { return 0; }
    // Writes the output capacity without refreshing the counters (they show it at the next
    // production).
    virtual void WriteProductionCap(int cap) = 0;
};

} // namespace Orvane
