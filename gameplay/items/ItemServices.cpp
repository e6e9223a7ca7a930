#include "gameplay/items/ItemServices.h"

#include "gameplay/game/GMgr.h"
#include "gameplay/items/Pickable.h"

namespace Orvane::ItemServices {

bool GameRunning() {
    // A live game manager counts as running until its level flow brings GMgr::GameRunning,
    // which this then returns.
    return GMgr::Instance().Get() != nullptr;
}

Pickable* SpawnPickable(PickableType, engine::Vector3, bool) {
    // GMgr::SpawnPickable takes this over with the game manager's services.
    return nullptr;
}

void WoodVibrate() {
    // GMgr::WoodVibrate takes this over with the game manager's services.
}

void PlayCollectSound() {
    // AudioManager::PlayCollectSound takes this over with the sound manager.
}

float GetPitch() {
    // PlayerController::GetPitch takes this over with the player.
    return 1.0f;
}

} // namespace Orvane::ItemServices
