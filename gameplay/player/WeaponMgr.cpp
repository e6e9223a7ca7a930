/*
 * Keeps the visible weapon in step with the level counter and the stored tier. A level load runs
 * the refresh, and code that changes the tier calls RefreshWeapon itself. The refresh reads both
 * values from Storage, then leaves its results in currentWeapon, currentTrail and the tier cached
 * through Run.
 */
#include "gameplay/player/WeaponMgr.h"

#include "framework/persistence/Storage.h"
#include "gameplay/core/LevelEvents.h"
#include "gameplay/core/RunState.h"
#include "platform/engine/Types.h"

namespace Orvane {

using PersistenceStorage::Storage;

void WeaponMgr::Awake() {
    SceneSingleton<WeaponMgr>::Awake();
    // Removing first keeps a repeated Awake from subscribing the handler twice.
    LevelEvents::OnLevelLoaded.Remove(this, &WeaponMgr::OnLevelLoaded);
    LevelEvents::OnLevelLoaded.Add(this, &WeaponMgr::OnLevelLoaded);
}

void WeaponMgr::OnDestroy() {
    // The manager lives as long as the main scene; leaving keeps a torn-down scene's handler from
    // being called.
    LevelEvents::OnLevelLoaded.Remove(this, &WeaponMgr::OnLevelLoaded);
}

void WeaponMgr::OnLevelLoaded() {
    // The mine's pick starts again at tier 0.
    if (Storage::LevelTotal.Value() == 8) Storage::PlayerWeaponLevel.SetValue(0);
    // Must follow the reset: a player arriving at level 8 with tier 2 then gets picks entry 0 and
    // a cached tier of 0.
    RefreshWeapon();
}

void WeaponMgr::RefreshWeapon() {
    const int level = Storage::LevelTotal.Value();
    if (engine::GameObject* w = axeWrapper.Get()) w->SetActive(level < 8);
    if (engine::GameObject* w = pickWrapper.Get()) w->SetActive(level > 7);
    // Level 7 is the last to use axes. The other list is not walked, as its wrapper is already
    // off.
    const auto& list = level < 8 ? axes : picks;
    for (size_t i = 0; i < list.size(); ++i) {
        engine::GameObject* entry = list[i].Get();
        if (!entry) continue;
        if (static_cast<int>(i) == Storage::PlayerWeaponLevel.Value()) {
            entry->SetActive(true);
            currentWeapon = entry;
            // A model without a trail leaves the previous trail in place.
            if (engine::TrailRenderer* trail = entry->GetComponentInChildren<engine::TrailRenderer>(true)) {
                currentTrail = trail;
                // The search above includes inactive objects, so a trail switched off here is
                // still found by the next refresh.
                trail->gameObject()->SetActive(false);
            }
        } else {
            entry->SetActive(false);
        }
    }
    Run::SetWeaponLevelCached(Storage::PlayerWeaponLevel.Value());
}

void WeaponMgr::Describe(engine::TypeBuilder<WeaponMgr>& t) {
    t.Field("axeWrapper", &WeaponMgr::axeWrapper)
        .Field("pickWrapper", &WeaponMgr::pickWrapper)
        .Field("axes", &WeaponMgr::axes)
        .Field("picks", &WeaponMgr::picks)
        .Field("currentWeapon", &WeaponMgr::currentWeapon)
        .Field("currentTrail", &WeaponMgr::currentTrail);
    t.Method("RefreshWeapon", &WeaponMgr::RefreshWeapon);
}

} // namespace Orvane
