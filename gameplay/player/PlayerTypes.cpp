/*
 * Makes the component classes known to the engine by name, and gives Requests a callback into the
 * player's pitch counter.
 */
#include "gameplay/player/PlayerTypes.h"

#include "gameplay/core/Requests.h"
#include "gameplay/player/Character.h"
#include "gameplay/player/NewWeaponPickup.h"
#include "gameplay/player/PlayerController.h"
#include "gameplay/player/Vehicle.h"
#include "gameplay/player/WeaponMgr.h"
#include "platform/engine/Types.h"

namespace Orvane {

void RegisterPlayerTypes() {
    engine::RegisterType<PlayerController, engine::Behaviour>("PlayerController");
    engine::RegisterType<Character, engine::Behaviour>("Character");
    engine::RegisterType<WeaponMgr, engine::Behaviour>("WeaponMgr");
    engine::RegisterType<NewWeaponPickup, engine::Behaviour>("NewWeaponPickup");
    engine::RegisterType<Vehicle, engine::Behaviour>("Vehicle");
    // Every item that flies into a stack raises the live player's collect pitch.
    Requests::collectPitch = [] {
        // Looked up on every call and not captured, so the callback can be installed before a
        // player exists. Without one the pitch is 1.
        auto player = PlayerController::Instance();
        return player ? player->GetPitch() : 1.0f;
    };
}

} // namespace Orvane
