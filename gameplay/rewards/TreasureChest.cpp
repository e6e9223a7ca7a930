/*
 * Takes a treasure chest from its spawn to its removal. Initialize sizes the rewards from what the
 * boat is still owed, and that one list feeds both the panel rows and the items thrown out later.
 * The end of the fly-in sequence switches on the trigger zone, and the zone opens and closes the
 * panel. The button's video and the direct call both end in PayOut, where a flag lets only the
 * first one through. From there a short routine leads to the packet sequence, which also shrinks
 * and destroys the chest.
 */
#include "gameplay/rewards/TreasureChest.h"

#include <string>

#include "framework/constants/Const.h"
#include "framework/persistence/Storage.h"
#include "gameplay/buildings/Level.h"
#include "gameplay/buildings/UnlockableBoat.h"
#include "gameplay/camera/CameraFollow.h"
#include "gameplay/core/Requests.h"
#include "gameplay/core/RunState.h"
#include "gameplay/items/ItemSpawner.h"
#include "gameplay/items/Pickable.h"
#include "gameplay/player/Character.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/Collider.h"
#include "platform/tween/DO.h"
#include "platform/ui/RectTransform.h"

namespace Orvane {

using namespace engine;
using PersistenceStorage::Storage;

namespace {

// How far from a landing point off the navigation mesh the nearest mesh point is looked for (m).
constexpr float kLandingSearch = 60.0f;
// Items come out this far above the chest.
constexpr float kPacketHeight = 4.0f;

// Whatever carries a Character on the collider's own object counts as the player; other colliders
// leave the panel alone.
bool IsPlayer(const Collider& other) {
    return other.GetComponent<Character>() != nullptr;
}

void PlaySound(const char* fx) {
    Requests::PlaySound(fx, 1.0f, 1.0f);
}

} // namespace

// ---- TreasureChestCanvasEntry ----

void TreasureChestCanvasEntry::Initialize(PickableType type, int32_t amount) {
    if (Text* label = amountText.Get()) label->text = std::to_string(amount);
    if (Image* image = icon.Get())
        if (const auto* sprites = Constants::Const::Sprites())
            image->sprite = sprites->GetPickableSprite(type);
}

void TreasureChestCanvasEntry::Describe(TypeBuilder<TreasureChestCanvasEntry>& t) {
    t.Field("amountText", &TreasureChestCanvasEntry::amountText)
        .Field("icon", &TreasureChestCanvasEntry::icon);
}

// ---- sizing and packets ----

std::vector<TreasureChest::TreasureChestReward>
TreasureChest::SizeRewards(const std::vector<Unlockable::Resource>& lines,
                           const std::function<float()>& draw) {
    std::vector<TreasureChestReward> out;
    for (const Unlockable::Resource& line : lines) {
        // With 100 required and 40 collected, 60 are owed, and a draw of 0.25 gives 15.
        const int owed = line.requiredAmount - line.collectedAmount;
        if (line.AllCollected || owed <= 0) continue;
        // Drawn only for lines that are still open, so finished lines use up no random number.
        const float f = draw();
        const auto amount = static_cast<int32_t>(f * static_cast<float>(owed));
        // The cast cuts the fraction off, so small debts can vanish: 3 owed at 0.3 is 0.9, which
        // becomes 0 and gets no row.
        if (amount <= 0) continue;
        out.push_back({line.type, amount});
    }
    return out;
}

// Large amounts go out in heavy packets and the tail in light ones. For 35 that is one 8, nine 2s
// and nine 1s, 19 packets in all. No weight exceeds what is left, so the sum never overshoots, and
// it equals the amount unless the packet limit ends the loop. Zero or less gives an empty list.
std::vector<int32_t> TreasureChest::Packets(int32_t amount) {
    std::vector<int32_t> weights;
    int32_t left = amount;
    while (left > 0 && static_cast<int>(weights.size()) < kMaxPackets) {
        const int32_t w = left > 500 ? 50 : left > 200 ? 20 : left > 30 ? 8 : left > 10 ? 2 : 1;
        weights.push_back(w);
        left -= w;
    }
    return weights;
}

// The golden-axe pickup lands at this height too, so a change here moves both.
float TreasureChest::GroundHeight(int levelCounter) {
    return levelCounter < 8 ? -1.6f : -2.7f;
}

// ---- flight and landing ----

void TreasureChest::Start() {
    // Only a chest placed by hand starts itself, with its own position as both ends. For the
    // others this does nothing, and the spawning code has to call Initialize.
    if (ManualSpawn) Initialize(transform()->position(), transform()->position());
}

void TreasureChest::Initialize(Vector3 fromPos, Vector3 toPos) {
    // The rewards follow what the boat is owed now, not later payments.
    rewards.clear();
    // Without a run, a level or a boat the list stays empty; the chest still comes in, with no
    // rows and nothing to throw out.
    if (RunState* game = RunState::Current())
        if (Level* level = game->currentLevel.Get())
            if (UnlockableBoat* boat = level->unlockableBoat.Get())
                rewards = SizeRewards(boat->requiredResources, [] { return Random::Range(0.2f, 0.4f); });

    GameObject* panel = rewardsCanvas.Get();
    if (panel) panel->transform()->SetLocalScale(Vector3(0));

    // Rows left in the template or by an earlier call go; one row per reward.
    canvasEntries.clear();
    // Only children with a row component are removed, so other decoration under the parent
    // survives. Without a parent no rows are made, but the rewards are still paid.
    if (Transform* parent = canvasEntriesParent.Get()) {
        for (Transform* child : parent->children())
            if (child->GetComponent<TreasureChestCanvasEntry>()) engine::Destroy(child->gameObject());
        const auto* prefabs = Constants::Const::Prefabs();
        const GameObject* rowTemplate = prefabs ? prefabs->treasureChestCanvasEntry.Get() : nullptr;
        const size_t count = rewards.size();
        for (size_t i = 0; rowTemplate && i < count; ++i) {
            GameObject* copy = Engine::Instantiate(*rowTemplate, parent);
            auto* row = copy ? copy->GetComponent<TreasureChestCanvasEntry>() : nullptr;
            if (!row) continue;
            row->Initialize(rewards[i].pickableType, rewards[i].amount);
            canvasEntries.emplace_back(row);
            // Our UI has no layout groups: the rows stack downwards, centred on the parent.
            if (auto* rect = copy->GetComponent<RectTransform>()) {
                // Three rows get offsets 1, 0 and -1, two rows 0.5 and -0.5, each times the row's
                // height. The subtraction cannot wrap, since the loop body runs only with at least
                // one reward.
                const float offset = static_cast<float>(count - 1) * 0.5f - static_cast<float>(i);
                rect->SetAnchoredPosition({0, offset * rect->sizeDelta.y});
            }
        }
    }

    const float ground = GroundHeight(Storage::LevelTotal.Value());
    Transform* self = transform();
    self->SetLocalRotation(Quat::Euler(0, Random::Range(-20.0f, 20.0f), 0));
    // The height of fromPos is ignored: the chest starts at ground level, at scale 0.
    self->SetPosition(Vector3(fromPos.x, ground, fromPos.z));
    self->SetLocalScale(Vector3(0));

    // A second call must not leave the earlier flight running against the new one.
    if (seq.IsPlaying()) seq.Kill();
    seq = DO::Sequence();
    seq.SetTarget(gameObject());
    if (!ManualSpawn) {
        // A landing point off the walkable ground moves to the nearest point of the mesh.
        nav::NavMeshHit hit;
        // Only x and z are taken from the mesh, because the height comes from GroundHeight. When
        // no mesh point is found, the requested landing point stands.
        if (nav::NavMesh::SamplePosition(toPos, hit, kLandingSearch, nav::NavMesh::AllAreas)) {
            toPos.x = hit.position.x;
            toPos.z = hit.position.z;
        }
        PlaySound("TREASURE_CHEST_SPAWN");
        const Constants::Generated::Curves* curves = Constants::Const::Curves();
        Tween rise = DO::MoveY(self, ground, 1.0f).SetRelative();
        if (curves) rise.SetEase(curves->treasureChestSpawnY);
        seq.Insert(0, DO::MoveX(self, toPos.x, 1.0f).SetEase(Ease::Linear))
            .Insert(0, DO::MoveZ(self, toPos.z, 1.0f).SetEase(Ease::Linear))
            .Insert(0, rise)
            .Insert(0, DO::Scale(self, 1.0f, 0.7f).SetEase(Ease::OutBack))
            .Insert(0, DO::LocalRotate(self, Vector3(0, Random::Range(-20.0f, 20.0f), 0), 0.7f));
    }
    Ref<TreasureChest> me(this);
    // For a chest placed by hand this callback is the only entry in the sequence, so the sequence
    // ends at 0.1 s and the landing step follows right away.
    seq.InsertCallback(0.1f, [me] {
        if (TreasureChest* c = me.Get())
            if (ParticleSystem* ps = c->currentPS.Get()) ps->Play(true);
    });
    seq.OnComplete([me] {
        if (TreasureChest* c = me.Get()) c->OnLanded();
    });
}

void TreasureChest::OnLanded() {
    // Turned only now, when the flight has finished rotating the chest.
    if (Rotate2DToCamera* turn = canvasRotate2D.Get()) turn->Rotate();
    if (Collider* zone = playerTrigger.Get()) zone->SetEnabled(true);
    Transform* self = transform();
    // After a flight this is a squash from full size to 0.8 and back. A chest placed by hand is
    // still at scale 0 here, so the same two tweens are what make it appear.
    DO::Scale(self, 0.8f, 0.3f).OnComplete([self] { DO::Scale(self, 1.0f, 0.15f).SetEase(Ease::OutBack); });
    if (!ManualSpawn) {
        PlaySound("TREASURE_CHEST_POP");
        if (ParticleSystem* burst = burstPS.Get()) burst->Emit(15);
    }
}

// ---- the panel ----

void TreasureChest::ScalePanel(float to, float duration, bool outBack) {
    GameObject* panel = rewardsCanvas.Get();
    if (!panel) return;
    // Stepping in and out quickly would otherwise leave an opening and a closing tween working on
    // the same scale.
    Tweens::Kill(panel->transform());
    DO::Scale(panel->transform(), to, duration).SetEase(outBack ? Ease::OutBack : Ease::InBack);
}

void TreasureChest::OnTriggerEnter(Collider& other) {
    if (IsPlayer(other)) ScalePanel(1.0f, 0.4f, true);
}

void TreasureChest::OnTriggerExit(Collider& other) {
    if (IsPlayer(other)) ScalePanel(0.0f, 0.2f, false);
}

// ---- opening and pay-out ----

void TreasureChest::OnOpenClicked() {
    // The chest may be gone by the time the video ends; the Ref then yields nothing and no pay-out
    // happens.
    Ref<TreasureChest> me(this);
    // A video that fails or is closed early never calls back: the chest stays as it is.
    Requests::ShowRewardedVideo(TREASURE_CHEST, [me] {
        if (TreasureChest* c = me.Get()) c->PayOut();
    });
}

// Takes the same path as the video's reward, so it too has no effect on a chest that is already
// opening.
void TreasureChest::FinishChest() {
    PayOut();
}

void TreasureChest::PayOut() {
    // One chest pays once: a second reward (a second press while the first video's reward is on
    // its way, or a later call) finds the chest already opening.
    if (payingOut_) return;
    // Set before any delayed step begins and not cleared again, so calls that arrive during the
    // delays below are turned away as well.
    payingOut_ = true;
    if (GameObject* panel = rewardsCanvas.Get()) {
        Tweens::Kill(panel->transform());
        Ref<TreasureChest> me(this);
        DO::Scale(panel->transform(), 0.0f, 0.1f).OnComplete([me] {
            TreasureChest* c = me.Get();
            if (!c) return;
            if (GameObject* p = c->rewardsCanvas.Get()) p->SetActive(false);
            if (Collider* zone = c->playerTrigger.Get()) zone->SetEnabled(false);
        });
    } else if (Collider* zone = playerTrigger.Get()) {
        // With no panel there is no shrink to wait for, so the zone goes off at once instead of
        // after 0.1 s.
        zone->SetEnabled(false);
    }
    if (Animator* anim = currentAnimator.Get()) anim->CrossFade("Chest_Open", 0.1f);
    StartRoutine(OpenAfterDelay());
}

// Holds the items back for 0.4 s after the opening animation has been started.
Routine TreasureChest::OpenAfterDelay() {
    co_await WaitForSeconds(0.4f);
    StartPackets();
}

void TreasureChest::StartPackets() {
    DO::DelayedCall(
        0.1f, [] { PlaySound("TREASURE_CHEST_AD"); }, true);
    PlaySound("TREASURE_CHEST_OPEN");

    Sequence packets = DO::Sequence();
    packets.SetTarget(gameObject());
    Ref<TreasureChest> me(this);
    int n = 0;
    for (const TreasureChestReward& reward : rewards) {
        const std::vector<int32_t> weights = Packets(reward.amount);
        int32_t paid = 0;
        for (size_t k = 0; k < weights.size(); ++k) {
            const PickableType type = reward.pickableType;
            const int32_t weight = weights[k];
            paid += weight;
            // The time depends on the packet's place within its own reward, so all rewards start
            // together and run side by side.
            packets.InsertCallback(kPacketSpacing * static_cast<float>(k), [me, type, weight] {
                TreasureChest* c = me.Get();
                if (!c) return;
                // The spawn point is read when the packet is due, not when the sequence is built.
                const Vector3 at = c->transform()->position() + Vector3(0, kPacketHeight, 0);
                // One item stands for `weight` units, which is how a few hundred units come out as
                // far fewer objects.
                if (Pickable* item = Items::SpawnPickable(type, at, true)) item->SetWeight(weight);
            });
        }
        // The packet that stopped a reward at the limit does not lengthen the chest's stay.
        n += static_cast<int>(weights.size()) - (paid < reward.amount ? 1 : 0);
    }
    // The stay is counted from the packets of all rewards together, although they overlap. With 19
    // and 10 packets the last item leaves at 0.54 s, `end` is 0.87 s, the shrink starts at 1.87 s
    // and the chest goes at 2.27 s. With no rewards `end` is 0 and the chest goes after 1.4 s.
    const float end = kPacketSpacing * static_cast<float>(n);
    Transform* self = transform();
    packets.InsertCallback(end + 1.0f, [me, self] {
        if (me.Get()) DO::Scale(self, 0.0f, 0.4f).SetEase(Ease::InBack);
    });
    // The 0.4 s between the two callbacks is the length of the shrink; a longer shrink needs a
    // later removal, or the chest would disappear half-sized.
    packets.InsertCallback(end + 1.4f, [me] {
        if (TreasureChest* c = me.Get()) engine::Destroy(c->gameObject());
    });
}

void TreasureChest::TreasureChestReward::Describe(TypeBuilder<TreasureChestReward>& t) {
    t.Field("pickableType", &TreasureChestReward::pickableType).Field("amount", &TreasureChestReward::amount);
}

// The fly-in sequence and the pay-out flag are not listed; both belong to one chest's running
// life.
void TreasureChest::Describe(TypeBuilder<TreasureChest>& t) {
    t.Field("rewardsCanvas", &TreasureChest::rewardsCanvas)
        .Field("currentAnimator", &TreasureChest::currentAnimator)
        .Field("currentPS", &TreasureChest::currentPS)
        .Field("playerTrigger", &TreasureChest::playerTrigger)
        .Field("burstPS", &TreasureChest::burstPS)
        .Field("rewards", &TreasureChest::rewards)
        .Field("canvasEntriesParent", &TreasureChest::canvasEntriesParent)
        .Field("canvasEntries", &TreasureChest::canvasEntries)
        .Field("canvasRotate2D", &TreasureChest::canvasRotate2D)
        .Field("ManualSpawn", &TreasureChest::ManualSpawn);
    t.Method("OnOpenClicked", &TreasureChest::OnOpenClicked)
        .Method("FinishChest", &TreasureChest::FinishChest);
}

} // namespace Orvane
