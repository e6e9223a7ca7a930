// The weapon manager: shows the axe (forest) or pick (mine) model of the stored weapon tier and
// hands out that weapon's trail to the avatar's swing.
#pragma once

#include <vector>

#include "framework/base/SceneSingleton.h"
#include "platform/anim/TrailRenderer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace Orvane {

class WeaponMgr : public SceneSingleton<WeaponMgr> {
public:
    // The objects holding the axe and the pick models.
    engine::Ref<engine::GameObject> axeWrapper;
    engine::Ref<engine::GameObject> pickWrapper;
    // The models by weapon tier.
    std::vector<engine::Ref<engine::GameObject>> axes;
    std::vector<engine::Ref<engine::GameObject>> picks;
    // The model shown now and the trail inside it.
    engine::Ref<engine::GameObject> currentWeapon;
    engine::Ref<engine::TrailRenderer> currentTrail;

    // Shows the model of the stored tier for the level counter's world and picks its trail.
    void RefreshWeapon();

    static void Describe(engine::TypeBuilder<WeaponMgr>& t);

protected:
    // Registers the singleton, then follows level loads (subscribed once, before the avatar).
    void Awake() override;
    void OnDestroy() override;

private:
    void OnLevelLoaded();
};

} // namespace Orvane
