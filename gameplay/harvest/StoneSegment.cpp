/*
 * Supplies what the shared segment code has to know about stones: how many plain ones to ask for,
 * which template they come from and when a given stone broke.
 */
#include "gameplay/harvest/StoneSegment.h"

#include <algorithm>

#include "framework/constants/Const.h"
#include "framework/persistence/Storage.h"
#include "gameplay/harvest/Stone.h"
#include "gameplay/harvest/TreeWaypoint.h"
#include "platform/engine/Log.h"
#include "platform/engine/Types.h"

namespace Orvane {

using PersistenceStorage::Storage;

namespace {
// Most plain stones a level starts with.
constexpr int kMaxPlainStones = 10;
} // namespace

// Only the top is clamped: a counter of 7 gives 3, 14 gives 10 and 30 still gives 10, while 4
// gives 0 and less gives a negative number.
int StoneSegment::PlainNodeCount() {
    return std::min(Storage::LevelTotal.Value() - 4, kMaxPlainStones);
}

// Missing constants, an unset prefab and a prefab without a Stone component all end in the same
// error and null.
Stone* StoneSegment::NodeTemplate() {
    auto* prefabs = Constants::Const::Prefabs();
    engine::GameObject* prefab = prefabs ? prefabs->stonePrefab.Get() : nullptr;
    Stone* tmpl = prefab ? prefab->GetComponent<Stone>() : nullptr;
    if (!tmpl)
        engine::Debug::LogError("StoneSegment: the constants hold no stone template (prefabs.stonePrefab)");
    return tmpl;
}

float StoneSegment::DeathTimeOf(const Stone& stone) {
    return stone.DeathTime;
}

void StoneSegment::Describe(engine::TypeBuilder<StoneSegment>& t) {
    t.Field("RespawnInterval", &StoneSegment::RespawnInterval)
        .Field("stones", &StoneSegment::stones)
        .Field("nextRespawnCheck", &StoneSegment::nextRespawnCheck)
        .Field("waypoints", &StoneSegment::waypoints)
        .Field("lastAddedStone", &StoneSegment::lastAddedStone);
}

} // namespace Orvane
