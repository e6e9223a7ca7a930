#include "gameplay/harvest/TreeSegment.h"

#include "framework/constants/Const.h"
#include "framework/persistence/Storage.h"
#include "gameplay/game/GMgr.h"
#include "gameplay/harvest/HarvestServices.h"
#include "gameplay/harvest/Tree.h"
#include "gameplay/harvest/TreeWaypoint.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace Orvane {

using PersistenceStorage::Storage;

namespace {

// Plain trees asked for at a level's start: 3 per level counter, less for the higher tiers, which
// give more wood per hit.
int PlainTreeCount(int levelCounter, int treeLevel) {
    const int base = 3 * levelCounter;
    switch (treeLevel) {
    case 0:
        return base + 2;
    case 1:
        return base - 4;
    default:
        return base - 10;
    }
}

} // namespace

void TreeSegment::Awake() {
    GMgr::OnExtraTreeAdded.Remove(this, &TreeSegment::OnExtraTreeAdded);
    GMgr::OnExtraTreeAdded.Add(this, &TreeSegment::OnExtraTreeAdded);
}

void TreeSegment::OnDestroy() {
    GMgr::OnExtraTreeAdded.Remove(this, &TreeSegment::OnExtraTreeAdded);
}

bool TreeSegment::HasFreeSlot() const {
    return GetRandomFreeWaypoint() != nullptr;
}

TreeWaypoint* TreeSegment::GetRandomFreeWaypoint() const {
    return TreeWaypoint::GetRandomFreeWaypoint(waypoints);
}

Tree* TreeSegment::AddTree(TreeWaypoint& slot) {
    auto* prefabs = Constants::Const::Prefabs();
    engine::GameObject* prefab = prefabs ? prefabs->treePrefab.Get() : nullptr;
    Tree* tmpl = prefab ? prefab->GetComponent<Tree>() : nullptr;
    if (!tmpl) {
        engine::Debug::LogError("TreeSegment: the constants hold no tree template (prefabs.treePrefab)");
        return nullptr;
    }
    Tree* tree = engine::Engine::Instantiate(*tmpl, transform());
    if (!tree) return nullptr;
    tree->Respawn(&slot);
    tree->SetLevel(HarvestServices::TreeLevel());
    trees.emplace_back(tree);
    return tree;
}

void TreeSegment::Start() {
    const int plain = PlainTreeCount(Storage::LevelTotal.Value(), HarvestServices::TreeLevel());
    for (int i = 0; i < plain; ++i) {
        TreeWaypoint* slot = GetRandomFreeWaypoint();
        if (!slot) continue;
        if (Tree* tree = AddTree(*slot)) tree->SetGolden(false);
    }
    const int golden = Storage::ExtraTrees.Value();
    for (int i = 0; i < golden; ++i) {
        TreeWaypoint* slot = GetRandomFreeWaypoint();
        if (!slot) continue;
        if (Tree* tree = AddTree(*slot)) tree->SetGolden(true);
    }
}

void TreeSegment::OnExtraTreeAdded() {
    TreeWaypoint* slot = GetRandomFreeWaypoint();
    if (!slot) return;
    Tree* tree = AddTree(*slot);
    if (!tree) return;
    tree->SetGolden(true);
    lastAddedTree = tree;
}

void TreeSegment::Update() {
    const float now = engine::Time::time();
    if (!(now > nextRespawnCheck)) return;
    nextRespawnCheck = now + 1;
    const bool goldenAxe = HarvestServices::GoldenAxeActive();
    const float delay = goldenAxe ? 0.4f : RespawnInterval;
    const float spacing = goldenAxe ? 0.1f : 0.5f;
    for (size_t i = 0; i < trees.size(); ++i) {
        Tree* tree = trees[i].Get();
        if (!tree || !tree->IsDead()) continue;
        if (!(now > tree->DeathTime() + delay + spacing * static_cast<float>(i))) continue;
        if (TreeWaypoint* slot = GetRandomFreeWaypoint()) tree->Respawn(slot);
    }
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
