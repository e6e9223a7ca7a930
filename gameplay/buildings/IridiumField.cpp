/*
 * Runs the rental ride through the field and the reset after it. IridiumField keeps the list of
 * nodes in the open parts. IridiumFieldActivator starts the ride in OnAllCollected, ends it in
 * OnPlayerLeftTheField, which the entry trigger calls on exit, and lets the countdown's end call
 * Refill, which locks the site and respawns the listed nodes. The player's speed is shared state:
 * slowed_ records that this activator lowered it, so that it can be given back on leaving or on
 * destruction.
 */
#include "gameplay/buildings/IridiumField.h"

#include "gameplay/buildings/IridiumNode.h"
#include "gameplay/buildings/Unlockable.h"
#include "gameplay/player/Character.h"
#include "gameplay/player/PlayerController.h"
#include "gameplay/player/Vehicle.h"
#include "gameplay/workers/LoadChecks.h"
#include "platform/engine/Types.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/tween/DO.h"

namespace Orvane {

namespace {
// The hop into the vehicle: its length, and how high the avatar rises at its middle.
constexpr float kHopDuration = 1.0f;
constexpr float kHopHeight = 1.0f;
// The vehicle drives at this share of the player's speed.
constexpr float kDrivingShare = 0.4f;
// After the hop the avatar heads for the mesh point nearest a spot just behind it.
constexpr engine::Vector3 kFirstDestinationStep{0, 0, -0.1f};
// A search radius around that spot, ten times the step itself, so a small gap in the mesh does not
// leave the avatar without a destination.
constexpr float kFirstDestinationSearch = 1.0f;
// The parked vehicle grows back over this long.
constexpr float kVehicleRegrowDuration = 1.0f;

void ShowAll(const std::vector<engine::Ref<engine::GameObject>>& objects, bool show) {
    for (const auto& ref : objects)
        if (engine::GameObject* g = ref.Get()) g->SetActive(show);
}

void AppendNodes(std::vector<engine::Ref<IridiumNode>>& to,
                 const std::vector<engine::Ref<IridiumNode>>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

void RequireNodes(const engine::Component& c, const char* field,
                  const std::vector<engine::Ref<IridiumNode>>& nodes) {
    // An empty list passes here; only entries that refer to nothing are reported. That lets a
    // field have no side nodes, while Awake checks separately that the middle has some.
    for (const auto& node : nodes)
        if (!node) LoadChecks::Fail(c, "IridiumField", field, "names nothing");
}
} // namespace

void IridiumField::Awake() {
    LoadChecks::Require(*this, "IridiumField", "leftUnlockable", leftUnlockable);
    LoadChecks::Require(*this, "IridiumField", "rightUnlockable", rightUnlockable);
    if (midNodes.empty()) LoadChecks::Fail(*this, "IridiumField", "midNodes", "is empty");
    RequireNodes(*this, "midNodes", midNodes);
    RequireNodes(*this, "leftNodes", leftNodes);
    RequireNodes(*this, "rightNodes", rightNodes);
    // The sites are asked for their state right away, so a side that is already unlocked is in the
    // list from the start.
    Initialize();
}

void IridiumField::Initialize() {
    // Starting over from the middle nodes makes repeated calls harmless to the list: with 10
    // middle and 5 left nodes and only the left side open, it holds 15 after each call. Appending
    // to the old list would add the same nodes again.
    CurrentNodes = midNodes;
    const Unlockable* left = leftUnlockable.Get();
    const Unlockable* right = rightUnlockable.Get();
    if (left && left->Unlocked()) {
        AppendNodes(CurrentNodes, leftNodes);
        ShowAll(leftSideStones, false);
    }
    if (right && right->Unlocked()) {
        AppendNodes(CurrentNodes, rightNodes);
        ShowAll(rightSideStones, false);
    }
}

void IridiumField::Describe(engine::TypeBuilder<IridiumField>& t) {
    t.Field("midNodes", &IridiumField::midNodes)
        .Field("leftNodes", &IridiumField::leftNodes)
        .Field("rightNodes", &IridiumField::rightNodes)
        .Field("CurrentNodes", &IridiumField::CurrentNodes)
        .Field("leftUnlockable", &IridiumField::leftUnlockable)
        .Field("rightUnlockable", &IridiumField::rightUnlockable)
        .Field("leftSideStones", &IridiumField::leftSideStones)
        .Field("rightSideStones", &IridiumField::rightSideStones);
    t.Method("Initialize", &IridiumField::Initialize);
}

void IridiumFieldActivator::Awake() {
    LoadChecks::Require(*this, "IridiumFieldActivator", "iridiumField", iridiumField);
    LoadChecks::Require(*this, "IridiumFieldActivator", "unlockable", unlockable);
    LoadChecks::Require(*this, "IridiumFieldActivator", "placeholderVehicle", placeholderVehicle);
    LoadChecks::Require(*this, "IridiumFieldActivator", "targetPlayerJumpPosition", targetPlayerJumpPosition);
    LoadChecks::Require(*this, "IridiumFieldActivator", "refillImage", refillImage);
    LoadChecks::Require(*this, "IridiumFieldActivator", "refillImageWrapper", refillImageWrapper);
}

void IridiumFieldActivator::OnAllCollected() {
    PlayerController* player = PlayerController::Instance().Get();
    Character* avatar = player ? player->character.Get() : nullptr;
    // Without a player or avatar nothing has been touched yet, so the parked vehicle stays in
    // view.
    if (!avatar) return;
    if (engine::GameObject* parked = placeholderVehicle.Get()) parked->SetActive(false);
    engine::Ref<engine::NavMeshAgent> agent = avatar->agent;
    // An enabled agent steers the transform itself and would work against the tweens, so it is off
    // for the length of the hop.
    if (engine::NavMeshAgent* a = agent.Get()) a->SetEnabled(false);

    engine::Transform* body = avatar->transform();
    const float y0 = body->position().y;
    const engine::Transform* target = targetPlayerJumpPosition.Get();
    // Only x and z of the landing are used. Without a landing point the avatar hops up and down on
    // the spot.
    const engine::Vector3 landing = target ? target->position() : body->position();
    engine::DO::MoveX(body, landing.x, kHopDuration);
    engine::DO::MoveZ(body, landing.z, kHopDuration);
    engine::Ref<engine::Transform> bodyRef(body);
    // The height runs in two halves: from 0.2 it rises to 1.2 in 0.5 s and is back at 0.2 after 1
    // s. The fall starts only when the rise is complete, since two height tweens at once would
    // fight over y. It returns to the take-off height, not to that of the landing point.
    engine::DO::MoveY(body, y0 + kHopHeight, kHopDuration / 2).OnComplete([bodyRef, y0] {
        if (engine::Transform* b = bodyRef.Get()) engine::DO::MoveY(b, y0, kHopDuration / 2);
    });
    // Called as the hop begins, not at the landing.
    avatar->GetInCar(false);

    engine::Ref<PlayerController> playerRef(player);
    engine::Ref<IridiumFieldActivator> self(this);
    // Picks up at the moment the hop ends, so its delay must match the length of the tweens.
    // Agent, player and activator are held as Refs and checked one by one, because each could be
    // gone a second later. The final false keeps the delay in scaled game time.
    engine::DO::DelayedCall(
        kHopDuration,
        [agent, playerRef, self] {
            engine::NavMeshAgent* a = agent.Get();
            if (a) a->SetEnabled(true);
            if (PlayerController* p = playerRef.Get()) {
                // Computed from the default speed rather than the current one, so repeated rentals
                // do not multiply: a default of 5 gives 2 each time.
                p->speed = p->DefaultSpeed() * kDrivingShare;
                if (IridiumFieldActivator* activator = self.Get()) activator->slowed_ = true;
            }
            if (!a) return;
            nav::NavMeshHit hit;
            // The agent has to be enabled before it can take a destination. The step is along the
            // world's z axis, whichever way the avatar faces. If no mesh point is in reach, no
            // destination is set.
            if (nav::NavMesh::SamplePosition(a->transform()->position() + kFirstDestinationStep, hit,
                                             kFirstDestinationSearch, nav::NavMesh::AllAreas))
                a->SetDestination(hit.position);
        },
        false)
        .SetTarget(this);
}

void IridiumFieldActivator::OnPlayerLeftTheField() {
    PlayerController* player = PlayerController::Instance().Get();
    Character* avatar = player ? player->character.Get() : nullptr;
    const Vehicle* car = avatar ? avatar->vehicle.Get() : nullptr;
    // An avatar that walks out on foot stops here, so it neither changes the speed nor restarts a
    // running countdown. A car can only have been found through a player and an avatar, so both
    // are valid from here on.
    if (!car || !car->IsInCar()) return;
    player->speed = player->DefaultSpeed();
    slowed_ = false;
    avatar->GetOutCar();

    if (engine::GameObject* wrapper = refillImageWrapper.Get()) wrapper->SetActive(true);
    engine::Image* ring = refillImage.Get();
    if (!ring) return;
    // An earlier countdown on this ring is dropped first, so that two tweens do not write the same
    // fill amount.
    engine::Tweens::Kill(ring);
    ring->fillAmount = 1;
    engine::Ref<IridiumFieldActivator> self(this);
    // The ring doubles as the timer: it empties evenly from 1 to 0, standing at 0.6 after 4 of 10
    // seconds, and its completion triggers the refill. That makes refillImage necessary for the
    // refill and not just for the display.
    engine::DO::FillAmount(
        ring, [ring] { return ring->fillAmount; }, [ring](float v) { ring->fillAmount = v; }, 0.0f,
        RefillTime)
        .SetEase(engine::Ease::Linear)
        .OnComplete([self] {
            if (IridiumFieldActivator* activator = self.Get()) activator->Refill();
        });
}

void IridiumFieldActivator::OnDestroy() {
    // Outside a slowed ride the speed is not this activator's to change, so it is left alone.
    if (!slowed_) return;
    slowed_ = false;
    if (PlayerController* player = PlayerController::Instance().Get()) player->speed = player->DefaultSpeed();
}

void IridiumFieldActivator::Refill() {
    if (engine::GameObject* wrapper = refillImageWrapper.Get()) wrapper->SetActive(false);
    if (Unlockable* site = unlockable.Get()) site->LockAgain();
    if (engine::GameObject* parked = placeholderVehicle.Get()) {
        parked->SetActive(true);
        engine::Transform* t = parked->transform();
        // The order matters: a growth still running is stopped, then the scale is read, and only
        // then set to zero. Reading it after the zero would make the vehicle grow to nothing.
        engine::Tweens::Kill(t);
        const engine::Vector3 scale = t->localScale();
        t->SetLocalScale(engine::Vector3(0));
        engine::DO::Scale(t, scale, kVehicleRegrowDuration);
    }
    if (IridiumField* field = iridiumField.Get())
        for (const auto& ref : field->CurrentNodes)
            if (IridiumNode* node = ref.Get()) node->Respawn();
}

void IridiumFieldActivator::Describe(engine::TypeBuilder<IridiumFieldActivator>& t) {
    t.Field("iridiumField", &IridiumFieldActivator::iridiumField)
        .Field("unlockable", &IridiumFieldActivator::unlockable)
        .Field("placeholderVehicle", &IridiumFieldActivator::placeholderVehicle)
        .Field("targetPlayerJumpPosition", &IridiumFieldActivator::targetPlayerJumpPosition)
        .Field("refillImage", &IridiumFieldActivator::refillImage)
        .Field("refillImageWrapper", &IridiumFieldActivator::refillImageWrapper)
        .Field("RefillTime", &IridiumFieldActivator::RefillTime);
    // Refill is not registered, as it is reached only through the countdown.
    t.Method("OnAllCollected", &IridiumFieldActivator::OnAllCollected)
        .Method("OnPlayerLeftTheField", &IridiumFieldActivator::OnPlayerLeftTheField);
}

void IridiumFieldEntryTrigger::Awake() {
    LoadChecks::Require(*this, "IridiumFieldEntryTrigger", "fieldActivator", fieldActivator);
}

void IridiumFieldEntryTrigger::OnTriggerExit(engine::Collider& other) {
    // Other colliders that leave the zone are ignored. Whether the avatar was driving is decided
    // by the activator.
    if (!other.GetComponent<Character>()) return;
    if (IridiumFieldActivator* activator = fieldActivator.Get()) activator->OnPlayerLeftTheField();
}

void IridiumFieldEntryTrigger::Describe(engine::TypeBuilder<IridiumFieldEntryTrigger>& t) {
    t.Field("fieldActivator", &IridiumFieldEntryTrigger::fieldActivator);
}

} // namespace Orvane
