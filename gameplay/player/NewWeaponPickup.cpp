/*
 * On waking, shows one model for the stored weapon tier, then waits for a collider whose object
 * carries a Character. That touch writes the raised tier first and refreshes WeaponMgr afterwards,
 * because the refresh reads the tier back from Storage.
 */
#include "gameplay/player/NewWeaponPickup.h"

#include <algorithm>

#include "framework/persistence/Storage.h"
#include "gameplay/core/Requests.h"
#include "gameplay/player/Character.h"
#include "gameplay/player/WeaponMgr.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Types.h"
#include "platform/physics/Collider.h"

namespace Orvane {

using PersistenceStorage::Storage;

void NewWeaponPickup::Awake() {
    const bool forest = Storage::LevelTotal.Value() < 8;
    if (engine::GameObject* w = axeWrapper.Get()) w->SetActive(forest);
    if (engine::GameObject* w = pickWrapper.Get()) w->SetActive(!forest);
    const auto& shown = forest ? axes : picks;
    const int tier = Storage::PlayerWeaponLevel.Value();
    // At tier 1, entry 0 is switched off and entry 1 on. At tier 2 neither index matches, so both
    // are hidden; entries beyond the first two are left as they were.
    for (size_t i = 0; i < shown.size() && i < 2; ++i)
        if (engine::GameObject* entry = shown[i].Get()) entry->SetActive(static_cast<int>(i) == tier);
}

void NewWeaponPickup::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetComponent<Character>()) return;
    // Taken already in this step (another collider of the avatar): the object goes at the end
    // of the frame, and the tier must rise once.
    if (gameObject()->IsDestroyPending()) return;
    // The tier stops at 2: 0 becomes 1, 1 becomes 2, and 2 stays 2.
    Storage::PlayerWeaponLevel.SetValue(std::min(Storage::PlayerWeaponLevel.Value() + 1, 2));
    Storage::PreviousWeaponUnlockedLevel.SetValue(Storage::LevelTotal.Value());
    if (WeaponMgr* weapons = WeaponMgr::Instance().Get()) weapons->RefreshWeapon();
    Requests::ShowNewWeaponDialog();
    engine::Destroy(gameObject());
}

void NewWeaponPickup::Describe(engine::TypeBuilder<NewWeaponPickup>& t) {
    t.Field("axeWrapper", &NewWeaponPickup::axeWrapper)
        .Field("pickWrapper", &NewWeaponPickup::pickWrapper)
        .Field("axes", &NewWeaponPickup::axes)
        .Field("picks", &NewWeaponPickup::picks);
}

} // namespace Orvane
