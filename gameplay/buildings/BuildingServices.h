// The services of later managers that build sites, the level and the boat call: sounds and
// haptics, the analytics and game-analytics reports, rewarded videos and the toast. Each call
// goes through here so that its manager takes it over in one place as it is written; until then
// a call does nothing beyond telling the observer, through which tests see what was asked.
#pragma once

#include <functional>
#include <string>

namespace Orvane::BuildingServices {

// Sees every request made here, as one line ("sound UNLOCK_BUILDING 0.5 1", "tutorial
// build_boat_1"...); empty by default. Tests set it.
inline std::function<void(const std::string&)> observer;

// A sound effect by its FxType name in FRAME mode (AudioManager.Play(FxType, FRAME, volume, pitch)).
void PlaySound(const std::string& fxType, float volume, float pitch);
// The deliver sound of a pad (AudioManager.PlayDeliverSound).
void PlayDeliverSound();
// A haptic by its VibrationType name (VibrationMgr.Vibrate).
void Vibrate(const std::string& vibrationType);
// Reports a tutorial step (OrvaneAppMetrica.SendTutorialStep).
void SendTutorialStep(const std::string& stepName);
// Reports the level finish, event "level_finish" (OrvaneAppMetrica.SendLevelFinish).
void SendLevelFinish();
// A completed progression "world1" / "stage1" / level of the game-analytics SDK.
void SendProgressionComplete(int levelCounter);
// Whether the live ad manager has a rewarded video ready (AdManager.IsRewardedVideoLoaded).
bool IsRewardedVideoLoaded();
// Asks for a rewarded video of the RewardedAdType value (AdManager.ShowRV); `onReward` runs once
// the video has paid. A desktop build pays at once, without a video.
void ShowRewardedVideo(int rewardedAdType, std::function<void()> onReward);
// A toast at a point of the screen in fractions of its size (ScreenTextAnimation.Animate).
void ShowToast(const std::string& text, float x, float y);

} // namespace Orvane::BuildingServices
