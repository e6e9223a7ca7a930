/*
 * Drives the player's avatar: facing, run and idle animation, and harvesting. Update only looks
 * for nodes in reach and triggers the attack animation; the hits are dealt in OnMidAttack, which
 * searches again, while OnStartAttack and OnEndAttack switch the weapon's trail on and off around
 * it. Facing comes from the travel since prevPos, which LateUpdate records after Update has used
 * it. Initialize runs on each level load and puts the avatar at the spawn point, out of its
 * vehicle.
 */
#include "gameplay/player/Character.h"

#include <span>

#include "gameplay/core/LevelEvents.h"
#include "gameplay/core/Requests.h"
#include "gameplay/core/RunState.h"
#include "gameplay/items/PickableStack.h"
#include "gameplay/player/HarvestTarget.h"
#include "gameplay/player/Vehicle.h"
#include "gameplay/player/WeaponMgr.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Tween.h"

namespace Orvane {

using engine::Time;
using engine::Vector3;

namespace {

// Offered to the game manager as the place of a golden-axe pickup: above the node that was hit.
constexpr Vector3 kGoldenAxeLift{0, 3, 0};

// The harvest node that owns a collider: the first HarvestTarget on its object or a parent, with
// the component that carries it (for the node's position).
HarvestTarget* FindHarvestTarget(const engine::Collider& collider, engine::Component*& owner) {
    for (engine::Transform* t = collider.transform(); t; t = t->parent())
        for (auto& c : t->gameObject()->components())
            if (auto* target = dynamic_cast<HarvestTarget*>(c.get())) {
                // The same object seen as a component, since HarvestTarget itself is not used for
                // the position. Left unset when nothing is found, so callers must test the
                // returned target first.
                owner = c.get();
                return target;
            }
    return nullptr;
}

engine::TrailRenderer* CurrentTrail() {
    WeaponMgr* weapons = WeaponMgr::Instance().Get();
    return weapons ? weapons->currentTrail.Get() : nullptr;
}

engine::GameObject* CurrentWeapon() {
    WeaponMgr* weapons = WeaponMgr::Instance().Get();
    return weapons ? weapons->currentWeapon.Get() : nullptr;
}

} // namespace

void Character::Awake() {
    LevelEvents::OnLevelLoaded.Add(this, &Character::Initialize);
}

void Character::OnDestroy() {
    // The avatar lives as long as the main scene; leaving keeps a torn-down scene's handler from
    // being called.
    LevelEvents::OnLevelLoaded.Remove(this, &Character::Initialize);
}

bool Character::AgentEnabled() const {
    engine::NavMeshAgent* a = agent.Get();
    return a && a->isActiveAndEnabled();
}

void Character::Update() {
    engine::GameObject* body = activeWrapper.Get();
    // Leaving here also leaves targetRotation and the search times as they are. AgentEnabled has
    // to be part of the test because the code below uses the agent without a null check.
    if (Run::CameraPresenting() || !Run::GameRunning() || !body || !body->activeInHierarchy() ||
        !AgentEnabled())
        return;
    engine::Transform* t = transform();

    // Facing: towards the travel since the last running frame, turning from the body's rotation.
    // Only the travel over the ground counts: the agent settling onto the mesh, or a slope, would
    // otherwise tip the avatar over.
    Vector3 travel = t->position() - prevPos;
    travel.y = 0;
    const Vector3 d = engine::Normalized(travel);
    // Without ground travel there is no direction to look in, so the last target stays and a turn
    // already begun is completed while standing.
    if (glm::length(d) > engine::Mathf::Epsilon) targetRotation = engine::Quat::LookRotation(d);
    const engine::Quaternion from = rb ? rb->rotation() : t->rotation();
    // Turns by a share of the remaining angle: at 0.02 s per frame and a speed of 10 the share is
    // 0.2, so 90 degrees left gives a turn of 18. The clamp keeps a long frame from turning past
    // the target.
    t->SetRotation(
        glm::slerp(from, targetRotation, engine::Mathf::Clamp01(Time::deltaTime() * rotationSpeed_)));

    Vehicle* car = vehicle.Get();
    if (engine::Animator* a = animator.Get(); a && !(car && car->IsInCar())) {
        // Compares the squared speed, so running begins above 0.1 units per second.
        const bool running = engine::SqrMagnitude(agent->velocity()) > 0.01f;
        a->SetBool("isRunning", running);
        a->SetBool("isIdle", !running);
    }

    if (Time::time() > nextIsDepositingWoodOffCheck) isDepositingWood_ = false;

    // The golden axe searches 2.5 times as often.
    const float interval = attackCheckInterval * (Run::GoldenAxeActive() ? 0.4f : 1.0f);
    // The searches run in vehicle mode too; felled trees and broken stones have no live collider.
    if (Time::time() > nextTreeSearch) {
        // With an attackCheckInterval of 0.5 the next search is 0.5 s away, or 0.2 s with the
        // golden axe. Trees and stones keep separate times; if both are found in one frame, the
        // trigger is merely set twice.
        nextTreeSearch = Time::time() + interval;
        if (Search(treeSearchRadius, treesLayerMask, treeResults) > 0) StartAttack();
    }
    if (Time::time() > nextStonesSearch) {
        nextStonesSearch = Time::time() + interval;
        if (Search(stoneAttackRadius, stonesLayerMask, stoneResults) > 0) StartAttack();
    }
}

void Character::LateUpdate() {
    // Must come after Update, which needs the previous position. While the game is halted or the
    // camera presents, prevPos keeps its old value, so a move made meanwhile counts as travel in
    // the next running frame.
    if (Run::GameRunning() && !Run::CameraPresenting() && AgentEnabled()) prevPos = transform()->position();
}

template <size_t N>
int Character::Search(float radius, int layerMask, std::array<engine::Collider*, N>& results) const {
    return engine::Physics::OverlapSphereNonAlloc(transform()->position(), radius, std::span(results),
                                                  layerMask);
}

void Character::StartAttack() {
    engine::Animator* a = animator.Get();
    if (!a) return;
    const float golden = Run::GoldenAxeActive() ? 2.5f : 1.0f;
    // With an attackSpeed of 1 and weapon level 3 this gives 1 + 1.2 = 2.2, and 5.5 with the
    // golden axe.
    a->SetFloat("attackSpeed", golden * (attackSpeed + Run::WeaponLevelCached() * 0.4f));
    a->SetTrigger("attack");
}

template <size_t N>
int Character::HitAll(float radius, int layerMask, std::array<engine::Collider*, N>& results) {
    // Refills the buffer instead of reusing what Update found, so what counts is what is in reach
    // at this point of the swing. Hits go out per collider: a node with two colliders in reach is
    // hit twice.
    const int n = Search(radius, layerMask, results);
    for (int i = 0; i < n; ++i) {
        engine::Component* owner = nullptr;
        HarvestTarget* target = FindHarvestTarget(*results[static_cast<size_t>(i)], owner);
        if (!target) continue;
        target->OnAvatarHit(*this);
        // The hit may have felled the node; its position stands until the end of the frame.
        Run::CheckGoldenAxeSpawn(owner->transform()->position() + kGoldenAxeLift);
    }
    // Counts colliders found, including those without a harvest target, and the callers play their
    // sounds by this number.
    return n;
}

void Character::OnStartAttack() {
    if (engine::TrailRenderer* trail = CurrentTrail()) {
        // Cleared before it is shown, so no streak is drawn from where the last swing ended.
        trail->Clear();
        trail->gameObject()->SetActive(true);
    }
}

void Character::OnMidAttack() {
    // A swing that was under way when the game stopped running deals no hits.
    if (!Run::GameRunning()) return;
    if (HitAll(treeSearchRadius, treesLayerMask, treeResults) > 0)
        Requests::PlayWoodHitSound(0.3f, engine::Random::Range(0.9f, 1.3f));
    if (HitAll(stoneAttackRadius, stonesLayerMask, stoneResults) > 0) {
        Requests::PlayPickHitSound(0.6f, 1.0f);
        if (engine::ParticleSystem* chips = stonesHitPS.Get()) chips->Emit(engine::Random::Range(2, 6));
    }
}

void Character::OnEndAttack() {
    if (engine::TrailRenderer* trail = CurrentTrail()) {
        trail->gameObject()->SetActive(false);
        trail->Clear();
    }
    // The searches in Update may have set the trigger again during the swing; left pending, it
    // would start another swing even with nothing in reach any more.
    if (engine::Animator* a = animator.Get()) a->ResetTrigger("attack");
}

void Character::SetIdle() {
    if (engine::Animator* a = animator.Get()) {
        a->SetBool("isRunning", false);
        a->SetBool("isIdle", true);
    }
}

void Character::Initialize() {
    // Tweens are registered by target, so those on the transform and those on this component are
    // ended separately, before they can move the avatar away from the spawn point.
    engine::Tweens::Kill(transform());
    engine::Tweens::Kill(this);
    engine::NavMeshAgent* a = agent.Get();
    if (a) {
        // Update does the turning, so the agent must not turn the avatar as well.
        a->updateRotation = false;
        // The agent is off while the transform is moved, so that it does not hold on to its old
        // place on the mesh, and it takes up the new place when enabled again. Without a spawn
        // point the avatar stays where it is.
        a->SetEnabled(false);
    }
    if (engine::TrailRenderer* trail = CurrentTrail()) trail->gameObject()->SetActive(false);
    if (engine::Transform* spawn = Run::PlayerSpawnTransform()) transform()->SetPosition(spawn->position());
    if (a) a->SetEnabled(true);
    if (Vehicle* car = vehicle.Get()) car->GetOutCar();
}

void Character::ResetRotation() {
    // Pretends the avatar came from one unit behind, so the next Update sees a travel of (0, 0, 1)
    // and turns it towards +z. A LateUpdate in a running frame before that would overwrite the
    // value.
    prevPos = transform()->position() + Vector3(0, 0, -1);
}

void Character::FixPosition() {
    engine::Transform* spawn = Run::PlayerSpawnTransform();
    engine::NavMeshAgent* a = agent.Get();
    if (!spawn || !a) return;
    a->Warp(spawn->position());
    // Replaces the agent's destination with a point 0.01 units from the spawn, so it practically
    // stays there.
    a->SetDestination(spawn->position() + Vector3(0, 0, 0.01f));
}

void Character::GetInCar(bool playPS) {
    if (engine::GameObject* weapon = CurrentWeapon()) weapon->SetActive(false);
    if (Vehicle* car = vehicle.Get()) car->GetInCar(playPS);
}

void Character::GetOutCar() {
    if (engine::GameObject* weapon = CurrentWeapon()) weapon->SetActive(true);
    if (Vehicle* car = vehicle.Get()) car->GetOutCar();
}

void Character::Describe(engine::TypeBuilder<Character>& t) {
    t.Field("activeWrapper", &Character::activeWrapper)
        .Field("rb", &Character::rb)
        .Field("bodyMeshRenderer", &Character::bodyMeshRenderer)
        .Field("agent", &Character::agent)
        .Field("animator", &Character::animator)
        .Field("targetRotation", &Character::targetRotation)
        .Field("nextTreeSearch", &Character::nextTreeSearch)
        .Field("nextStonesSearch", &Character::nextStonesSearch)
        .Field("attackCheckInterval", &Character::attackCheckInterval)
        .Field("attackSpeed", &Character::attackSpeed)
        .Field("treeSearchRadius", &Character::treeSearchRadius)
        .Field("stoneAttackRadius", &Character::stoneAttackRadius)
        .Field("nextIsDepositingWoodOffCheck", &Character::nextIsDepositingWoodOffCheck)
        .Field("prevPos", &Character::prevPos)
        .Field("RotationSpeed", &Character::rotationSpeed_)
        .Field("characterOutline", &Character::characterOutline)
        .Field("bagpack", &Character::bagpack)
        .Field("treesLayerMask", &Character::treesLayerMask)
        .Field("stonesLayerMask", &Character::stonesLayerMask)
        .Field("stonesHitPS", &Character::stonesHitPS)
        .Field("vehicle", &Character::vehicle)
        .Field("weaponsWrapperNormal", &Character::weaponsWrapperNormal)
        .Field("weaponsWrapperGoldenAxe", &Character::weaponsWrapperGoldenAxe)
        .Field("goldenAxePS", &Character::goldenAxePS);
    // Makes these methods available by name; the string is that name, so renaming the C++ method
    // alone does not change it.
    t.Method("SetIdle", &Character::SetIdle)
        .Method("FixPosition", &Character::FixPosition)
        .Method("ResetRotation", &Character::ResetRotation)
        .Method("GetInCar", &Character::GetInCar)
        .Method("GetOutCar", &Character::GetOutCar)
        .Method("OnStartAttack", &Character::OnStartAttack)
        .Method("OnMidAttack", &Character::OnMidAttack)
        .Method("OnEndAttack", &Character::OnEndAttack);
}

} // namespace Orvane
