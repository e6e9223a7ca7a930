/*
 * Registers the item component types with the engine, each with its base type and a name string.
 * The name is separate from the C++ class name, so renaming a class leaves the string as it was.
 */
#include "gameplay/items/ItemsTypes.h"

#include "gameplay/items/Pickable.h"
#include "gameplay/items/PickablePile.h"
#include "gameplay/items/PickableStack.h"
#include "gameplay/items/PickableStackModifier.h"
#include "gameplay/items/PickupAnimation.h"
#include "gameplay/items/ResourceMgr.h"
#include "gameplay/items/ResourcePanelEntry.h"
#include "gameplay/items/ResourcePickup.h"
#include "platform/engine/Types.h"

namespace Orvane {

void RegisterItemsTypes() {
    engine::RegisterType<Pickable, PoolableObject>("Pickable");
    // The kind classes have empty bodies, so registering one does not set its kind: a new
    // PickableBrick still has Type WOOD until its template's data changes it.
    engine::RegisterType<PickableWood, Pickable>("PickableWood");
    engine::RegisterType<PickableBrick, Pickable>("PickableBrick");
    engine::RegisterType<PickableCorn, Pickable>("PickableCorn");
    engine::RegisterType<PickableStone, Pickable>("PickableStone");
    engine::RegisterType<PickableTitanium, Pickable>("PickableTitanium");
    engine::RegisterType<PickableOil, Pickable>("PickableOil");
    engine::RegisterType<PickableIridium, Pickable>("PickableIridium");
    engine::RegisterType<PickableStack, engine::Behaviour>("PickableStack");
    engine::RegisterType<PickableStackModifier, engine::Behaviour>("PickableStackModifier");
    // Registered with engine::Behaviour as its base, not PickableStackModifier.
    engine::RegisterType<LumbermillPickableStackModifier, engine::Behaviour>(
        "LumbermillPickableStackModifier");
    engine::RegisterType<PickablePile, engine::Behaviour>("PickablePile");
    engine::RegisterType<ResourcePickup, engine::Behaviour>("ResourcePickup");
    // Has the pooled base, like Pickable, because ShowPickupAnimation borrows the label from the
    // game pool.
    engine::RegisterType<PickupAnimation, PoolableObject>("PickupAnimation");
    engine::RegisterType<ResourceMgr, engine::Behaviour>("ResourceMgr");
    engine::RegisterType<ResourcePanelEntry, engine::Behaviour>("ResourcePanelEntry");
}

} // namespace Orvane
