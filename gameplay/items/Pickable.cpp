#include "gameplay/items/Pickable.h"

#include "framework/constants/Const.h"
#include "framework/pools/GamePool.h"
#include "gameplay/items/RandomPoints.h"
#include "gameplay/items/ResourceMgr.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/tween/DO.h"

namespace Orvane {

namespace {
// Seconds after placing before a pickup zone may take an item.
constexpr float kPickupDelay = 0.2f;
// An item that falls below this world height has left the level.
constexpr float kLostHeight = -30.0f;
// Flight to a delivery point: its length, and the moment the item vanishes just before it lands.
constexpr float kFlyDuration = 0.5f;
constexpr float kFlyDespawnAt = 0.45f;
} // namespace

void Pickable::Describe(engine::TypeBuilder<Pickable>& t) {
    t.Field("Type", &Pickable::Type)
        .Field("collisionCollider", &Pickable::collisionCollider)
        .Field("pickupTrigger", &Pickable::pickupTrigger)
        .Field("rb", &Pickable::rb)
        .Field("defaultScale", &Pickable::defaultScale)
        .Field("bagpackRotation", &Pickable::bagpackRotation)
        .Field("Weight", &Pickable::weight_);
}

void Pickable::Awake() {
    PoolableObject::Awake();
    defaultScale = transform()->localScale();
}

void Pickable::OnSpawned() {
    ++loanCount_;
    KillMotion();
    transform()->SetLocalScale(defaultScale);
    if (auto* trigger = pickupTrigger.Get()) trigger->SetEnabled(true);
}

void Pickable::KillMotion() {
    engine::Tweens::Kill(transform());
    moveSequence.Kill();
}

void Pickable::SetCollidersEnabled(bool enabled) {
    if (auto* c = collisionCollider.Get()) c->SetEnabled(enabled);
    if (auto* c = pickupTrigger.Get()) c->SetEnabled(enabled);
}

void Pickable::Initialize(engine::Vector3 position, bool animate) {
    KillMotion();
    transform()->SetPosition(position);
    SetCollidersEnabled(true);
    canBePickedUp_ = false;
    canBePickedUpTimer_ = kPickupDelay;
    auto* body = rb.Get();
    if (!body) return;
    if (!animate) {
        body->SetIsKinematic(true);
        return;
    }
    body->SetIsKinematic(false);
    // Both in the item's own axes, spread over the next fixed step.
    body->AddRelativeForce(RandomPoints::OnUnitSphere() * FORCE, engine::ForceMode::Force);
    body->AddRelativeTorque(RandomPoints::OnUnitSphere() * FORCE_ROTATIONAL, engine::ForceMode::Force);
}

void Pickable::Update() {
    if (!canBePickedUp_) {
        canBePickedUpTimer_ -= engine::Time::deltaTime();
        if (canBePickedUpTimer_ <= 0) canBePickedUp_ = true;
    }
    if (transform()->position().y < kLostHeight) {
        // Through the ground or off the level: straight back to the pool, parent and all.
        if (auto pool = GamePool::Instance(); pool && pool->Owns(*gameObject())) pool->Despawn(gameObject());
    }
}

void Pickable::PickUp(bool isPlayer) {
    if (isPlayer) {
        if (auto mgr = ResourceMgr::Instance()) mgr->AddResource(Type, weight_);
    }
    engine::Tweens::Kill(transform());
    SetCollidersEnabled(false);
    if (auto* body = rb.Get()) body->SetIsKinematic(true);
    // CanBePickedUp stays true; with the trigger off no zone finds the item again.
}

void Pickable::MoveToAndDespawn(engine::Vector3 targetPos) {
    KillMotion();
    engine::Transform* t = transform();
    engine::Tween rise = engine::DO::MoveY(t, targetPos.y, kFlyDuration);
    if (auto* curves = Constants::Const::Curves()) rise.SetEase(curves->woodFlyToBackpack);
    engine::Ref<Pickable> self(this);
    moveSequence = engine::DO::Sequence()
                       .Insert(0, engine::DO::MoveX(t, targetPos.x, kFlyDuration))
                       .Insert(0, rise)
                       .Insert(0, engine::DO::MoveZ(t, targetPos.z, kFlyDuration))
                       .InsertCallback(kFlyDespawnAt, [self] {
                           if (auto* p = self.Get()) p->DespawnImmediately();
                       });
}

void Pickable::DespawnImmediately() {
    transform()->SetParent(nullptr, true);
    if (auto pool = GamePool::Instance(); pool && pool->Owns(*gameObject())) pool->Despawn(gameObject());
}

engine::Routine Pickable::Despawn(float delay) {
    co_await engine::WaitForSeconds(delay);
    DespawnImmediately();
}

} // namespace Orvane
