// A pickup zone on the player or a carrier: every few moments it collects the collectable items
// around it into its stack, with no capacity limit.
#pragma once

#include <array>

#include "framework/constants/PickableType.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"
#include "platform/physics/Collider.h"

namespace Orvane {

class PickableStack;

class ResourcePickup : public engine::Behaviour {
public:
    // Game time after which the next check runs.
    float nextCheckIn = 0;
    // Reused buffer of the overlap query; hits beyond its size wait for the next check.
    std::array<engine::Collider*, 30> results{};
    // Layers the query considers: those of the items' pickup triggers.
    int treePartsMask = 0;
    // Where collected items go.
    engine::Ref<PickableStack> stack;
    // Seconds of game time between checks.
    float pickupCheckInterval = 0;
    // Radius of the query sphere around the zone's position, in world units.
    float pickupRadius = 0;
    // Collected items fly into their slot.
    bool animateMove = true;
    // Collected items shrink on the way.
    bool animateScale = true;
    // Collected items go back to the pool 0.6 s after being added.
    bool despawn = true;
    // Each collected item plays the collect sound.
    bool playSound = false;
    // Only items of this kind; NONE takes every kind.
    PickableType pickableFilter = PickableType::NONE;
    // The zone belongs to the player: collected items count into the resource totals.
    bool IsPlayer = false;

    static void Describe(engine::TypeBuilder<ResourcePickup>& t);

protected:
    void Update() override;
};

} // namespace Orvane
