// Registration of the player folder's component types.
#pragma once

namespace Orvane {

// Registers PlayerController, Character, WeaponMgr, NewWeaponPickup and Vehicle.
void RegisterPlayerTypes();

} // namespace Orvane
