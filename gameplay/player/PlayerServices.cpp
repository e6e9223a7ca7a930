#include "gameplay/player/PlayerServices.h"

#include "gameplay/buildings/Level.h"
#include "gameplay/camera/CameraFollow.h"
#include "gameplay/game/GMgr.h"

namespace Orvane::PlayerServices {

bool GameRunning() {
    auto gm = GMgr::Instance();
    return gm && gm->GameRunning;
}

bool GoldenAxeActive() {
    auto gm = GMgr::Instance();
    return gm && gm->GoldenAxeActive;
}

int WeaponLevelCached() {
    auto gm = GMgr::Instance();
    return gm ? gm->WeaponLevelCached : 0;
}

void SetWeaponLevelCached(int tier) {
    if (auto gm = GMgr::Instance()) gm->WeaponLevelCached = tier;
}

void SaveTotalPlaytime() {
    if (auto gm = GMgr::Instance()) gm->SaveTotalPlaytime();
}

void CheckGoldenAxeSpawn(engine::Vector3 fromPos) {
    if (auto gm = GMgr::Instance()) gm->CheckGoldenAxeSpawn(fromPos);
}

engine::Transform* PlayerSpawnTransform() {
    auto gm = GMgr::Instance();
    Level* level = gm ? gm->currentLevel.Get() : nullptr;
    return level ? level->playerSpawnTransform.Get() : nullptr;
}

bool CameraPresenting() {
    auto cam = CameraFollow::Instance();
    return cam && cam->MovingToUnlocked();
}

bool DialogsUp() {
    // DialogMgr::AreThereActiveDialogs takes this over with the dialog manager.
    return false;
}

void ShowNewWeaponDialog() {
    // DialogMgr::Create<NewWeaponDialog>() and RequestShow take this over with the dialogs.
}

void PlayWoodHitSound(float, float) {
    // AudioManager::Play(FxType::WOOD, FxPlayMode::FRAME, volume, pitch) takes this over.
}

void PlayPickHitSound(float, float) {
    // AudioManager::Play(FxType::PICK_HIT, FxPlayMode::FRAME, volume, pitch) takes this over.
}

} // namespace Orvane::PlayerServices
