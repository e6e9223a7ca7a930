// The engine's navigation agent: a behaviour that walks its object over the game's navigation
// mesh. It owns a nav::NavAgentState and steps it in its own FixedUpdate, once per fixed step of
// 0.02 s of game time, writing the agent's position (and, with updateRotation, its facing) to the
// transform. So the agents move before the frame's Updates, in step with physics: an Update
// sees the move made since the previous frame's LateUpdate (the avatar turns towards it), a
// destination set in an Update is walked from the next fixed step on, and the trigger pass that
// follows the fixed step sees the agents where they now stand. No fixed step, no move: time
// scale 0 stops every agent.
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"
#include "platform/nav/NavAgentState.h"

namespace engine {

class NavMeshAgent : public Behaviour {
public:
    // Settings, read at every step (m/s, m/s², degrees/s, m).
    float speed = 3.5f;
    float acceleration = 8.0f;
    float angularSpeed = 120.0f;
    float stoppingDistance = 0.0f;
    bool updateRotation = true; // the agent turns its object toward the travel
    bool isStopped = false;     // brake and stand while keeping the path
    int areaMask = nav::AllAreas;

    // The end of the path on the mesh; the agent's position while it has none.
    Vector3 destination() const { return state_.Destination(); }
    // Plans a path to the mesh point nearest target; false (the old path kept) when there is none
    // or the agent is disabled.
    bool SetDestination(const Vector3& target);
    // Moves the agent and its object at once to the mesh point nearest position, dropping the
    // path; false (nothing moved) when the point is off the mesh.
    bool Warp(const Vector3& position);
    // Drops the path; the agent brakes to a stand.
    void ResetPath() { state_.ResetPath(); }

    // m/s, the movement of the last step.
    Vector3 velocity() const { return state_.Velocity(); }
    // m along the path to the destination; 0 without a path.
    float remainingDistance() const { return state_.RemainingDistance(); }
    bool hasPath() const { return state_.HasPath(); }
    bool pathPending() const { return state_.PathPending(); }
    // True once the agent stands on the mesh (false before a mesh is built under it).
    bool isOnNavMesh() const { return placed_ && state_.IsOnNavMesh(); }

    static void Describe(TypeBuilder<NavMeshAgent>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

private:
    void CopySettings();
    // Puts the agent on the mesh where its object stands, once a mesh is there.
    bool Place();

    nav::NavAgentState state_;
    bool placed_ = false;
};

// Registers NavMeshAgent (RegisterNavTypes calls it).
void RegisterNavMeshAgent();

} // namespace engine
