#include "gameplay/items/ItemServices.h"

#include "gameplay/game/GMgr.h"
#include "gameplay/items/Pickable.h"

namespace Orvane::ItemServices {

bool GameRunning() {
    auto gm = GMgr::Instance();
    return gm && gm->GameRunning;
}

Pickable* SpawnPickable(PickableType type, engine::Vector3 position, bool animate) {
    auto gm = GMgr::Instance();
    return gm ? gm->SpawnPickable(type, position, animate) : nullptr;
}

void WoodVibrate() {
    if (auto gm = GMgr::Instance()) gm->WoodVibrate();
}

void PlayCollectSound() {
    // AudioManager::PlayCollectSound takes this over with the sound manager.
}

float GetPitch() {
    // PlayerController::GetPitch takes this over with the player.
    return 1.0f;
}

} // namespace Orvane::ItemServices
