// The stones of a mine level: at the level's start the segment stands stones from the shared
// stone template on random free slots (plain ones by the level counter, then the earned golden
// ones), adds a golden stone for each extra-stone reward, and once a second brings broken stones
// back on random free slots.
#pragma once

#include <vector>

#include "platform/engine/Types.h"

namespace Orvane {

class Stone;
class TreeWaypoint;

class StoneSegment : public engine::Behaviour {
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

    // One free-slot draw found a slot (it may miss a free one; two calls may disagree).
    bool HasFreeSlot() const;
    // One free-slot draw: a free slot, or null.
    TreeWaypoint* GetRandomFreeWaypoint() const;

    static void Describe(engine::TypeBuilder<StoneSegment>& t);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The extra-stone reward: a golden stone on a free slot, remembered as lastAddedStone.
    void OnExtraTreeAdded();
    // Makes a stone from the shared template on the slot, gives it the level's tier and appends
    // it; null without a template.
    Stone* AddStone(TreeWaypoint& slot);
};

} // namespace Orvane
