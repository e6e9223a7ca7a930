// A resource item in the world: lent by the pool, thrown out by a hit or placed on a stack,
// collected by a pickup zone, and finally flown off or dropped back into the pool.
#pragma once

#include <cstdint>

#include "framework/constants/PickableType.h"
#include "framework/pools/PoolableObject.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypesFwd.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/Tween.h"

namespace Orvane {

class Pickable : public PoolableObject {
public:
    // The item's kind, authored on each pool template.
    PickableType Type = PickableType::WOOD;
    // Strength of the random push (newtons, continuous) when an item is thrown out.
    static inline float FORCE = 100;
    // Strength of the random spin (newton metres, continuous) when an item is thrown out.
    static inline float FORCE_ROTATIONAL = 60;
    // The solid collider with which a thrown item lands and rolls.
    engine::Ref<engine::Collider> collisionCollider;
    // The trigger by which pickup zones find the item; it sits on a direct child of the root.
    engine::Ref<engine::Collider> pickupTrigger;
    engine::Ref<engine::Rigidbody> rb;
    // The local scale recorded when the item first woke; restored each time it is lent.
    engine::Vector3 defaultScale{1};
    // Euler angles in degrees: the item's local rotation once it lies in a stack.
    engine::Vector3 bagpackRotation{0};
    // The running fly-and-despawn sequence, if any.
    engine::Sequence moveSequence;

    // A pickup zone may take the item.
    bool CanBePickedUp() const { return canBePickedUp_; }
    void SetCanBePickedUp(bool value) { canBePickedUp_ = value; }
    // Seconds of game time left until CanBePickedUp turns true.
    float CanBePickedUpTimer() const { return canBePickedUpTimer_; }
    void SetCanBePickedUpTimer(float value) { canBePickedUpTimer_ = value; }
    // Resource units the item stands for.
    int32_t Weight() const { return weight_; }
    void SetWeight(int32_t value) { weight_ = value; }
    // Rises every time the pool lends the item, so a delayed step can tell that the item it was
    // meant for has since gone back and been lent again.
    uint32_t LoanCount() const { return loanCount_; }

    // Places a freshly lent item at a world position; animate throws it out with a random push.
    void Initialize(engine::Vector3 position, bool animate);
    // The item is being collected; a player's collection counts into the resource totals.
    void PickUp(bool isPlayer);
    // Flies to a world point in 0.5 s and returns to the pool just before it arrives.
    void MoveToAndDespawn(engine::Vector3 targetPos);
    // Detaches from any parent, keeping the world placement, and returns to the pool.
    void DespawnImmediately();
    // Waits delay seconds of game time, then DespawnImmediately (the game never runs it).
    engine::Routine Despawn(float delay);

    static void Describe(engine::TypeBuilder<Pickable>& t);

protected:
    // Runs the pool object's hook (level-destroy subscription), then records defaultScale.
    void Awake() override;
    void OnSpawned() override;
    void Update() override;

private:
    // Kills the tweens of the item's transform and its fly-and-despawn sequence.
    void KillMotion();
    void SetCollidersEnabled(bool enabled);

    bool canBePickedUp_ = false;
    float canBePickedUpTimer_ = 0;
    int32_t weight_ = 1;
    uint32_t loanCount_ = 0;
};

// One subclass per pool template; each only carries the template's defaults.
class PickableWood : public Pickable {};
class PickableBrick : public Pickable {};
class PickableCorn : public Pickable {};
class PickableStone : public Pickable {};
class PickableTitanium : public Pickable {};
class PickableOil : public Pickable {};
class PickableIridium : public Pickable {};

} // namespace Orvane
