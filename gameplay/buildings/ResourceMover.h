// A carrier: a worker figure that walks a fixed loop of waypoints for ever, carrying resource
// items in its own stack between factory pads. At its pickup pads the factory loads it up to its
// capacity, at its delivery pad the factory unloads it into its input; its own pickup zone also
// gathers loose items it passes. It may own a vehicle, which the hay ground drives.
#pragma once

#include <vector>

#include "platform/anim/Animator.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Types.h"
#include "platform/tween/Tween.h"

namespace Orvane {

class FactoryExchangeTrigger;
class PickableStack;
class ResourcePickup;
class Vehicle;

class ResourceMover : public engine::Behaviour {
public:
    // One point of the loop.
    struct MoverWaypoint {
        // World position; shifted by moveOffset when the loop is built.
        engine::Vector3 targetPos{0};
        // Seconds of the leg that ends here; computed when the loop is built.
        float moveTime = 0;
        // Seconds the carrier stands before it sets off towards this point.
        float stopTime = 0;
        static void Describe(engine::TypeBuilder<MoverWaypoint>& t);
    };

    // World units per second on every leg.
    float MoveSpeed = 3;
    // Takes the bools "isIdle" and "isRunning".
    engine::Ref<engine::Animator> animator;
    // The load.
    engine::Ref<PickableStack> stack;
    // Capacity in items, whatever they weigh.
    int Cap = 20;
    // The loop's points, in walking order.
    std::vector<MoverWaypoint> waypoints;
    // The endless loop, once built.
    engine::Sequence moveSequence;
    // Pads where the carrier is loaded, and the pad where it is unloaded; each may be empty.
    engine::Ref<FactoryExchangeTrigger> pickupTargetTrigger;
    engine::Ref<FactoryExchangeTrigger> pickupTargetTrigger2;
    engine::Ref<FactoryExchangeTrigger> deliveryTargetTrigger;
    // Optional: the vehicle the hay ground puts the carrier into.
    engine::Ref<Vehicle> vehicle;
    // Added once to every waypoint's position.
    engine::Vector3 moveOffset{0};
    // The carrier's pickup zone, switched on with the loop.
    engine::Ref<ResourcePickup> resourcePickup;

    // Factory pads may exchange with the carrier: false until the loop is built.
    bool ExchangeEnabled() const { return exchangeEnabled_; }
    // Cap minus the items held, never below 0.
    int CapLeft() const;
    // The items held reach Cap.
    bool CapReached() const;
    // `gob` is the object of one of the pickup pads (an empty pad matches nothing).
    bool MatchesPickupTrigger(const engine::GameObject* gob) const;
    // `gob` is the object of the delivery pad.
    bool MatchesDeliveryTrigger(const engine::GameObject* gob) const;
    void SetAnimationRunning();
    void SetAnimationIdle();

    static void Describe(engine::TypeBuilder<ResourceMover>& t);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // Waits 1.5 s of game time, then builds the loop.
    engine::Routine BuildLoop();

    bool exchangeEnabled_ = false;
};

} // namespace Orvane
