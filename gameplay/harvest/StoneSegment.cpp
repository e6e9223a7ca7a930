#include "gameplay/harvest/StoneSegment.h"

#include <algorithm>

#include "framework/constants/Const.h"
#include "framework/persistence/Storage.h"
#include "gameplay/game/GMgr.h"
#include "gameplay/harvest/HarvestServices.h"
#include "gameplay/harvest/Stone.h"
#include "gameplay/harvest/TreeWaypoint.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace Orvane {

using PersistenceStorage::Storage;

namespace {
// Most plain stones a level starts with.
constexpr int kMaxPlainStones = 10;
} // namespace

void StoneSegment::Awake() {
    GMgr::OnExtraTreeAdded.Remove(this, &StoneSegment::OnExtraTreeAdded);
    GMgr::OnExtraTreeAdded.Add(this, &StoneSegment::OnExtraTreeAdded);
}

void StoneSegment::OnDestroy() {
    GMgr::OnExtraTreeAdded.Remove(this, &StoneSegment::OnExtraTreeAdded);
}

bool StoneSegment::HasFreeSlot() const {
    return GetRandomFreeWaypoint() != nullptr;
}

TreeWaypoint* StoneSegment::GetRandomFreeWaypoint() const {
    return TreeWaypoint::GetRandomFreeWaypoint(waypoints);
}

Stone* StoneSegment::AddStone(TreeWaypoint& slot) {
    auto* prefabs = Constants::Const::Prefabs();
    engine::GameObject* prefab = prefabs ? prefabs->stonePrefab.Get() : nullptr;
    Stone* tmpl = prefab ? prefab->GetComponent<Stone>() : nullptr;
    if (!tmpl) {
        engine::Debug::LogError("StoneSegment: the constants hold no stone template (prefabs.stonePrefab)");
        return nullptr;
    }
    Stone* stone = engine::Engine::Instantiate(*tmpl, transform());
    if (!stone) return nullptr;
    stone->Respawn(&slot);
    stone->SetLevel(HarvestServices::TreeLevel());
    stones.emplace_back(stone);
    return stone;
}

void StoneSegment::Start() {
    const int plain = std::min(Storage::LevelTotal.Value() - 4, kMaxPlainStones);
    for (int i = 0; i < plain; ++i) {
        TreeWaypoint* slot = GetRandomFreeWaypoint();
        if (!slot) continue;
        if (Stone* stone = AddStone(*slot)) stone->SetGolden(false);
    }
    const int golden = Storage::ExtraTrees.Value();
    for (int i = 0; i < golden; ++i) {
        TreeWaypoint* slot = GetRandomFreeWaypoint();
        if (!slot) continue;
        if (Stone* stone = AddStone(*slot)) stone->SetGolden(true);
    }
}

void StoneSegment::OnExtraTreeAdded() {
    TreeWaypoint* slot = GetRandomFreeWaypoint();
    if (!slot) return;
    Stone* stone = AddStone(*slot);
    if (!stone) return;
    stone->SetGolden(true);
    lastAddedStone = stone;
}

void StoneSegment::Update() {
    const float now = engine::Time::time();
    if (!(now > nextRespawnCheck)) return;
    nextRespawnCheck = now + 1;
    const bool goldenAxe = HarvestServices::GoldenAxeActive();
    const float delay = goldenAxe ? 0.4f : RespawnInterval;
    const float spacing = goldenAxe ? 0.1f : 0.5f;
    for (size_t i = 0; i < stones.size(); ++i) {
        Stone* stone = stones[i].Get();
        if (!stone || !stone->IsDead()) continue;
        if (!(now > stone->DeathTime + delay + spacing * static_cast<float>(i))) continue;
        if (TreeWaypoint* slot = GetRandomFreeWaypoint()) stone->Respawn(slot);
    }
}

void StoneSegment::Describe(engine::TypeBuilder<StoneSegment>& t) {
    t.Field("RespawnInterval", &StoneSegment::RespawnInterval)
        .Field("stones", &StoneSegment::stones)
        .Field("nextRespawnCheck", &StoneSegment::nextRespawnCheck)
        .Field("waypoints", &StoneSegment::waypoints)
        .Field("lastAddedStone", &StoneSegment::lastAddedStone);
}

} // namespace Orvane
