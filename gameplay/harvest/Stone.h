// A stone: the segment's harvest node in the mine levels. It stands on a slot with 5 hit points,
// shrinks a little with each hit, breaks on the fifth, and pops back in on another slot; golden
// stones double every yield.
#pragma once

#include <vector>

#include "gameplay/player/HarvestTarget.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/engine/Assets.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"
#include "platform/physics/Collider.h"

namespace Orvane {

class TreeWaypoint;

class Stone : public engine::Behaviour, public HarvestTarget {
public:
    // Hit points: 5 at creation and at every respawn.
    int HP = 5;
    // Alternative rock models; one is chosen at creation.
    std::vector<engine::Ref<engine::GameObject>> models;
    engine::Ref<engine::GameObject> model;
    // Scale of scaleWrapper at creation: where the pop-in ends.
    engine::Vector3 defaultScale{1};
    // The slot the stone stands on (or stood on until it broke).
    engine::Ref<TreeWaypoint> Waypoint;
    // Broken.
    bool IsDead() const { return isDead_; }
    void SetIsDead(bool value) { isDead_ = value; }
    // On the stones layer; off while broken and during the pop-in.
    engine::Ref<engine::Collider> playerAttackCollider;
    // Game time of the break, in seconds.
    float DeathTime = 0;
    // Scaled by hits, the break and the pop-in.
    engine::Ref<engine::Transform> scaleWrapper;
    // Rubble burst at the break; shine while standing.
    engine::Ref<engine::ParticleSystem> destroyPS;
    engine::Ref<engine::ParticleSystem> shinePS;
    // Tier 0 to 2.
    int Level() const { return level_; }
    void SetLevel(int value) { level_ = value; }
    // Take the golden material.
    std::vector<engine::Ref<engine::MeshRenderer>> mrs;
    bool IsGolden() const { return isGolden_; }
    // Golden glitter.
    engine::Ref<engine::ParticleSystem> goldenPS;

    // A hit of `damage` points: shrink, shake, throw out stone; at 0 hit points the stone breaks.
    void Damage(int damage);
    // Golden: the glitter plays and every renderer of mrs takes the golden material. Plain: the
    // glitter stops and the materials stay as they are.
    void SetGolden(bool golden);
    // Stands the stone up on the slot with full hit points and pops it in.
    void Respawn(TreeWaypoint* slot);
    // Breaks: rubble, gone from sight, collider off, slot freed.
    void Die();
    // Scales scaleWrapper to defaultScale over 0.8 s (out-back); the collider comes on when the
    // pop completes, so until then the stone cannot be found or hit.
    void ScalePopUp();

    // The avatar's swing: a hit of 1 point.
    void OnAvatarHit(Character& character) override;

    static void Describe(engine::TypeBuilder<Stone>& t);

protected:
    void Awake() override;

private:
    bool isDead_ = false;
    int level_ = 0;
    bool isGolden_ = false;
};

} // namespace Orvane
