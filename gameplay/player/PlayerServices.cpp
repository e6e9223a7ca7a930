#include "gameplay/player/PlayerServices.h"

#include "gameplay/game/GMgr.h"

namespace Orvane::PlayerServices {

namespace {
// Held here until the game manager carries WeaponLevelCached.
int weaponLevelCached = 0;
} // namespace

bool GameRunning() {
    // A live game manager counts as running until its level flow brings GMgr::GameRunning,
    // which this then returns.
    return GMgr::Instance().Get() != nullptr;
}

bool GoldenAxeActive() {
    // GMgr::GoldenAxeActive takes this over with the game manager's golden-axe state.
    return false;
}

int WeaponLevelCached() {
    // GMgr::WeaponLevelCached takes this over with the game manager's run state.
    return weaponLevelCached;
}

void SetWeaponLevelCached(int tier) {
    weaponLevelCached = tier;
}

void SaveTotalPlaytime() {
    // GMgr::SaveTotalPlaytime takes this over with the game manager's playtime.
}

void CheckGoldenAxeSpawn(engine::Vector3) {
    // GMgr::CheckGoldenAxeSpawn takes this over with the game manager's golden-axe spawn.
}

engine::Transform* PlayerSpawnTransform() {
    // GMgr::currentLevel's playerSpawnTransform takes this over with the level.
    return nullptr;
}

bool CameraPresenting() {
    // CameraFollow::MovingToUnlocked takes this over with the camera.
    return false;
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
