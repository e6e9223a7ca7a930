/*
 * Holds a tree's standing and felled states, while the hits themselves are counted in
 * TreeFracture: OnAvatarHit passes each swing there, and the third one calls back Die. Respawn
 * undoes what the fracture did, returning the pieces under shakeTransform and resetting the hit
 * count. The tree's own transform carries position, yaw and pop-in scale, and shakeTransform takes
 * the shakes.
 */
#include "gameplay/harvest/Tree.h"

#include "framework/constants/Const.h"
#include "gameplay/harvest/TreeFracture.h"
#include "gameplay/harvest/TreeWaypoint.h"
#include "gameplay/harvest/Wood.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/tween/DO.h"

namespace Orvane {

namespace {

// Scale of every piece at creation and after a respawn: the art's centimetres (see Wood.h).
constexpr float kPieceScale = 100;

// Foliage material of a tier: entry level % 3 of the list; null when the list is too short.
engine::Material* TierMaterial(const std::vector<engine::Ref<engine::Material>>& list, int level) {
    // The second modulo keeps the index in 0 to 2 for negative levels too, because % keeps the
    // sign in C++: 4 gives 1, and -1 gives -1 + 3 = 2.
    const int index = ((level % 3) + 3) % 3;
    return index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)].Get() : nullptr;
}

void SetFoliageMaterial(const std::vector<engine::Ref<Wood>>& pieces, engine::Material* material) {
    if (!material) return;
    for (const auto& piece : pieces)
        if (Wood* w = piece.Get())
            if (engine::MeshRenderer* r = w->meshRenderer.Get()) r->SetSharedMaterial(material);
}

void RandomYaw(engine::Transform* t) {
    t->SetRotation(engine::Quat::Euler(0, engine::Random::Range(0.0f, 360.0f), 0));
}

} // namespace

void Tree::Awake() {
    // Has to be read before the first Respawn, which sets the scale to zero and relies on this
    // value as the pop-in's target.
    defaultScale = transform()->localScale();
    RandomYaw(transform());
}

void Tree::Initialize() {
    RandomYaw(transform());
    for (const auto& piece : woods)
        if (Wood* w = piece.Get()) w->Initialize();
}

// The golden state is not checked here, so a call after SetGolden(true) replaces the golden
// foliage with the tier's. Set the level first, then golden; after SetGolden(false), this call
// brings the tier's look back.
void Tree::SetLevel(int level) {
    level_ = level;
    auto* materials = Constants::Const::Materials();
    if (!materials) return;
    SetFoliageMaterial(greenWoods,
                       TierMaterial(lumberman ? materials->workerTrees : materials->trees, level));
}

void Tree::SetGolden(bool golden) {
    isGolden_ = golden;
    engine::ParticleSystem* glitter = goldenPS.Get();
    if (!golden) {
        if (glitter) glitter->Stop();
        return;
    }
    if (glitter) glitter->Play();
    if (auto* materials = Constants::Const::Materials())
        SetFoliageMaterial(greenWoods, materials->treeGolden.Get());
}

void Tree::Respawn(TreeWaypoint* slot) {
    if (!slot) return;
    // The previous slot is forgotten here, so it must have been freed by Die before.
    Waypoint = slot;
    slot->SetIsOccupied(true);
    engine::Transform* t = transform();
    t->SetPosition(slot->transform()->position());
    isDead_ = false;
    t->SetLocalScale(engine::Vector3(0));
    RandomYaw(t);
    // On from the start of the pop-in, unlike a stone's collider, so the tree can be hit while it
    // is still growing.
    if (engine::Collider* c = playerAttackCollider.Get()) c->SetEnabled(true);
    TreeFracture* fracture = treeFracture.Get();
    if (fracture) {
        if (engine::GameObject* stump = fracture->Stump.Get()) stump->SetActive(true);
        // Without this reset the count would stay at 3, where a hit only shakes the tree and
        // yields nothing.
        fracture->SetIndex(0);
    }
    engine::Transform* shake = shakeTransform.Get();
    for (const auto& piece : woods) {
        Wood* w = piece.Get();
        if (!w) continue;
        engine::Transform* pt = w->transform();
        w->gameObject()->SetActive(true);
        // The local pose is set right after, so the parent's zero scale of this moment does not
        // matter.
        if (shake) pt->SetParent(shake, false);
        // Routines and tweens left on the piece are stopped before its pose is restored, or they
        // could move it away again.
        w->StopAllRoutines();
        engine::Tweens::Kill(pt);
        // Break made the body dynamic; kinematic again, it stays where the pose below puts it.
        if (engine::Rigidbody* body = w->rb.Get()) body->SetIsKinematic(true);
        // The stored pose is local to shakeTransform, so the piece must already be back under it;
        // Break had moved it to the tree's root.
        pt->SetLocalPosition(w->rbDefaultLocalPos);
        pt->SetLocalRotation(w->rbDefaultLocalRot);
        pt->SetLocalScale(engine::Vector3(kPieceScale));
    }
    ScalePopUp();
    if (isGolden_)
        if (engine::ParticleSystem* glitter = goldenPS.Get()) glitter->Play();
}

void Tree::ScalePopUp() {
    // Tweens may be registered on the transform or on the component, so both are cleared. The
    // growth then starts from the current scale, which is 0 when Respawn calls this.
    engine::Tweens::Kill(transform());
    engine::Tweens::Kill(this);
    engine::DO::Scale(transform(), defaultScale, 1.3f).SetEase(engine::Ease::OutBack);
}

// Hides nothing itself: the fracture has already switched off the pieces of each phase. Waypoint
// stays set after the slot is freed.
void Tree::Die() {
    if (isGolden_)
        if (engine::ParticleSystem* glitter = goldenPS.Get()) glitter->Stop();
    deathTime_ = engine::Time::time();
    isDead_ = true;
    if (engine::Collider* c = playerAttackCollider.Get()) c->SetEnabled(false);
    if (TreeWaypoint* slot = Waypoint.Get()) slot->SetIsOccupied(false);
}

void Tree::OnAvatarHit(Character& character) {
    // A tree without a fracture ignores the swing.
    if (TreeFracture* fracture = treeFracture.Get()) fracture->Damage(&character);
}

void Tree::Describe(engine::TypeBuilder<Tree>& t) {
    t.Field("IsScalingUp", &Tree::isScalingUp_)
        .Field("treeFracture", &Tree::treeFracture)
        .Field("playerAttackCollider", &Tree::playerAttackCollider)
        .Field("shakeTransform", &Tree::shakeTransform)
        .Field("woods", &Tree::woods)
        .Field("greenWoods", &Tree::greenWoods)
        .Field("defaultScale", &Tree::defaultScale)
        .Field("SpawnPoint", &Tree::spawnPoint_)
        .Field("IsDead", &Tree::isDead_)
        .Field("DeathTime", &Tree::deathTime_)
        .Field("Waypoint", &Tree::Waypoint)
        .Field("lumberman", &Tree::lumberman)
        .Field("Level", &Tree::level_)
        .Field("IsGolden", &Tree::isGolden_)
        .Field("goldenPS", &Tree::goldenPS);
    t.Method("SetLevel", &Tree::SetLevel)
        .Method("SetGolden", &Tree::SetGolden)
        .Method("Die", &Tree::Die)
        .Method("ScalePopUp", &Tree::ScalePopUp)
        .Method("Initialize", &Tree::Initialize);
}

} // namespace Orvane
