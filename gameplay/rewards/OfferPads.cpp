/*
 * Pays out three offer pads and keeps the golden axe's HUD badge up to date. A pad's OnReward
 * turns a granted reward into a saved count or a started timer, and the badge learns of the axe
 * only through that timer's two events, so pad and badge never touch each other. The pads that add
 * a tree, a stone or a worker raise their level event first and raise the saved count afterwards,
 * and listeners rely on that order. A saved level total of 8 is the line between forest and mine
 * for both the looks and the rewards here.
 */
#include "gameplay/rewards/OfferPads.h"

#include "framework/persistence/Storage.h"
#include "framework/persistence/TimeManager.h"
#include "gameplay/buildings/Level.h"
#include "gameplay/core/LevelEvents.h"
#include "gameplay/core/Requests.h"
#include "gameplay/core/RunState.h"
#include "gameplay/harvest/Stone.h"
#include "gameplay/harvest/StoneSegment.h"
#include "gameplay/harvest/Tree.h"
#include "gameplay/harvest/TreeSegment.h"
#include "gameplay/rewards/TreasureChest.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/physics/Collider.h"
#include "platform/tween/DO.h"

namespace Orvane {

using namespace engine;
using PersistenceStorage::Storage;

namespace {

void PlaySound(const char* fx) {
    Requests::PlaySound(fx, 1.0f, 1.0f);
}

// Flies a freshly placed node out of `from` back to where it stands.
void FlyOut(Transform* node, Vector3 from) {
    // The resting place is read before the node is moved; read afterwards it would equal `from`
    // and the tween would have nowhere to go.
    const Vector3 home = node->position();
    node->SetPosition(from);
    DO::Move(node, home, 1.0f);
}

} // namespace

// ---- ExtraTreeTrigger ----

void ExtraTreeTrigger::Awake() {
    OfferPad::Awake();
    // Decided once, when the pad wakes: 7 gives the tree look and 8 the stone look. OnReward tests
    // the same number again, so both places must change together.
    const bool mine = Storage::LevelTotal.Value() >= 8;
    if (Image* trees = treesWrapper.Get()) trees->gameObject()->SetActive(!mine);
    if (Image* stones = stonesWrapper.Get()) stones->gameObject()->SetActive(mine);
    if (Text* label = nameText.Get()) label->text = mine ? "金矿" : "金 树";
    if (Text* amount = amountText.Get())
        amount->text = mine ? "<size=0.2>矿石</size>\n+100%" : "<size=0.2>木头</size>\n+100%";
}

void ExtraTreeTrigger::OnReward() {
    // The segments add their golden node on the event, before the count rises.
    LevelEvents::OnExtraTreeAdded.Raise();
    Storage::ExtraTrees.SetValue(Storage::ExtraTrees.Value() + 1);
    PlaySound("TREASURE_CHEST_AD");
    RunState* game = RunState::Current();
    // Set before the level is looked up, so the 35 s wait holds even when there is no current
    // level. It counts from the reward, not from the moment the pad was shown.
    if (game) game->nextExtraTreeCheckSpawn = Time::time() + 35;
    Level* level = game ? game->currentLevel.Get() : nullptr;
    // The flight starts 2 units above the pad. The position is taken here, before the pad is
    // switched off further down.
    const Vector3 from = transform()->position() + Vector3(0, 2, 0);
    if (level) {
        if (Storage::LevelTotal.Value() < 8) {
            // The node to fly is the one the segment recorded last, which the event at the top has
            // to have added by now. With no segment or no node the flight is skipped, while the
            // count and the pad's switch-off still go ahead.
            TreeSegment* segment = level->treeSegment.Get();
            if (Tree* node = segment ? segment->lastAddedTree.Get() : nullptr)
                FlyOut(node->transform(), from);
        } else {
            StoneSegment* segment = level->stoneSegment.Get();
            if (Stone* node = segment ? segment->lastAddedStone.Get() : nullptr)
                FlyOut(node->transform(), from);
        }
        level->ToggleExtraTreeTrigger(false);
    }
    DO::DelayedCall(
        0.2f, [] { PlaySound("TREASURE_CHEST_POP"); }, true);
}

void ExtraTreeTrigger::Describe(TypeBuilder<ExtraTreeTrigger>& t) {
    t.Field("treesWrapper", &ExtraTreeTrigger::treesWrapper)
        .Field("stonesWrapper", &ExtraTreeTrigger::stonesWrapper)
        .Field("amountText", &ExtraTreeTrigger::amountText)
        .Field("nameText", &ExtraTreeTrigger::nameText);
    t.Method("OnReward", &ExtraTreeTrigger::OnReward);
}

// ---- GoldenAxeTrigger ----

void GoldenAxeTrigger::Initialize(Vector3 fromPos, Vector3 toPos) {
    // The player cannot set the pickup off in mid-air: the zone comes back on only when the flight
    // sequence completes.
    if (Collider* zone = playerTrigger.Get()) zone->SetEnabled(false);
    const int L = Storage::LevelTotal.Value();
    if (GameObject* forest = wrapperForest.Get()) forest->SetActive(L < 8);
    if (GameObject* mine = wrapperMine.Get()) mine->SetActive(L >= 8);
    Transform* self = transform();
    self->SetPosition(fromPos);
    self->SetLocalScale(Vector3(0));
    // A repeated call drops the flight still under way, so that two sequences do not pull the same
    // transform to different places.
    if (seq.IsPlaying()) seq.Kill();
    seq = DO::Sequence();
    seq.SetTarget(gameObject());
    PlaySound("TREASURE_CHEST_SPAWN");
    // All four tweens start at 0 and run side by side. Height has its own tween because toPos.y is
    // not used: the target comes from the level total, for example -1.6 at level total 7. Full
    // size is reached at 0.7 s, before the landing at 1 s.
    seq.Insert(0, DO::MoveX(self, toPos.x, 1.0f).SetEase(Ease::Linear))
        .Insert(0, DO::MoveZ(self, toPos.z, 1.0f).SetEase(Ease::Linear))
        .Insert(0, DO::MoveY(self, TreasureChest::GroundHeight(L), 1.0f).SetEase(Ease::Linear))
        .Insert(0, DO::Scale(self, 1.0f, 0.7f).SetEase(Ease::OutBack));
    // The callback runs a second later, so it holds a Ref and looks the pickup up again instead of
    // keeping `this`.
    Ref<GoldenAxeTrigger> me(this);
    seq.OnComplete([me] {
        GoldenAxeTrigger* pickup = me.Get();
        if (!pickup) return;
        if (Collider* zone = pickup->playerTrigger.Get()) zone->SetEnabled(true);
        Transform* t = pickup->transform();
        DO::Scale(t, 0.8f, 0.3f).OnComplete([t] { DO::Scale(t, 1.0f, 0.15f).SetEase(Ease::OutBack); });
        PlaySound("TREASURE_CHEST_POP");
    });
}

void GoldenAxeTrigger::OnReward() {
    PlaySound("TREASURE_CHEST_AD");
    if (auto tm = TimeManager::Instance(); tm && tm->Timed_Prop_GoldenAxe)
        tm->Timed_Prop_GoldenAxe->Start(PersistenceStorage::TimeData(0, 0, kGoldenAxeSeconds));
    // The run state is told before the object goes; otherwise the flag would still report a
    // spawned pickup after this one is used up.
    if (RunState* game = RunState::Current()) game->IsGoldenAxeSpawned = false;
    engine::Destroy(gameObject());
}

// The sequence is left out because it is run-time state that Initialize builds anew.
void GoldenAxeTrigger::Describe(TypeBuilder<GoldenAxeTrigger>& t) {
    t.Field("playerTrigger", &GoldenAxeTrigger::playerTrigger)
        .Field("wrapperForest", &GoldenAxeTrigger::wrapperForest)
        .Field("wrapperMine", &GoldenAxeTrigger::wrapperMine);
    t.Method("OnReward", &GoldenAxeTrigger::OnReward);
}

// ---- ExtraLumbermanAdTrigger ----

void ExtraLumbermanAdTrigger::GrantExtraLumberman() {
    // The manager reads the count from before this worker as the slot to fill.
    LevelEvents::OnExtraLumbermanAdded.Raise();
    // With 1 worker saved, listeners of the event above still read 1 and fill slot 1, the second
    // one; only then does the count become 2.
    Storage::ExtraLumbermans.SetValue(Storage::ExtraLumbermans.Value() + 1);
    PlaySound("TREASURE_CHEST_AD");
}

void ExtraLumbermanAdTrigger::OnReward() {
    GrantExtraLumberman();
}

void ExtraLumbermanAdTrigger::AskForVideo() {
    // The reward holds no reference to the pad: the worker is earned even if the pad is gone.
    Requests::ShowRewardedVideo(RewardedAdType(), [] { GrantExtraLumberman(); });
}

void ExtraLumbermanAdTrigger::Describe(TypeBuilder<ExtraLumbermanAdTrigger>& t) {
    t.Method("OnReward", &ExtraLumbermanAdTrigger::OnReward);
}

// ---- GoldenAxeButton ----

void GoldenAxeButton::Awake() {
    // The time manager raises every timer's state once in its start hook, and the running timer
    // ticks the text once a second; the badge sets nothing of its own here.
    if (auto tm = TimeManager::Instance(); tm && tm->Timed_Prop_GoldenAxe) {
        // Both handlers are bound to this badge, so each Add here needs its matching Remove in
        // OnDestroy.
        tm->Timed_Prop_GoldenAxe->OnStateChanged.Add(this, &GoldenAxeButton::OnStateChanged);
        tm->Timed_Prop_GoldenAxe->OnVisualTimeChange.Add(this, &GoldenAxeButton::OnVisualTimeChange);
    }
}

void GoldenAxeButton::OnDestroy() {
    // A badge that is gone must not be called.
    if (auto tm = TimeManager::Instance(); tm && tm->Timed_Prop_GoldenAxe) {
        tm->Timed_Prop_GoldenAxe->OnStateChanged.Remove(this, &GoldenAxeButton::OnStateChanged);
        tm->Timed_Prop_GoldenAxe->OnVisualTimeChange.Remove(this, &GoldenAxeButton::OnVisualTimeChange);
    }
}

// The event brings no state with it, so the handler asks the timer whether it is running and shows
// or hides the wrapper to match.
void GoldenAxeButton::OnStateChanged() {
    auto tm = TimeManager::Instance();
    if (!tm || !tm->Timed_Prop_GoldenAxe) return;
    if (GameObject* badge = activeWrapper.Get()) badge->SetActive(tm->Timed_Prop_GoldenAxe->IsEnabled());
}

void GoldenAxeButton::OnVisualTimeChange() {
    auto tm = TimeManager::Instance();
    if (!tm || !tm->Timed_Prop_GoldenAxe) return;
    // When the timer has no string to give, the text falls back to zeros instead of keeping the
    // last time shown.
    if (Text* text = timeText.Get())
        text->text = tm->Timed_Prop_GoldenAxe->TimerString().value_or("00:00:00");
}

void GoldenAxeButton::Describe(TypeBuilder<GoldenAxeButton>& t) {
    t.Field("activeWrapper", &GoldenAxeButton::activeWrapper).Field("timeText", &GoldenAxeButton::timeText);
}

} // namespace Orvane
