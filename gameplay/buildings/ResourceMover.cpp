/*
 * Turns a list of waypoints into one endless tween sequence that moves a carrier, turns it and
 * switches its animation. Start launches a routine that waits, places the carrier on the last
 * point, lays the legs end to end on the sequence's time line and only then opens the carrier to
 * exchanges. The remaining methods answer questions about load and pads from the stack and the pad
 * handles, and change nothing. The sequence lives until the component is destroyed.
 */
#include "gameplay/buildings/ResourceMover.h"

#include "gameplay/buildings/FactoryExchangeTrigger.h"
#include "gameplay/items/PickableStack.h"
#include "gameplay/items/ResourcePickup.h"
#include "gameplay/player/Vehicle.h"
#include "gameplay/workers/LoadChecks.h"
#include "platform/tween/DO.h"

namespace Orvane {

namespace {
// Seconds of game time between the carrier's start and its loop.
constexpr float kStartDelay = 1.5f;
// Points this close count as one: the leg has no direction.
constexpr float kSamePoint = 0.00001f;

// Compares the ids of the objects that carry the pad component, so a caller needs just the object
// it touched.
bool IsPadObject(const engine::Ref<FactoryExchangeTrigger>& pad, const engine::GameObject* gob) {
    const FactoryExchangeTrigger* p = pad.Get();
    return p && gob && p->gameObject()->GetInstanceID() == gob->GetInstanceID();
}
} // namespace

void ResourceMover::MoverWaypoint::Describe(engine::TypeBuilder<MoverWaypoint>& t) {
    t.Field("targetPos", &MoverWaypoint::targetPos)
        .Field("moveTime", &MoverWaypoint::moveTime)
        .Field("stopTime", &MoverWaypoint::stopTime);
}

void ResourceMover::Awake() {
    LoadChecks::Require(*this, "ResourceMover", "stack", stack);
    // The stack still works; only its per-frame re-placement stops.
    if (PickableStack* s = stack.Get()) s->SetEnabled(false);
}

void ResourceMover::Start() {
    if (Vehicle* v = vehicle.Get()) v->GetOutCar();
    StartRoutine(BuildLoop());
}

engine::Routine ResourceMover::BuildLoop() {
    co_await engine::WaitForSeconds(kStartDelay);
    // Without points there is no loop: the carrier stays and never exchanges.
    if (waypoints.empty()) co_return;
    engine::Transform* t = transform();
    // The last point is not shifted yet, so the offset is added here by hand; the loop below
    // shifts the stored points themselves.
    t->SetPosition(waypoints.back().targetPos + moveOffset);

    moveSequence = engine::DO::Sequence();
    moveSequence.SetTarget(this);
    engine::Ref<ResourceMover> self(this);
    float at = 0;
    for (size_t i = 0; i < waypoints.size(); ++i) {
        MoverWaypoint& point = waypoints[i];
        // Shifted in place, and from here on the stored value includes the offset. That is why the
        // next leg can read waypoints[i - 1] as it is, and why the loop must be built once per
        // carrier: a second build would shift the points again.
        point.targetPos += moveOffset;
        // A point without a stop gets no idle callback, so the run animation carries on through
        // it.
        if (point.stopTime > 0)
            moveSequence.InsertCallback(at, [self] {
                if (ResourceMover* m = self.Get()) m->SetAnimationIdle();
            });
        const engine::Vector3 from = i == 0 ? t->position() : waypoints[i - 1].targetPos;
        const engine::Vector3 leg = point.targetPos - from;
        // With the speed at 3, a leg of 6 units takes 2 seconds. If the stop before it is 1 second
        // and the leg begins at time 4, the carrier idles at 4, runs from 5 and arrives at 7,
        // where the next leg begins.
        const float length = engine::Distance(point.targetPos, from);
        const engine::Vector3 direction = length <= kSamePoint ? engine::Vector3(0) : leg / length;
        point.moveTime = length / MoveSpeed;
        moveSequence.Insert(
            at + point.stopTime,
            engine::DO::Move(t, point.targetPos, point.moveTime).SetEase(engine::Ease::Linear));
        // The direction is captured by value when the loop is built, so the callback works
        // unchanged on each pass.
        moveSequence.InsertCallback(at + point.stopTime, [self, direction] {
            ResourceMover* m = self.Get();
            if (!m) return;
            m->SetAnimationRunning();
            // A leg of no length keeps the facing the carrier has.
            if (engine::SqrMagnitude(direction) > 0)
                m->transform()->SetLocalRotation(engine::Quat::LookRotation(direction));
        });
        at += point.stopTime + point.moveTime;
    }
    // The last leg ends where the carrier was placed: every pass starts where the last one ended.
    moveSequence.SetLoops(-1, engine::LoopType::Restart);
    // Zone and exchanges open together, after the placement above; with no waypoints neither opens
    // here.
    if (ResourcePickup* zone = resourcePickup.Get()) zone->SetEnabled(true);
    exchangeEnabled_ = true;
}

void ResourceMover::OnDestroy() {
    // The sequence loops without end, so it has to be stopped by hand when its carrier goes.
    moveSequence.Kill();
}

int ResourceMover::CapLeft() const {
    const PickableStack* s = stack.Get();
    // Without a stack the carrier counts as empty. With Cap at 20, 23 held items give 0 rather
    // than -3.
    const int left = Cap - (s ? s->PickableCount() : 0);
    return left > 0 ? left : 0;
}

bool ResourceMover::CapReached() const {
    const PickableStack* s = stack.Get();
    return (s ? s->PickableCount() : 0) >= Cap;
}

bool ResourceMover::MatchesPickupTrigger(const engine::GameObject* gob) const {
    return IsPadObject(pickupTargetTrigger, gob) || IsPadObject(pickupTargetTrigger2, gob);
}

bool ResourceMover::MatchesDeliveryTrigger(const engine::GameObject* gob) const {
    return IsPadObject(deliveryTargetTrigger, gob);
}

void ResourceMover::SetAnimationRunning() {
    if (engine::Animator* a = animator.Get()) {
        // The two bools are set as a pair so that one of them is true at a time; SetAnimationIdle
        // mirrors this.
        a->SetBool("isIdle", false);
        a->SetBool("isRunning", true);
    }
}

void ResourceMover::SetAnimationIdle() {
    if (engine::Animator* a = animator.Get()) {
        a->SetBool("isIdle", true);
        a->SetBool("isRunning", false);
    }
}

void ResourceMover::Describe(engine::TypeBuilder<ResourceMover>& t) {
    t.Field("MoveSpeed", &ResourceMover::MoveSpeed)
        .Field("animator", &ResourceMover::animator)
        .Field("stack", &ResourceMover::stack)
        .Field("Cap", &ResourceMover::Cap)
        .Field("waypoints", &ResourceMover::waypoints)
        .Field("pickupTargetTrigger", &ResourceMover::pickupTargetTrigger)
        .Field("pickupTargetTrigger2", &ResourceMover::pickupTargetTrigger2)
        .Field("deliveryTargetTrigger", &ResourceMover::deliveryTargetTrigger)
        .Field("vehicle", &ResourceMover::vehicle)
        .Field("moveOffset", &ResourceMover::moveOffset)
        .Field("resourcePickup", &ResourceMover::resourcePickup)
        .Field("ExchangeEnabled", &ResourceMover::exchangeEnabled_);
    t.Method("SetAnimationRunning", &ResourceMover::SetAnimationRunning)
        .Method("SetAnimationIdle", &ResourceMover::SetAnimationIdle);
}

} // namespace Orvane
