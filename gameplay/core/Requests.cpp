#include "gameplay/core/Requests.h"

#include <sstream>

#include "framework/base/PlatformUtils.h"
#include "framework/ui/ScreenTextAnimation.h"

namespace Orvane::Requests {

namespace {

void Tell(const std::string& line) {
    if (observer) observer(line);
}

} // namespace

void PlaySound(const std::string& fxType, float volume, float pitch) {
    std::ostringstream line;
    line << "sound " << fxType << " " << volume << " " << pitch;
    Tell(line.str());
}

void PlayDeliverSound() {
    Tell("deliver sound");
}

void PlayCollectSound() {}

float GetPitch() {
    return collectPitch ? collectPitch() : 1.0f;
}

void PlayWoodHitSound(float, float) {}

void PlayPickHitSound(float, float) {}

void Vibrate(const std::string& vibrationType) {
    Tell("haptic " + vibrationType);
}

void VibrateTransient(float, float) {}

void SendTutorialStep(const std::string& stepName) {
    Tell("tutorial " + stepName);
}

void SendLevelFinish() {
    Tell("level_finish");
}

void SendProgressionComplete(int levelCounter) {
    Tell("progression complete world1 stage1 " + std::to_string(levelCounter));
}

bool IsRewardedVideoLoaded() {
    return false;
}

void ShowRewardedVideo(int rewardedAdType, std::function<void()> onReward) {
    Tell("rewarded video " + std::to_string(rewardedAdType));
    // With no ad manager, only a desktop build, which pays every offer without a video, gets its
    // reward.
    if (PlatformUtils::isDesktopPlatform() && onReward) onReward();
}

bool DialogsUp() {
    return false;
}

void ShowNewWeaponDialog() {}

void ShowToast(const std::string& text, float x, float y) {
    std::ostringstream line;
    line << "toast " << text << " " << x << " " << y;
    Tell(line.str());
    ScreenTextAnimation::Animate(text, engine::Vector2(x, y));
}

} // namespace Orvane::Requests
