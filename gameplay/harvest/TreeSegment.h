// The trees of a forest level: at the level's start the segment stands trees from the shared
// tree template on random free slots (plain ones by the level counter, then the earned golden
// ones), adds a golden tree for each extra-tree reward, and once a second brings felled trees back
// on random free slots. The work is HarvestSegment's, shared with the mine's stones; this class
// holds the authored fields and what is a tree's own.
#pragma once

#include <vector>

#include "gameplay/harvest/HarvestSegment.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace Orvane {

class Tree;
class TreeWaypoint;

class TreeSegment : public HarvestSegment<TreeSegment, Tree> {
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

    static void Describe(engine::TypeBuilder<TreeSegment>& t);

private:
    friend class HarvestSegment<TreeSegment, Tree>;

    std::vector<engine::Ref<Tree>>& Nodes() { return trees; }
    engine::Ref<Tree>& LastAdded() { return lastAddedTree; }
    // Plain trees the level asks for, by the stored level counter and the level's tier.
    static int PlainNodeCount();
    // The shared tree template (prefabs.treePrefab); null, and logged, when the constants hold none.
    static Tree* NodeTemplate();
    static float DeathTimeOf(const Tree& tree);
};

} // namespace Orvane
