/*
 * Runs one stone through its cycle: Respawn claims a slot, refills the hit points and starts the
 * pop-in, hits arrive through Damage, and the hit that brings HP to 0 calls Die, which frees the
 * slot. The scale of scaleWrapper carries the pop-in, the shrinking and the vanishing, while the
 * shakes work on the stone's own transform, so they do not disturb each other. Die turns the
 * attack collider off, and the end of the pop-in turns it on.
 */
#include "gameplay/harvest/Stone.h"

#include <algorithm>

#include "framework/constants/Const.h"
#include "gameplay/core/RunState.h"
#include "gameplay/harvest/HarvestTutorial.h"
#include "gameplay/harvest/TreeWaypoint.h"
#include "gameplay/items/ItemSpawner.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/tween/DO.h"

namespace Orvane {

namespace {
// Hit points of a standing stone.
constexpr int kFullHP = 5;
// Where the thrown-out stone starts, above the chosen model.
constexpr engine::Vector3 kStoneLift{0, 2, 0};
// Scale lost per point of damage, on each axis.
constexpr float kShrinkPerPoint = 0.1f;
} // namespace

void Stone::Awake() {
    if (!models.empty()) {
        // The draw is used as an index, so it relies on the integer Range leaving out its upper
        // bound: 3 models give 0, 1 or 2.
        const int chosen = engine::Random::Range(0, static_cast<int>(models.size()));
        for (size_t i = 0; i < models.size(); ++i)
            if (engine::GameObject* m = models[i].Get()) m->SetActive(static_cast<int>(i) == chosen);
        model = models[static_cast<size_t>(chosen)];
    }
    // Read before any hit or respawn touches the wrapper; Respawn sets it to zero, and a later
    // reading would make the pop-in end at the wrong size.
    if (engine::Transform* wrapper = scaleWrapper.Get()) defaultScale = wrapper->localScale();
    if (engine::GameObject* m = model.Get())
        m->transform()->Rotate(engine::Vector3(0, engine::Random::Range(-180.0f, 180.0f), 0));
}

void Stone::Damage(int damage) {
    HP = std::max(HP - damage, 0);
    // The shrink is subtracted from the current scale: from 1, four hits of 1 point leave 0.6, and
    // the fifth passes 0.5 before Die sets 0.
    if (engine::Transform* wrapper = scaleWrapper.Get())
        wrapper->SetLocalScale(wrapper->localScale() -
                               engine::Vector3(kShrinkPerPoint * static_cast<float>(damage)));
    // Breaking does not end the method, so the last hit still shakes and pays out like the others.
    if (HP == 0) Die();

    engine::DO::ShakePosition(transform(), 0.3f, 0.1f, 10, 90, true);
    engine::DO::ShakeRotation(transform(), 0.3f, 10.0f, 10, 90, true);

    const int level = Run::CurrentLevelNumber();
    // Below level 16 the tier decides: tiers 0 to 2 give 1 to 3. From 16 the level does: 16 gives
    // 4 and 20 gives 8, or 8 and 16 when golden.
    int amount = level >= 16 ? level - 12 : level_ + 1;
    if (isGolden_) amount *= 2;

    engine::GameObject* chosen = model.Get();
    const engine::Vector3 from = chosen ? chosen->transform()->position() : transform()->position();
    Items::SpawnPickablesInRun(PickableType::STONE, from + kStoneLift, amount);
    Items::ShowPickupAnimation(PickableType::STONE, transform()->position(), amount);
    AdvanceTutorial(true);
    Run::WoodVibrate();
}

void Stone::SetGolden(bool golden) {
    isGolden_ = golden;
    engine::ParticleSystem* glitter = goldenPS.Get();
    if (!golden) {
        if (glitter) glitter->Stop();
        return;
    }
    // The glitter starts before the material lookup, so a missing golden material changes only the
    // look; the flag, and with it the double yield, is already set.
    if (glitter) glitter->Play();
    auto* materials = Constants::Const::Materials();
    engine::Material* gold = materials ? materials->treeGolden.Get() : nullptr;
    if (!gold) return;
    for (const auto& mr : mrs)
        if (engine::MeshRenderer* r = mr.Get()) r->SetSharedMaterial(gold);
}

void Stone::Respawn(TreeWaypoint* slot) {
    if (!slot) return;
    // This overwrites the stone's only reference to its previous slot, so Die must have freed that
    // slot beforehand.
    Waypoint = slot;
    slot->SetIsOccupied(true);
    HP = kFullHP;
    engine::Transform* t = transform();
    t->SetPosition(slot->transform()->position());
    isDead_ = false;
    if (engine::Transform* wrapper = scaleWrapper.Get()) {
        // A tween still running on the wrapper would write over the zero scale.
        engine::Tweens::Kill(wrapper);
        wrapper->SetLocalScale(engine::Vector3(0));
    }
    t->SetRotation(engine::Quat::Euler(0, engine::Random::Range(0.0f, 360.0f), 0));
    if (engine::ParticleSystem* shine = shinePS.Get()) shine->Play();
    ScalePopUp();
    if (isGolden_)
        if (engine::ParticleSystem* glitter = goldenPS.Get()) glitter->Play();
}

void Stone::ScalePopUp() {
    engine::Transform* wrapper = scaleWrapper.Get();
    if (!wrapper) return;
    engine::Tweens::Kill(wrapper);
    // The callback holds its own reference to the collider instead of the stone, and looks it up
    // when the pop-in ends, since it may be gone by then.
    engine::Ref<engine::Collider> attack = playerAttackCollider;
    engine::DO::Scale(wrapper, defaultScale, 0.8f).SetEase(engine::Ease::OutBack).OnComplete([attack] {
        if (engine::Collider* c = attack.Get()) c->SetEnabled(true);
    });
}

void Stone::Die() {
    if (isGolden_)
        if (engine::ParticleSystem* glitter = goldenPS.Get()) glitter->Stop();
    if (engine::ParticleSystem* shine = shinePS.Get()) shine->Stop();
    if (engine::ParticleSystem* rubble = destroyPS.Get()) rubble->Emit(engine::Random::Range(6, 12));
    if (engine::Transform* wrapper = scaleWrapper.Get()) wrapper->SetLocalScale(engine::Vector3(0));
    DeathTime = engine::Time::time();
    isDead_ = true;
    if (engine::Collider* c = playerAttackCollider.Get()) c->SetEnabled(false);
    // The slot is free for another node at once, although Waypoint keeps pointing to it until the
    // next Respawn.
    if (TreeWaypoint* slot = Waypoint.Get()) slot->SetIsOccupied(false);
}

void Stone::OnAvatarHit(Character&) {
    Damage(1);
}

// The registered names are separate from the C++ ones, as in IsDead for isDead_, so renaming a
// member need not change its registered name.
void Stone::Describe(engine::TypeBuilder<Stone>& t) {
    t.Field("HP", &Stone::HP)
        .Field("models", &Stone::models)
        .Field("model", &Stone::model)
        .Field("defaultScale", &Stone::defaultScale)
        .Field("Waypoint", &Stone::Waypoint)
        .Field("IsDead", &Stone::isDead_)
        .Field("playerAttackCollider", &Stone::playerAttackCollider)
        .Field("DeathTime", &Stone::DeathTime)
        .Field("scaleWrapper", &Stone::scaleWrapper)
        .Field("destroyPS", &Stone::destroyPS)
        .Field("shinePS", &Stone::shinePS)
        .Field("Level", &Stone::level_)
        .Field("mrs", &Stone::mrs)
        .Field("IsGolden", &Stone::isGolden_)
        .Field("goldenPS", &Stone::goldenPS);
    t.Method("Damage", &Stone::Damage)
        .Method("SetGolden", &Stone::SetGolden)
        .Method("Die", &Stone::Die)
        .Method("ScalePopUp", &Stone::ScalePopUp);
}

} // namespace Orvane
