// What the gameplay asks of the sound, haptics, analytics, ads, dialog and toast side of the
// game. Every request tells the observer first (through which tests see what was asked). Sounds
// go to the scene's sound manager (AudioManager; nothing plays without one), haptics to
// VibrationMgr, dialogs to the dialog manager and a toast to the game scene's toast object; the
// analytics and ads requests go to the services (OrvaneAppMetrica, the game analytics,
// AdManager).
#pragma once

#include <functional>
#include <string>

namespace Orvane::Requests {

// Sees the requests of the build sites, the level and the boat, as one line each ("sound
// UNLOCK_BUILDING 0.5 1", "tutorial build_boat_1"...); empty by default. Tests set it.
inline std::function<void(const std::string&)> observer;

// ---- sounds ----
// A sound effect by its FxType name, played once per frame at most (FxPlayMode::FRAME).
void PlaySound(const std::string& fxType, float volume, float pitch);
// The deliver sound of a pad.
void PlayDeliverSound();
// The sound of a collected item; each one played raises the player's collect pitch.
void PlayCollectSound();
// The live player's collect-sound pitch, raised with every item of a pickup run; 1 without a
// player. The player module answers it once its types are registered.
float GetPitch();
inline std::function<float()> collectPitch;
// The chopping sound of a swing that hit trees.
void PlayWoodHitSound(float volume, float pitch);
// The sound of a swing that hit stones.
void PlayPickHitSound(float volume, float pitch);

// ---- haptics ----
// A haptic by its VibrationType name.
void Vibrate(const std::string& vibrationType);
// A transient haptic of the given intensity and sharpness.
void VibrateTransient(float intensity, float sharpness);

// ---- analytics ----
// A tutorial step, by its step name.
void SendTutorialStep(const std::string& stepName);
// The level start, event "level_start".
void SendLevelStart();
// The level finish, event "level_finish".
void SendLevelFinish();
// A started progression "world1" / "stage1" / level, to the game analytics.
void SendProgressionStart(int levelCounter);
// A completed progression "world1" / "stage1" / level.
void SendProgressionComplete(int levelCounter);

// ---- ads ----
// Whether a rewarded video is ready.
bool IsRewardedVideoLoaded();
// Asks for a rewarded video of the given kind, a number the asking pad names; `onReward` runs
// once the video has paid.
void ShowRewardedVideo(int rewardedAdType, std::function<void()> onReward);

// ---- dialogs and toasts ----
// Whether a dialog is up (the live dialog manager says so).
bool DialogsUp();
// Makes the new-weapon dialog and asks for its show ("dialog NewWeaponDialog"); false when no
// dialog could be made (no dialog manager, or no usable template).
bool ShowNewWeaponDialog();
// A toast at a point of the screen in fractions of its size.
void ShowToast(const std::string& text, float x, float y);

} // namespace Orvane::Requests
