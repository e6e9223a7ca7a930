// What a forest's tree segment and a mine's stone segment do alike: stand nodes from the shared
// node template on random free slots at the level's start (plain ones by the level counter, then
// the earned golden ones), add a golden node for each extra-node reward, and once a second bring
// felled nodes back on random free slots.
//
// Segment (TreeSegment, StoneSegment) derives from HarvestSegment<Segment, Node> and keeps its
// authored fields itself, in its own names and order: RespawnInterval, nextRespawnCheck,
// waypoints, its node list (Nodes()) and the node of the latest grant (LastAdded()). It also says
// how many plain nodes a level asks for (PlainNodeCount()), which template the nodes come from
// (NodeTemplate(), null and logged when missing) and when a felled node fell (DeathTimeOf()).
// Node (Tree, Stone) offers Respawn(slot), SetLevel(tier), SetGolden(bool) and IsDead().
#pragma once

#include <vector>

#include "platform/engine/GameObject.h"

namespace Orvane {

class TreeWaypoint;

template <typename Segment, typename Node>
class HarvestSegment : public engine::Behaviour {
public:
    // One free-slot draw found a slot (it may miss a free one; two calls may disagree).
    bool HasFreeSlot() const;
    // One free-slot draw: a free slot, or null.
    TreeWaypoint* GetRandomFreeWaypoint() const;

protected:
    // Subscribes to the extra-node reward once (its handler removed first).
    void Awake() override;
    // Stands the level's plain nodes, then its earned golden ones.
    void Start() override;
    // The once-a-second respawn scan.
    void Update() override;
    // Leaves the extra-node reward.
    void OnDestroy() override;

private:
    // The extra-node reward: a golden node on a free slot, remembered as the segment's last added.
    void OnExtraTreeAdded();
    // Makes a node from the shared template on the slot, gives it the level's tier and appends it;
    // null without a template.
    Node* AddNode(TreeWaypoint& slot);

    Segment& Self() { return static_cast<Segment&>(*this); }
    const Segment& Self() const { return static_cast<const Segment&>(*this); }
};

class Tree;
class Stone;
class TreeSegment;
class StoneSegment;

// Both segments are instantiated once, in HarvestSegment.cpp.
extern template class HarvestSegment<TreeSegment, Tree>;
extern template class HarvestSegment<StoneSegment, Stone>;

} // namespace Orvane
