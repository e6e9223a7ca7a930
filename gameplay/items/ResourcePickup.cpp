/*
 * Gathers loose items around a zone. While the game runs, Update queries a sphere at intervals,
 * goes from each trigger it hits to the item above it, and passes those that can be picked up and
 * match the filter first to PickUp and then to the stack.
 */
#include "gameplay/items/ResourcePickup.h"

#include "gameplay/core/Requests.h"
#include "gameplay/core/RunState.h"
#include "gameplay/items/Pickable.h"
#include "gameplay/items/PickableStack.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/physics/Physics.h"

namespace Orvane {

namespace {
// Seconds of real time between the collect sounds of the items taken in one check.
constexpr float kSoundStep = 0.03f;
} // namespace

void ResourcePickup::Describe(engine::TypeBuilder<ResourcePickup>& t) {
    t.Field("nextCheckIn", &ResourcePickup::nextCheckIn)
        .Field("treePartsMask", &ResourcePickup::treePartsMask)
        .Field("stack", &ResourcePickup::stack)
        .Field("pickupCheckInterval", &ResourcePickup::pickupCheckInterval)
        .Field("pickupRadius", &ResourcePickup::pickupRadius)
        .Field("animateMove", &ResourcePickup::animateMove)
        .Field("animateScale", &ResourcePickup::animateScale)
        .Field("despawn", &ResourcePickup::despawn)
        .Field("playSound", &ResourcePickup::playSound)
        .Field("pickableFilter", &ResourcePickup::pickableFilter)
        .Field("IsPlayer", &ResourcePickup::IsPlayer);
}

void ResourcePickup::Update() {
    if (!Run::GameRunning()) return;
    const float now = engine::Time::time();
    if (!(now > nextCheckIn)) return;
    // Set before the stack is checked, so a zone without a stack also waits out the interval.
    // Counting from now means a long frame causes one check, not several to catch up.
    nextCheckIn = now + pickupCheckInterval;
    PickableStack* target = stack.Get();
    if (!target) return;

    const int found =
        engine::Physics::OverlapSphereNonAlloc(transform()->position(), pickupRadius, results, treePartsMask);
    int taken = 0;
    // Only the first found entries belong to this query; later ones may be left over from an
    // earlier check.
    for (int i = 0; i < found; ++i) {
        // The pickup trigger sits on a direct child of the item's root.
        engine::Transform* parent = results[static_cast<size_t>(i)]->transform()->parent();
        Pickable* item = parent ? parent->gameObject()->GetComponent<Pickable>() : nullptr;
        if (!item || !item->CanBePickedUp()) continue;
        if (pickableFilter != PickableType::NONE && pickableFilter != item->Type) continue;
        ++taken;
        item->PickUp(IsPlayer);
        // The count already includes this item, so the first sounds after 0.03 s and the third
        // after 0.09 s.
        target->AddPickable(item, animateMove, animateScale, despawn, playSound,
                            kSoundStep * static_cast<float>(taken), Requests::GetPitch());
    }
}

} // namespace Orvane
