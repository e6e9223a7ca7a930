// The trees of a forest level: at the level's start the segment stands trees from the shared
// tree template on random free slots (plain ones by the level counter, then the earned golden
// ones), adds a golden tree for each extra-tree reward, and once a second brings felled trees back
// on random free slots.
#pragma once

#include <vector>

#include "platform/engine/Types.h"

namespace Orvane {

class Tree;
class TreeWaypoint;

class TreeSegment : public engine::Behaviour {
public:
    // Not used by the game.
    float SpawnRadius = 0;
    // Seconds a felled tree lies before it may come back (without the golden axe).
    float RespawnInterval = 3;
    // The segment's trees in creation order; felled ones keep their place.
    std::vector<engine::Ref<Tree>> trees;
    // Game time of the next respawn scan.
    float nextRespawnCheck = 0;
    // The slots (at least one).
    std::vector<engine::Ref<TreeWaypoint>> waypoints;
    // The tree of the latest extra grant; the extra-tree pad flies it from the pad to its slot.
    engine::Ref<Tree> lastAddedTree;

    // One free-slot draw found a slot (it may miss a free one; two calls may disagree).
    bool HasFreeSlot() const;
    // One free-slot draw: a free slot, or null.
    TreeWaypoint* GetRandomFreeWaypoint() const;

    static void Describe(engine::TypeBuilder<TreeSegment>& t);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The extra-tree reward: a golden tree on a free slot, remembered as lastAddedTree.
    void OnExtraTreeAdded();
    // Makes a tree from the shared template on the slot, gives it the level's tier and appends
    // it; null without a template.
    Tree* AddTree(TreeWaypoint& slot);
};

} // namespace Orvane
