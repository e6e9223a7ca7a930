/*
 * Turns hits on a tree into broken pieces and wood. The hit count index_ selects the group of
 * pieces that breaks, and each of the first three hits also pays out wood, shows a label and gives
 * haptics. The third calls Tree::Die, and from then on hits only shake the tree until
 * Tree::Respawn sets the count back to 0.
 */
#include "gameplay/harvest/TreeFracture.h"

#include "gameplay/core/Requests.h"
#include "gameplay/core/RunState.h"
#include "gameplay/harvest/HarvestTutorial.h"
#include "gameplay/harvest/Tree.h"
#include "gameplay/harvest/Wood.h"
#include "gameplay/items/ItemSpawner.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/tween/DO.h"

namespace Orvane {

namespace {
// Where the thrown-out wood starts, above the tree's foot.
constexpr engine::Vector3 kWoodLift{0, 3, 0};
} // namespace

void TreeFracture::Awake() {
    index_ = 0;
    // Each optional group gets its own hit, 0 to 2, on which it breaks along with that phase. The
    // draws are independent, so both groups may go on the same hit.
    OptionalIndex = engine::Random::Range(0, 3);
    OptionalIndex2 = engine::Random::Range(0, 3);
}

void TreeFracture::Break(Wood& piece) {
    // Moved out from under shakeTransform with its world pose kept, so later shakes do not carry
    // it. Tree::Respawn reverses all three steps of this method.
    if (Tree* owner = tree.Get()) piece.transform()->SetParent(owner->transform(), true);
    if (engine::Rigidbody* body = piece.rb.Get()) body->SetIsKinematic(false);
    piece.gameObject()->SetActive(false);
}

void TreeFracture::Damage(Character*) {
    Tree* owner = tree.Get();
    const int hit = index_;
    if (hit >= 0 && hit <= 2) {
        const auto& phase = hit == 0 ? FirstPhaseLeaves : hit == 1 ? SecondPhaseLeaves : ThirdPhaseLeaves;
        for (const auto& piece : phase)
            if (Wood* w = piece.Get()) Break(*w);
        if (hit == OptionalIndex)
            for (const auto& piece : OptionalLeaves)
                if (Wood* w = piece.Get()) Break(*w);
        if (hit == OptionalIndex2)
            for (const auto& piece : OptionalLeaves2)
                if (Wood* w = piece.Get()) Break(*w);

        // The count moves on before Die and the item spawn, so code called from them already sees
        // this hit as done.
        index_ = hit + 1;
        if (index_ == 3 && owner) owner->Die();

        Requests::VibrateTransient(0.45f, 0.35f);

        const int level = Run::CurrentLevelNumber();
        // Paid per hit. Below level 10 tiers 0 to 2 give 1 to 3, and a missing tree counts as tier
        // 0; level 10 gives 4 and 15 gives 9, doubled for a golden tree.
        int amount = level >= 10 ? level - 6 : (owner ? owner->Level() : 0) + 1;
        if (owner && owner->IsGolden()) amount *= 2;

        const engine::Vector3 foot = owner ? owner->transform()->position() : transform()->position();
        Items::SpawnPickablesInRun(PickableType::WOOD, foot + kWoodLift, amount);
        Items::ShowPickupAnimation(PickableType::WOOD, transform()->position(), amount);
        Run::WoodVibrate();

        // True only on the hit that swaps the cards, so the step is not reported again by the hits
        // that follow.
        if (AdvanceTutorial(false))
            Requests::SendTutorialStep(Run::CurrentLevelNumber() == 0 ? "drop_wood_1" : "drop_wood_2");
    }

    // Every hit shakes the tree, a felled one too. The spawned items' hooks may have run, so the
    // tree is looked up again.
    owner = tree.Get();
    if (engine::Transform* shake = owner ? owner->shakeTransform.Get() : nullptr) {
        const float duration = engine::Random::Range(0.3f, 0.5f);
        const float x = engine::Random::Range(-10.0f, 10.0f);
        const float z = engine::Random::Range(-10.0f, 10.0f);
        // With y at 0 the tree rocks sideways without turning about its vertical axis.
        engine::DO::ShakeRotation(shake, duration, engine::Vector3(x, 0, z), 10, 90, false);
    }
}

void TreeFracture::Describe(engine::TypeBuilder<TreeFracture>& t) {
    t.Field("FirstPhaseLeaves", &TreeFracture::FirstPhaseLeaves)
        .Field("SecondPhaseLeaves", &TreeFracture::SecondPhaseLeaves)
        .Field("ThirdPhaseLeaves", &TreeFracture::ThirdPhaseLeaves)
        .Field("OptionalLeaves", &TreeFracture::OptionalLeaves)
        .Field("OptionalLeaves2", &TreeFracture::OptionalLeaves2)
        .Field("Stump", &TreeFracture::Stump)
        .Field("LeavesForce", &TreeFracture::LeavesForce)
        .Field("LeavesRotationalForce", &TreeFracture::LeavesRotationalForce)
        .Field("Index", &TreeFracture::index_)
        .Field("tree", &TreeFracture::tree)
        .Field("OptionalIndex", &TreeFracture::OptionalIndex)
        .Field("OptionalIndex2", &TreeFracture::OptionalIndex2);
}

} // namespace Orvane
