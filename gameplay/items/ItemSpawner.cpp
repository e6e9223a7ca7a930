/*
 * Turns a resource kind into a pool template name, borrows a copy and sets it up as an item in the
 * world. The InRun variants first check that a run is current and then take the same path, while
 * the plain spawn and the label need only the pool. Callers must expect null from the spawns that
 * return an item.
 */
#include "gameplay/items/ItemSpawner.h"

#include "framework/pools/GamePool.h"
#include "gameplay/core/RunState.h"
#include "gameplay/items/Pickable.h"
#include "gameplay/items/PickupAnimation.h"

namespace Orvane::Items {

using namespace engine;

const char* PickableTemplateName(PickableType type) {
    switch (type) {
    case PickableType::BRICK:
        return "PickableBrick";
    case PickableType::CORN:
        return "PickableCorn";
    case PickableType::STONE:
        return "PickableStone";
    case PickableType::BREAD:
        return "PickableBread";
    case PickableType::TITANIUM:
        return "PickableTitanium";
    case PickableType::OIL:
        return "PickableOil";
    case PickableType::IRIDIUM:
        return "PickableIridium";
    // WOOD has no case of its own and lands here along with NONE.
    default:
        return "PickableWood";
    }
}

Pickable* SpawnPickable(PickableType type, Vector3 position, bool animate) {
    auto pool = GamePool::Instance();
    if (!pool) return nullptr;
    GameObject* copy = pool->Spawn(PickableTemplateName(type));
    Pickable* p = copy ? copy->GetComponent<Pickable>() : nullptr;
    if (!p) return nullptr;
    // A pooled item keeps the weight of its last loan, since Pickable's OnSpawned does not reset
    // it.
    p->SetWeight(1);
    // Starts the short delay before pickup and turns both colliders back on, which PickUp had
    // switched off.
    p->Initialize(position, animate);
    return p;
}

Pickable* SpawnPickableInRun(PickableType type, Vector3 position, bool animate) {
    return RunState::Current() ? SpawnPickable(type, position, animate) : nullptr;
}

void SpawnPickablesInRun(PickableType type, Vector3 position, int count) {
    for (int i = 0; i < count; ++i) {
        // Asked again for every item: an item's own hooks may run while it is lent.
        if (!RunState::Current()) return;
        // The result is ignored, so one failed loan does not end the loop; a count of zero or less
        // spawns nothing.
        SpawnPickable(type, position, true);
    }
}

void ShowPickupAnimation(PickableType type, Vector3 position, int amount) {
    GamePool* pool = GamePool::Instance().Get();
    if (!pool) return;
    GameObject* copy = pool->Spawn("PickupAnimation");
    PickupAnimation* label = copy ? copy->GetComponent<PickupAnimation>() : nullptr;
    if (!label) return;
    copy->transform()->SetPosition(position);
    label->Initialize(type, amount);
}

} // namespace Orvane::Items
