/*
 * Runs the extra workers, who strike a tree to feed a factory, and the manager that decides which
 * of them are present. A worker's Update only starts the attack animation; the wood is made in
 * OnMidAttack, which the listener component passes on to its worker. The manager sets out workers
 * and ad pads from the saved count when it wakes, then turns over one slot per added-worker event.
 * That event has to arrive before the saved count rises, because the old count is the index of the
 * slot to fill.
 */
#include "gameplay/workers/ExtraLumberman.h"

#include "framework/persistence/Storage.h"
#include "gameplay/core/LevelEvents.h"
#include "gameplay/core/RunState.h"
#include "gameplay/harvest/Tree.h"
#include "gameplay/workers/LoadChecks.h"
#include "gameplay/workers/Lumberman.h"
#include "gameplay/workers/ProductionSite.h"
#include "platform/engine/Time.h"

namespace Orvane {

using engine::Time;
using PersistenceStorage::Storage;

namespace {
constexpr int kFlatYieldLevel = 10;
constexpr int kFlatYieldOffset = 6;
// Seconds between the first strikes of the three extra workers.
constexpr float kSlotStagger = 0.5f;
constexpr int kSlots = 3;

engine::GameObject* ObjectOf(const engine::Ref<ExtraLumberman>& worker) {
    ExtraLumberman* w = worker.Get();
    return w ? w->gameObject() : nullptr;
}
} // namespace

int ExtraLumberman::WoodToAddFor(int LT) {
    return LT <= 2 ? 1 : LT <= 4 ? 2 : 3;
}

// The base grows in steps and is multiplied by the level total plus one: 2 gives 10 x 3 = 30, 3
// gives 12 x 4 = 48, and 5 gives 15 x 6 = 90.
int ExtraLumberman::FactoryCapFor(int LT) {
    return (LT <= 2 ? 10 : LT <= 4 ? 12 : 15) * (LT + 1);
}

void ExtraLumberman::Awake() {
    LoadChecks::Require(*this, "ExtraLumberman", "factory", factory);
    const int LT = Storage::LevelTotal.Value();
    woodToAdd_ = WoodToAddFor(LT);
    // The counters show the new cap at the factory's next production.
    if (ProductionSite* site = factory.Get()) site->WriteProductionCap(FactoryCapFor(LT));
}

void ExtraLumberman::Update() {
    const float now = Time::time();
    if (!(now > nextHit)) return;
    // Moved on even when the factory is full, so a blocked worker tries again after a whole
    // interval instead of on every frame.
    nextHit = now + attackInterval_;
    ProductionSite* site = factory.Get();
    if (site && site->HasProductionCapacity())
        if (engine::Animator* a = animator.Get()) a->SetTrigger("attack");
}

void ExtraLumberman::OnMidAttack() {
    ProductionSite* site = factory.Get();
    // Checked again because the factory can fill up between the start of the swing and the blow.
    if (!site || !site->HasProductionCapacity()) return;
    const int level = Run::CurrentLevelNumber();
    // Below level 10 the yield fixed in Awake applies, 1 to 3. From level 10 it follows the level:
    // 10 gives 4 and 12 gives 6.
    const int n = level < kFlatYieldLevel ? woodToAdd_ : level - kFlatYieldOffset;
    StrikeTree(tree.Get(), *site, n, *transform());
}

// Two registered names differ from their members: attackInterval_ is listed as "attackInterval"
// and woodToAdd_ as "WoodToAdd".
void ExtraLumberman::Describe(engine::TypeBuilder<ExtraLumberman>& t) {
    t.Field("animator", &ExtraLumberman::animator)
        .Field("nextHit", &ExtraLumberman::nextHit)
        .Field("tree", &ExtraLumberman::tree)
        .Field("factory", &ExtraLumberman::factory)
        .Field("attackInterval", &ExtraLumberman::attackInterval_)
        .Field("WoodToAdd", &ExtraLumberman::woodToAdd_);
    t.Method("OnStartAttack", &ExtraLumberman::OnStartAttack)
        .Method("OnMidAttack", &ExtraLumberman::OnMidAttack)
        .Method("OnEndAttack", &ExtraLumberman::OnEndAttack);
}

void ExtraLumbermanAttackListener::OnMidAttack() {
    if (ExtraLumberman* w = extraLumberman.Get()) w->OnMidAttack();
}

void ExtraLumbermanAttackListener::Describe(engine::TypeBuilder<ExtraLumbermanAttackListener>& t) {
    t.Field("extraLumberman", &ExtraLumbermanAttackListener::extraLumberman);
    t.Method("OnStartAttack", &ExtraLumbermanAttackListener::OnStartAttack)
        .Method("OnMidAttack", &ExtraLumbermanAttackListener::OnMidAttack)
        .Method("OnEndAttack", &ExtraLumbermanAttackListener::OnEndAttack);
}

int ExtraLumbermansMgr::SlotsFor(int LT) {
    return LT <= 1 ? 1 : LT <= 3 ? 2 : 3;
}

void ExtraLumbermansMgr::Awake() {
    // Removing first keeps the handler registered once even if Awake runs again on the same
    // object.
    LevelEvents::OnExtraLumbermanAdded.Remove(this, &ExtraLumbermansMgr::OnExtraLumbermanAdded);
    LevelEvents::OnExtraLumbermanAdded.Add(this, &ExtraLumbermansMgr::OnExtraLumbermanAdded);
    const int earned = Storage::ExtraLumbermans.Value();
    const int slots = SlotsFor(Storage::LevelTotal.Value());
    const float now = Time::time();
    for (int i = 0; i < kSlots; ++i) {
        if (i < static_cast<int>(lumbermans.size())) {
            // Earned workers appear whatever the level's slot number is; the slots limit only the
            // pads below.
            if (engine::GameObject* g = ObjectOf(lumbermans[i])) g->SetActive(i < earned);
            // The first strikes are due at once, after 0.5 s and after 1 s, so the workers do not
            // swing in step.
            if (ExtraLumberman* w = lumbermans[i].Get())
                w->nextHit = now + kSlotStagger * static_cast<float>(i);
        }
        // A pad shows for a slot that is open on this level and not yet earned. With 1 earned and
        // a level total of 2 there are two slots, so only pad 1 shows.
        if (i < static_cast<int>(adTriggers.size()))
            if (engine::GameObject* pad = adTriggers[i].Get()) pad->SetActive(earned <= i && i < slots);
    }
}

void ExtraLumbermansMgr::OnDestroy() {
    LevelEvents::OnExtraLumbermanAdded.Remove(this, &ExtraLumbermansMgr::OnExtraLumbermanAdded);
}

void ExtraLumbermansMgr::OnExtraLumbermanAdded() {
    const int c = Storage::ExtraLumbermans.Value();
    // A count beyond the list has no worker to switch on, so the event is ignored.
    if (c < 0 || c >= static_cast<int>(lumbermans.size())) return;
    if (c < static_cast<int>(adTriggers.size()))
        if (engine::GameObject* pad = adTriggers[c].Get()) pad->SetActive(false);
    // This worker already got its first strike time in Awake, even though it was switched off
    // then.
    if (engine::GameObject* g = ObjectOf(lumbermans[c])) g->SetActive(true);
}

void ExtraLumbermansMgr::Describe(engine::TypeBuilder<ExtraLumbermansMgr>& t) {
    t.Field("lumbermans", &ExtraLumbermansMgr::lumbermans)
        .Field("adTriggers", &ExtraLumbermansMgr::adTriggers);
}

} // namespace Orvane
