// The services of other managers that the player, the avatar and the weapons call: the game
// manager's running flag, golden axe, weapon-tier mirror, playtime save and golden-axe spawn;
// the level's spawn point; the camera's presentation; the dialogs; the sound manager. Every call
// goes through here so that each manager takes its call over in one place as it is written;
// until then a call does nothing (or answers as a game without that manager would).
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace Orvane::PlayerServices {

// Whether the level is playable (the game manager's GameRunning); false without a live game
// manager.
bool GameRunning();
// Whether the golden axe runs (the game manager's GoldenAxeActive).
bool GoldenAxeActive();
// The weapon tier as the game manager mirrors it for the attack-speed formula
// (GMgr::WeaponLevelCached).
int WeaponLevelCached();
void SetWeaponLevelCached(int tier);
// Writes the playtime to the preference store (the game manager's SaveTotalPlaytime).
void SaveTotalPlaytime();
// Offers the game manager a place for a golden-axe pickup (GMgr::CheckGoldenAxeSpawn).
void CheckGoldenAxeSpawn(engine::Vector3 fromPos);
// The current level's player spawn point (GMgr::currentLevel's playerSpawnTransform); null
// while there is no level.
engine::Transform* PlayerSpawnTransform();
// Whether the camera presents a point of interest (CameraFollow::MovingToUnlocked).
bool CameraPresenting();
// Whether a dialog is up (DialogMgr::AreThereActiveDialogs).
bool DialogsUp();
// Creates the new-weapon dialog and asks for its show (DialogMgr::Create<NewWeaponDialog>).
void ShowNewWeaponDialog();
// The chopping sound of a swing that hit trees (AudioManager::Play(FxType::WOOD, FRAME, ...)).
void PlayWoodHitSound(float volume, float pitch);
// The sound of a swing that hit stones (AudioManager::Play(FxType::PICK_HIT, FRAME, ...)).
void PlayPickHitSound(float volume, float pitch);

} // namespace Orvane::PlayerServices
