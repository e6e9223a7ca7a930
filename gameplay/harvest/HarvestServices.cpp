/*
 * Forwards harvest calls to the game manager and the object pool. Both are looked up again on each
 * call and nothing is cached, so the functions can be called while either is absent: level reads
 * then fall back to the stored counter, and the other calls do nothing or return false.
 */
#include "gameplay/harvest/HarvestServices.h"

#include "framework/persistence/Storage.h"
#include "framework/pools/GamePool.h"
#include "gameplay/game/GMgr.h"
#include "gameplay/items/PickupAnimation.h"
#include "platform/tween/DO.h"

namespace Orvane::HarvestServices {

using PersistenceStorage::Storage;

int CurrentLevelNumber() {
    if (GMgr* gm = GMgr::Instance().Get()) return gm->CurrentLevelNumber();
    return Storage::LevelTotal.Value();
}

int TreeLevel() {
    if (GMgr* gm = GMgr::Instance().Get()) return gm->TreeLevel();
    return GMgr::TreeLevelOf(Storage::LevelTotal.Value());
}

bool GoldenAxeActive() {
    GMgr* gm = GMgr::Instance().Get();
    return gm && gm->GoldenAxeActive;
}

void SpawnPickables(PickableType type, engine::Vector3 position, int count) {
    for (int i = 0; i < count; ++i) {
        // Re-resolved for every item: an item's own hooks may run while it is lent.
        GMgr* gm = GMgr::Instance().Get();
        // If the manager goes away midway, the remaining items are dropped; a count of zero or
        // less throws out nothing.
        if (!gm) return;
        gm->SpawnPickable(type, position, true);
    }
}

void ShowPickupAnimation(PickableType type, engine::Vector3 position, int amount) {
    GamePool* pool = GamePool::Instance().Get();
    if (!pool) return;
    engine::GameObject* copy = pool->Spawn("PickupAnimation");
    PickupAnimation* label = copy ? copy->GetComponent<PickupAnimation>() : nullptr;
    if (!label) return;
    copy->transform()->SetPosition(position);
    label->Initialize(type, amount);
}

void WoodVibrate() {
    if (GMgr* gm = GMgr::Instance().Get()) gm->WoodVibrate();
}

void VibrateTransient(float, float) {
    // VibrationMgr::VibrateTransient takes this over with the sound and haptics manager.
}

bool AdvanceTutorial(bool mine) {
    GMgr* gm = GMgr::Instance().Get();
    if (!gm) return false;
    engine::GameObject* first = (mine ? gm->tutorialCanvasMine1 : gm->tutorialCanvas1).Get();
    // The active flag makes this a one-time step: the first call hides the card, and later calls
    // return false while it stays hidden. Stone::Damage can therefore call it on every hit.
    if (!first || !first->activeSelf()) return false;
    first->SetActive(false);
    if (engine::GameObject* second = (mine ? gm->tutorialCanvasMine2 : gm->tutorialCanvas2).Get()) {
        second->SetActive(true);
        // Set to zero before the tween, which grows from the current scale.
        second->transform()->SetLocalScale(engine::Vector3(0));
        engine::DO::Scale(second->transform(), 1.0f, 0.6f);
    }
    return true;
}

void SendTutorialStep(const std::string&) {
    // OrvaneAppMetrica::SendTutorialStep takes this over with the analytics wrappers.
}

} // namespace Orvane::HarvestServices
