#include "gameplay/buildings/BuildingServices.h"

#include <sstream>

#include "framework/base/PlatformUtils.h"

namespace Orvane::BuildingServices {

namespace {

void Tell(const std::string& line) {
    if (observer) observer(line);
}

} // namespace

void PlaySound(const std::string& fxType, float volume, float pitch) {
    std::ostringstream line;
    line << "sound " << fxType << " " << volume << " " << pitch;
    Tell(line.str());
    // AudioManager::Play(FxType, FxPlayMode::FRAME, volume, pitch) takes this over with the sound manager.
}

void PlayDeliverSound() {
    Tell("deliver sound");
    // AudioManager::PlayDeliverSound takes this over with the sound manager.
}

void Vibrate(const std::string& vibrationType) {
    Tell("haptic " + vibrationType);
    // VibrationMgr::Vibrate(VibrationType) takes this over with the haptics manager.
}

void SendTutorialStep(const std::string& stepName) {
    Tell("tutorial " + stepName);
    // OrvaneAppMetrica::SendTutorialStep takes this over with the analytics wrapper.
}

void SendLevelFinish() {
    Tell("level_finish");
    // OrvaneAppMetrica::SendLevelFinish takes this over with the analytics wrapper.
}

void SendProgressionComplete(int levelCounter) {
    Tell("progression complete world1 stage1 " + std::to_string(levelCounter));
    // The game-analytics SDK's progression event takes this over with the telemetry services.
}

bool IsRewardedVideoLoaded() {
    // AdManager::Instance()->IsRewardedVideoLoaded() takes this over with the ad manager.
    return false;
}

void ShowRewardedVideo(int rewardedAdType, std::function<void()> onReward) {
    Tell("rewarded video " + std::to_string(rewardedAdType));
    // AdManager::ShowRV(type, onReward) takes this over with the ad manager. Until then only a
    // desktop build, which pays every offer without a video, gets its reward.
    if (PlatformUtils::isDesktopPlatform() && onReward) onReward();
}

void ShowToast(const std::string& text, float x, float y) {
    std::ostringstream line;
    line << "toast " << text << " " << x << " " << y;
    Tell(line.str());
    // ScreenTextAnimation::Animate takes this over with the HUD feedback.
}

} // namespace Orvane::BuildingServices
