// The services of other managers that trees, stones and segments call: the game manager's level
// numbers, golden-axe state, item spawner, throttled haptic and tutorial cards; the pooled "+n"
// label; the haptics manager's transient haptic; the analytics tutorial step. Each call goes
// through here so that a manager takes its call over in one place as it is written; until then
// a call does nothing.
#pragma once

#include <string>

#include "gameplay/items/PickableType.h"
#include "platform/engine/Math.h"

namespace Orvane::HarvestServices {

// The level counter of the level being played (the game manager's CurrentLevelNumber); the
// stored level counter without a live game manager.
int CurrentLevelNumber();
// The level's tree tier 0 to 2 (the game manager's TreeLevel); from the stored level counter
// without a live game manager.
int TreeLevel();
// Whether the golden axe runs (the game manager's GoldenAxeActive); false without one.
bool GoldenAxeActive();
// Throws out `count` items of the kind from `position` through the game manager's item spawner;
// nothing without a live game manager.
void SpawnPickables(PickableType type, engine::Vector3 position, int count);
// A pooled "+amount" label with the kind's icon at `position`; nothing without a game pool.
void ShowPickupAnimation(PickableType type, engine::Vector3 position, int amount);
// The game manager's throttled light haptic.
void WoodVibrate();
// A transient haptic of the given intensity and sharpness (VibrationMgr.VibrateTransient).
void VibrateTransient(float intensity, float sharpness);
// The first tutorial card of the forest (mine) is up: it goes, the second card shows and pops
// from scale 0 to 1 over 0.6 s. True when the card was up.
bool AdvanceTutorial(bool mine);
// Reports a tutorial step to analytics (OrvaneAppMetrica.SendTutorialStep).
void SendTutorialStep(const std::string& step);

} // namespace Orvane::HarvestServices
