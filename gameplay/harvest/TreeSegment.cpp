/*
 * Gives the shared harvest segment what differs for trees: the number of plain nodes, their
 * template and a tree's death time. These helpers keep no state; the count and the template are
 * looked up afresh on each call.
 */
#include "gameplay/harvest/TreeSegment.h"

#include "framework/constants/Const.h"
#include "framework/persistence/Storage.h"
#include "gameplay/core/RunState.h"
#include "gameplay/harvest/Tree.h"
#include "gameplay/harvest/TreeWaypoint.h"
#include "platform/engine/Log.h"
#include "platform/engine/Types.h"

namespace Orvane {

using PersistenceStorage::Storage;

int TreeSegment::PlainNodeCount() {
    // 3 per level counter, less for the higher tiers, which give more wood per hit.
    const int base = 3 * Storage::LevelTotal.Value();
    // Nothing clamps the result: at counter 3 the branches give 9 + 2 = 11, 9 - 4 = 5 and 9 - 10 =
    // -1.
    switch (Run::TreeLevel()) {
    case 0:
        return base + 2;
    case 1:
        return base - 4;
    default:
        return base - 10;
    }
}

Tree* TreeSegment::NodeTemplate() {
    auto* prefabs = Constants::Const::Prefabs();
    engine::GameObject* prefab = prefabs ? prefabs->treePrefab.Get() : nullptr;
    Tree* tmpl = prefab ? prefab->GetComponent<Tree>() : nullptr;
    // One message covers three causes: no prefabs, an empty treePrefab, or a prefab without a Tree
    // component.
    if (!tmpl)
        engine::Debug::LogError("TreeSegment: the constants hold no tree template (prefabs.treePrefab)");
    return tmpl;
}

float TreeSegment::DeathTimeOf(const Tree& tree) {
    return tree.DeathTime();
}

void TreeSegment::Describe(engine::TypeBuilder<TreeSegment>& t) {
    t.Field("SpawnRadius", &TreeSegment::SpawnRadius)
        .Field("RespawnInterval", &TreeSegment::RespawnInterval)
        .Field("trees", &TreeSegment::trees)
        .Field("nextRespawnCheck", &TreeSegment::nextRespawnCheck)
        .Field("waypoints", &TreeSegment::waypoints)
        .Field("lastAddedTree", &TreeSegment::lastAddedTree);
}

} // namespace Orvane
