// A tree: the segment's harvest node in the forest levels, and the look of a worker's tree
// beside a lumber mill. It stands on a slot, falls on its third hit (TreeFracture), and comes
// back on another slot with a pop-in; golden trees double every yield.
#pragma once

#include <vector>

#include "gameplay/player/HarvestTarget.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"
#include "platform/physics/Collider.h"

namespace Orvane {

class TreeFracture;
class TreeWaypoint;
class Wood;

class Tree : public engine::Behaviour, public HarvestTarget {
public:
    // A worker's tree pops in after a mill upgrade (the mills set and clear it).
    bool IsScalingUp() const { return isScalingUp_; }
    void SetIsScalingUp(bool value) { isScalingUp_ = value; }
    engine::Ref<TreeFracture> treeFracture;
    // On the trees layer: what the avatar's search and swing find; off while the tree is felled.
    engine::Ref<engine::Collider> playerAttackCollider;
    // Parent of the pieces; shaken on hits.
    engine::Ref<engine::Transform> shakeTransform;
    // Every piece of the tree.
    std::vector<engine::Ref<Wood>> woods;
    // The foliage pieces that take the tier or golden material.
    std::vector<engine::Ref<Wood>> greenWoods;
    // The tree's scale at creation: where the pop-in ends.
    engine::Vector3 defaultScale{1};
    // Not used by the game.
    engine::Transform* SpawnPoint() const { return spawnPoint_.Get(); }
    void SetSpawnPoint(engine::Transform* value) { spawnPoint_ = value; }
    // Felled.
    bool IsDead() const { return isDead_; }
    // Game time of the fall, in seconds.
    float DeathTime() const { return deathTime_; }
    // The slot the tree stands on (or stood on until it fell).
    engine::Ref<TreeWaypoint> Waypoint;
    // The worker who chops this tree (a Lumberman); set in the scene on workers' trees only.
    engine::Ref<engine::Behaviour> lumberman;
    // Tier 0 to 2.
    int Level() const { return level_; }
    bool IsGolden() const { return isGolden_; }
    // Golden glitter.
    engine::Ref<engine::ParticleSystem> goldenPS;

    // Sets the tier; the foliage takes material level % 3 of the worker-tree materials when the
    // tree has a worker, else of the forest-tree materials.
    void SetLevel(int level);
    // Golden: the glitter plays and the foliage takes the golden material. Plain: the glitter
    // stops and the materials stay as they are.
    void SetGolden(bool golden);
    // Stands the tree up on the slot: every piece back, stump shown, hits reset, pop-in.
    void Respawn(TreeWaypoint* slot);
    // Falls: collider off, slot freed, the stump stays.
    void Die();
    // Kills the tree's tweens and scales it to defaultScale over 1.3 s (out-back).
    void ScalePopUp();
    // Gives the tree a random yaw (and calls every piece's Initialize).
    void Initialize();

    // The avatar's swing: one hit on the tree's fracture.
    void OnAvatarHit(Character& character) override;

    static void Describe(engine::TypeBuilder<Tree>& t);

protected:
    void Awake() override;

private:
    bool isScalingUp_ = false;
    engine::Ref<engine::Transform> spawnPoint_;
    bool isDead_ = false;
    float deathTime_ = 0;
    int level_ = 0;
    bool isGolden_ = false;
};

} // namespace Orvane
