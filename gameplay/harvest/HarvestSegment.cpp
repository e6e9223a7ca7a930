/*
 * Fills a level with harvest nodes and stands fallen ones up again, with one implementation for
 * the tree and the stone segment. Self() reaches the concrete segment, which supplies the
 * waypoints, node list and timings. Start plants the plain nodes and then the stored number of
 * golden ones, OnExtraTreeAdded plants one more, and Update respawns the dead. A fallen node keeps
 * its place in the list, and that place sets its wait.
 */
#include "gameplay/harvest/HarvestSegment.h"

#include "framework/persistence/Storage.h"
#include "gameplay/core/LevelEvents.h"
#include "gameplay/core/RunState.h"
#include "gameplay/harvest/Stone.h"
#include "gameplay/harvest/StoneSegment.h"
#include "gameplay/harvest/Tree.h"
#include "gameplay/harvest/TreeSegment.h"
#include "gameplay/harvest/TreeWaypoint.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"

namespace Orvane {

using PersistenceStorage::Storage;

template <typename Segment, typename Node>
void HarvestSegment<Segment, Node>::Awake() {
    // Removing first keeps a repeated Awake from subscribing twice, which would plant two nodes
    // for one added tree.
    LevelEvents::OnExtraTreeAdded.Remove(this, &HarvestSegment::OnExtraTreeAdded);
    LevelEvents::OnExtraTreeAdded.Add(this, &HarvestSegment::OnExtraTreeAdded);
}

template <typename Segment, typename Node>
void HarvestSegment<Segment, Node>::OnDestroy() {
    LevelEvents::OnExtraTreeAdded.Remove(this, &HarvestSegment::OnExtraTreeAdded);
}

template <typename Segment, typename Node>
bool HarvestSegment<Segment, Node>::HasFreeSlot() const {
    return GetRandomFreeWaypoint() != nullptr;
}

template <typename Segment, typename Node>
TreeWaypoint* HarvestSegment<Segment, Node>::GetRandomFreeWaypoint() const {
    return TreeWaypoint::GetRandomFreeWaypoint(Self().waypoints);
}

template <typename Segment, typename Node>
Node* HarvestSegment<Segment, Node>::AddNode(TreeWaypoint& slot) {
    Node* tmpl = Segment::NodeTemplate();
    if (!tmpl) return nullptr;
    Node* node = engine::Engine::Instantiate(*tmpl, transform());
    if (!node) return nullptr;
    node->Respawn(&slot);
    node->SetLevel(Run::TreeLevel());
    Self().Nodes().emplace_back(node);
    return node;
}

template <typename Segment, typename Node>
void HarvestSegment<Segment, Node>::Start() {
    const int plain = Segment::PlainNodeCount();
    // Plain nodes choose first and golden ones take what is left. Once no waypoint is free, the
    // remaining rounds add nothing.
    for (int i = 0; i < plain; ++i) {
        TreeWaypoint* slot = GetRandomFreeWaypoint();
        if (!slot) continue;
        if (Node* node = AddNode(*slot)) node->SetGolden(false);
    }
    const int golden = Storage::ExtraTrees.Value();
    for (int i = 0; i < golden; ++i) {
        TreeWaypoint* slot = GetRandomFreeWaypoint();
        if (!slot) continue;
        if (Node* node = AddNode(*slot)) node->SetGolden(true);
    }
}

template <typename Segment, typename Node>
void HarvestSegment<Segment, Node>::OnExtraTreeAdded() {
    TreeWaypoint* slot = GetRandomFreeWaypoint();
    if (!slot) return;
    Node* node = AddNode(*slot);
    if (!node) return;
    node->SetGolden(true);
    Self().LastAdded() = node;
}

template <typename Segment, typename Node>
void HarvestSegment<Segment, Node>::Update() {
    Segment& self = Self();
    const float now = engine::Time::time();
    if (!(now > self.nextRespawnCheck)) return;
    // Limits the pass to about one per second, so a node rises at the first pass after its wait
    // has ended.
    self.nextRespawnCheck = now + 1;
    // Node i (its place in the list, standing nodes counted too) waits delay + spacing * i
    // seconds after its fall; the golden axe shortens both.
    const bool goldenAxe = Run::GoldenAxeActive();
    const float delay = goldenAxe ? 0.4f : self.RespawnInterval;
    const float spacing = goldenAxe ? 0.1f : 0.5f;
    auto& nodes = self.Nodes();
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node* node = nodes[i].Get();
        if (!node || !node->IsDead()) continue;
        // With the golden axe, node 4 waits 0.4 + 0.1 * 4 = 0.8 seconds; without it,
        // RespawnInterval + 2.
        if (!(now > Segment::DeathTimeOf(*node) + delay + spacing * static_cast<float>(i))) continue;
        // With no free waypoint the node stays dead and is tried again on the next pass.
        if (TreeWaypoint* slot = GetRandomFreeWaypoint()) node->Respawn(slot);
    }
}

// The member definitions live in this source file, so each segment type needs its own
// instantiation here to link.
template class HarvestSegment<TreeSegment, Tree>;
template class HarvestSegment<StoneSegment, Stone>;

} // namespace Orvane
