// Lending resource items from the game pool: the pool template of each kind, the item thrown out
// into the level, the "+N" label beside it.
#pragma once

#include "framework/constants/PickableType.h"
#include "platform/engine/Math.h"

namespace Orvane {

class Pickable;

namespace Items {

// Pool template name of a resource kind ("PickableWood" for NONE and unknown kinds).
const char* PickableTemplateName(PickableType type);
// Lends a resource item from the game pool and places it (thrown out when `animate`); null
// without a game pool or when the pool has no such template.
Pickable* SpawnPickable(PickableType type, engine::Vector3 position, bool animate);
// As SpawnPickable, for what the level itself hands out (piles, stacks, trees, stones): nothing
// while no game manager runs the scene.
Pickable* SpawnPickableInRun(PickableType type, engine::Vector3 position, bool animate);
// Throws out `count` items of the kind from `position`; stops as soon as no game manager runs
// the scene.
void SpawnPickablesInRun(PickableType type, engine::Vector3 position, int count);
// A pooled "+amount" label with the kind's icon at `position`; nothing without a game pool.
void ShowPickupAnimation(PickableType type, engine::Vector3 position, int amount);

} // namespace Items
} // namespace Orvane
