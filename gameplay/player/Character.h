// The player's avatar: it faces its direction of travel, drives the run, idle and attack
// animations, looks for trees and stones in reach and, at the middle of each swing, hits every
// one of them. It carries the backpack stack and the vehicle mode, and stands at the level's
// spawn point when a level loads.
#pragma once

#include <array>

#include "platform/anim/ParticleSystem.h"
#include "platform/engine/Assets.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace engine {
class Animator;
}

namespace Orvane {

class PickableStack;
class Vehicle;

class Character : public engine::Behaviour {
public:
    // The visible body; the per-frame work runs only while it is active.
    engine::Ref<engine::GameObject> activeWrapper;
    // Its rotation is the start of each turning step.
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<engine::MeshRenderer> bodyMeshRenderer; // not used by code
    // Moves the avatar; its rotation update is off (the avatar turns itself).
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::Animator> animator;
    // The direction of travel to turn towards.
    engine::Quaternion targetRotation{1, 0, 0, 0};
    // Game times of the next searches.
    float nextTreeSearch = 0;
    float nextStonesSearch = 0;
    // Seconds between searches.
    float attackCheckInterval = 0.5f;
    // Base animation speed of a swing.
    float attackSpeed = 1;
    std::array<engine::Collider*, 10> treeResults{};
    // Reach for finding and hitting trees, in world units.
    float treeSearchRadius = 1.5f;
    std::array<engine::Collider*, 20> stoneResults{};
    // Reach for finding and hitting stones, in world units.
    float stoneAttackRadius = 1.5f;
    float nextIsDepositingWoodOffCheck = 0;
    // Position at the end of the previous running frame.
    engine::Vector3 prevPos{0};
    engine::Ref<engine::GameObject> characterOutline; // not used by code
    // The player's backpack stack.
    engine::Ref<PickableStack> bagpack;
    // Physics layers of tree and stone colliders.
    int treesLayerMask = 0;
    int stonesLayerMask = 0;
    // Stone chips emitted on a stone hit.
    engine::Ref<engine::ParticleSystem> stonesHitPS;
    engine::Ref<Vehicle> vehicle;
    // Switched by the game manager's golden-axe state: the normal weapons, or the golden axe
    // with its glitter.
    engine::Ref<engine::GameObject> weaponsWrapperNormal;
    engine::Ref<engine::GameObject> weaponsWrapperGoldenAxe;
    engine::Ref<engine::ParticleSystem> goldenAxePS;

    // Never set true; falls to false once game time passes nextIsDepositingWoodOffCheck.
    bool IsDepositingWood() const { return isDepositingWood_; }
    // Turning rate (times the frame time, per frame).
    float RotationSpeed() const { return rotationSpeed_; }
    void SetRotationSpeed(float value) { rotationSpeed_ = value; }

    // Stands idle (the camera's presentation).
    void SetIdle();
    // After the rest of a level load: warps the agent to the spawn point and stops it there.
    void FixPosition();
    // At the end of the frame in which a level starts running: the next frame turns to face +z.
    void ResetRotation();
    // Hides the weapon and drives; with playPS the hay effects play.
    void GetInCar(bool playPS);
    // Shows the weapon and walks again.
    void GetOutCar();
    float CalculateTreeAttackRadius() const { return treeSearchRadius; }
    float CalculateStoneAttackRadius() const { return stoneAttackRadius; }

    static void Describe(engine::TypeBuilder<Character>& t);

protected:
    // Follows level loads (after the weapon manager, which wakes first).
    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void LateUpdate() override;

private:
    // Level loaded: the avatar is placed at the spawn point with its agent reset and out of any
    // vehicle.
    void Initialize();
    // The attack clip's start, middle and end events.
    void OnStartAttack();
    void OnMidAttack();
    void OnEndAttack();
    // True when the agent exists, is enabled and its object is active.
    bool AgentEnabled() const;
    // An overlap of the reach with the layers into the buffer; the number found.
    template <size_t N>
    int Search(float radius, int layerMask, std::array<engine::Collider*, N>& results) const;
    // Fires the swing at the attack speed of the weapon tier and the golden axe.
    void StartAttack();
    // Hits every node found in the buffer; the number found.
    template <size_t N>
    int HitAll(float radius, int layerMask, std::array<engine::Collider*, N>& results);

    bool isDepositingWood_ = false;
    float rotationSpeed_ = 20;
};

} // namespace Orvane
