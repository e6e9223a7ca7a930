#include "gameplay/core/Requests.h"

#include <sstream>

#include "framework/base/PlatformUtils.h"
#include "platform/sdk/Telemetry.h"
#include "services/ads/AdManager.h"
#include "services/analytics/OrvaneAppMetrica.h"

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
    OrvaneAppMetrica::SendTutorialStep(stepName);
}

void SendLevelStart() {
    Tell("level_start");
    OrvaneAppMetrica::SendLevelStart();
}

void SendLevelFinish() {
    Tell("level_finish");
    OrvaneAppMetrica::SendLevelFinish();
}

void SendProgressionStart(int levelCounter) {
    Tell("progression start world1 stage1 " + std::to_string(levelCounter));
    sdk::GameAnalytics::NewProgressionEvent(sdk::GAProgressionStatus::Start, "world1", "stage1",
                                            std::to_string(levelCounter));
}

void SendProgressionComplete(int levelCounter) {
    Tell("progression complete world1 stage1 " + std::to_string(levelCounter));
    sdk::GameAnalytics::NewProgressionEvent(sdk::GAProgressionStatus::Complete, "world1", "stage1",
                                            std::to_string(levelCounter));
}

bool IsRewardedVideoLoaded() {
    auto* ads = AdManager::Instance().Get();
    return ads && ads->IsRewardedVideoLoaded();
}

void ShowRewardedVideo(int rewardedAdType, std::function<void()> onReward) {
    Tell("rewarded video " + std::to_string(rewardedAdType));
    // A desktop build pays at once; elsewhere the ad manager shows a video (or its toast).
    AdManager::ShowRV(static_cast<RewardedAdType>(rewardedAdType), std::move(onReward));
}

bool DialogsUp() {
    return false;
}

void ShowNewWeaponDialog() {}

void ShowToast(const std::string& text, float x, float y) {
    std::ostringstream line;
    line << "toast " << text << " " << x << " " << y;
    Tell(line.str());
}

} // namespace Orvane::Requests
