/*
 * Couples an object to its nav::NavAgentState: the public fields are copied into the state, the
 * state plans and moves, and its position goes back to the transform. SetDestination and
 * FixedUpdate first pass through Place, which tries again on each call until the state accepts the
 * object's position, so an agent enabled before its mesh exists joins it later. OnEnable clears
 * placed_, so an object moved while disabled is placed afresh.
 */
#include "platform/nav/NavMeshAgent.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/nav/NavWorld.h"

namespace engine {

void NavMeshAgent::CopySettings() {
    state_.speed = speed;
    state_.acceleration = acceleration;
    state_.angularSpeed = angularSpeed;
    state_.stoppingDistance = stoppingDistance;
    state_.updateRotation = updateRotation;
    state_.isStopped = isStopped;
    state_.areaMask = areaMask;
}

bool NavMeshAgent::Place() {
    if (placed_) return true;
    CopySettings();
    placed_ = state_.Warp(transform()->position());
    // The mesh point found can differ from where the object stood, so the object is moved onto it.
    if (placed_) transform()->SetPosition(state_.Position());
    return placed_;
}

void NavMeshAgent::OnEnable() {
    state_.SetEnabled(true);
    placed_ = false;
    Place();
}

void NavMeshAgent::OnDisable() {
    state_.SetEnabled(false);
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
    if (!isActiveAndEnabled() || !Place()) return false;
    CopySettings();
    return state_.SetDestination(target);
}

bool NavMeshAgent::Warp(const Vector3& position) {
    if (!isActiveAndEnabled()) return false;
    CopySettings();
    // A failed warp returns before placed_ is written, so an agent already placed stays placed.
    if (!state_.Warp(position)) return false;
    placed_ = true;
    transform()->SetPosition(state_.Position());
    return true;
}

void NavMeshAgent::FixedUpdate() {
    if (!Place()) return;
    CopySettings();
    Transform* t = transform();
    // The game may have turned the object itself; the agent turns on from there.
    state_.SetRotation(t->rotation());
    state_.Step(Time::fixedDeltaTime());
    // The state's position wins: one the game wrote to the transform since the last step is
    // overwritten, so moves have to go through Warp.
    if (state_.Position() != t->position()) t->SetPosition(state_.Position());
    if (updateRotation) t->SetRotation(state_.Rotation());
}

void NavMeshAgent::Describe(TypeBuilder<NavMeshAgent>& t) {
    t.Field("speed", &NavMeshAgent::speed)
        .Field("acceleration", &NavMeshAgent::acceleration)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Field("updateRotation", &NavMeshAgent::updateRotation)
        .Field("isStopped", &NavMeshAgent::isStopped)
        .Field("areaMask", &NavMeshAgent::areaMask);
}

void RegisterNavMeshAgent() {
    RegisterType<NavMeshAgent, Behaviour>("NavMeshAgent");
    // Between tests the world goes, and its mesh with it.
    Engine::AddResetListener([] { nav::NavWorld::Instance().Clear(); });
}

} // namespace engine
