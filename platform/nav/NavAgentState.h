#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/nav/NavWorld.h"

namespace nav {

// One walking agent on a NavWorld, simulated without the engine: the engine's agent component
// owns one, copies the transform in on enable and warp, calls Step once per frame and copies
// Position()/Rotation() back out. Main thread only.
class NavAgentState {
public:
    explicit NavAgentState(NavWorld& world = NavWorld::Instance());

    // Settings, read at every Step.
    float speed = 3.5f;            // m/s, top speed along the path
    float acceleration = 8.0f;     // m/s^2, both speeding up and braking
    float angularSpeed = 120.0f;   // degrees/s, turning speed when updateRotation is on
    float stoppingDistance = 0.0f; // m, the agent halts this far (along the path) before its destination
    bool updateRotation = true;    // turn the agent toward its direction of travel
    bool isStopped = false;        // brake and stand while keeping the path
    int areaMask = AllAreas;       // areas the agent may walk on

    bool Enabled() const { return enabled_; }
    // A disabled agent neither moves nor plans; enabling it again puts it back on the mesh where it stands.
    void SetEnabled(bool enabled);

    // Moves the agent at once to the mesh point nearest position, dropping its path; false when off the mesh.
    bool Warp(glm::vec3 position);
    // Plans a path to the mesh point nearest target; false (old path kept) when there is none.
    bool SetDestination(glm::vec3 target);
    // Drops the path; the agent brakes to a stand.
    void ResetPath();

    // Advances the agent by dt seconds.
    void Step(float dt);

    glm::vec3 Position() const { return position_; }
    glm::quat Rotation() const { return rotation_; }
    // Sets the facing, e.g. when the game turns the agent's object itself.
    void SetRotation(glm::quat rotation) { rotation_ = rotation; }
    // The end of the path on the mesh; the agent's position while it has no path.
    glm::vec3 Destination() const;
    // m/s, the movement of the last Step.
    glm::vec3 Velocity() const { return velocity_; }
    // m along the path to the destination; 0 without a path.
    float RemainingDistance() const;
    bool HasPath() const { return hasPath_; }
    // Paths are planned at once, so never pending.
    bool PathPending() const { return false; }
    // True when the agent stands on a polygon of the current mesh.
    bool IsOnNavMesh() const;

private:
    bool SyncWithMesh();
    bool Plan(glm::vec3 target);
    void UpdateCorners();
    bool MergeVisited(const std::uint32_t* visited, int count);
    void TurnToward(glm::vec3 direction, float dt);

    NavWorld* world_;
    bool enabled_ = true;
    std::uint64_t revision_ = 0;
    std::uint32_t poly_ = 0; // polygon under the agent, 0 when off the mesh

    glm::vec3 position_{0.0f};
    glm::quat rotation_{1, 0, 0, 0};
    glm::vec3 velocity_{0.0f};

    bool hasPath_ = false;
    glm::vec3 requested_{0.0f}; // destination as asked for, planned again after a rebuild
    glm::vec3 target_{0.0f};    // end of the path on the mesh
    std::vector<std::uint32_t> corridor_;
    std::vector<glm::vec3> corners_;
    float remaining_ = 0.0f;

    // The held path is what a plan made from where the agent stands (it has not moved since), to
    // planTarget_ over planMask_ on the present mesh; a rebuild plans again or drops the path.
    bool planFresh_ = false;
    glm::vec3 planTarget_{0.0f};
    int planMask_ = 0;
};

} // namespace nav
