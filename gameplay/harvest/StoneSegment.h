// The stones of a mine level: at the level's start the segment stands stones from the shared
// stone template on random free slots (plain ones by the level counter, then the earned golden
// ones), adds a golden stone for each extra-stone reward, and once a second brings broken stones
// back on random free slots. The work is HarvestSegment's, shared with the forest's trees; this
// class holds the authored fields and what is a stone's own.
#pragma once

#include <vector>

#include "gameplay/harvest/HarvestSegment.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace Orvane {

class Stone;
class TreeWaypoint;

class StoneSegment : public HarvestSegment<StoneSegment, Stone> {
public:
    // Seconds a broken stone stays away before it may come back (without the golden axe).
    float RespawnInterval = 3;
    // The segment's stones in creation order; broken ones keep their place.
    std::vector<engine::Ref<Stone>> stones;
    // Game time of the next respawn scan.
    float nextRespawnCheck = 0;
    // The slots (at least one).
    std::vector<engine::Ref<TreeWaypoint>> waypoints;
    // The stone of the latest extra grant; the extra-stone pad flies it from the pad to its slot.
    engine::Ref<Stone> lastAddedStone;

    static void Describe(engine::TypeBuilder<StoneSegment>& t);

private:
    friend class HarvestSegment<StoneSegment, Stone>;

    std::vector<engine::Ref<Stone>>& Nodes() { return stones; }
    engine::Ref<Stone>& LastAdded() { return lastAddedStone; }
    // Plain stones the level asks for: the stored level counter - 4, at most 10.
    static int PlainNodeCount();
    // The shared stone template (prefabs.stonePrefab); null, and logged, when the constants hold none.
    static Stone* NodeTemplate();
    static float DeathTimeOf(const Stone& stone);
};

} // namespace Orvane
