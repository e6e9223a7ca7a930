// The services of other managers that items, stacks and pickup zones call: the game manager's
// running flag, item spawner and collect haptic, the sound manager's collect sound and the
// player's collect pitch. Every call goes through here so that each manager takes its call
// over in one place as it is written; until then a call does nothing.
#pragma once

#include "gameplay/items/PickableType.h"
#include "platform/engine/Math.h"

namespace Orvane {

class Pickable;

namespace ItemServices {

// Whether the level is playable (the game manager's GameRunning); false without a live game
// manager.
bool GameRunning();
// Lends an item of the kind from the pool and places it (the game manager's SpawnPickable);
// null while nothing can lend one.
Pickable* SpawnPickable(PickableType type, engine::Vector3 position, bool animate);
// The throttled light haptic of a collected item (the game manager's WoodVibrate).
void WoodVibrate();
// The collect sound (the sound manager's PlayCollectSound).
void PlayCollectSound();
// Raises and returns the player's collect-sound pitch (the player's GetPitch); 1 without one.
float GetPitch();

} // namespace ItemServices
} // namespace Orvane
