/*
 * Passes gameplay's requests on to the audio, haptic, analytics, ad, dialog and toast systems, so
 * that callers need none of their headers. It keeps no state of its own: managers are looked up at
 * each call, and a request that finds its manager absent is dropped or answered with false. Many
 * functions first report a text line through Tell, before knowing whether the request will
 * succeed.
 */
#include "gameplay/core/Requests.h"

#include <sstream>

#include "framework/audio/AudioManager.h"
#include "framework/audio/SoundSettings.h"
#include "framework/audio/VibrationMgr.h"
#include "framework/base/PlatformUtils.h"
#include "framework/dialogs/NewWeaponDialog.h"
#include "framework/ui/DialogMgr.h"
#include "framework/ui/ScreenTextAnimation.h"
#include "platform/audio/SoundRequests.h"
#include "platform/engine/Log.h"
#include "platform/sdk/Telemetry.h"
#include "services/ads/AdManager.h"
#include "services/analytics/OrvaneAppMetrica.h"

namespace Orvane::Requests {

namespace {

// The check is needed because calling an empty std::function throws.
void Tell(const std::string& line) {
    if (observer) observer(line);
}

} // namespace

// The observer is tested here as well as in Tell, so the line is formatted only when somebody
// listens.
void PlaySound(const std::string& fxType, float volume, float pitch) {
    if (observer) {
        std::ostringstream line;
        line << "sound " << fxType << " " << volume << " " << pitch;
        Tell(line.str());
    }
    // A name that is no FxType has no clip: logged and dropped as the sound manager does, once
    // it has found sound switched on.
    FxType type = FxType::NONE;
    if (!FxTypeFromName(fxType, type)) {
        // With sound off, an unknown name is recorded as Off and gives no warning; only with sound
        // on does it count as NoClip.
        if (!SoundSettingOn()) {
            engine::SoundRequests::Record(fxType, volume, pitch, engine::SoundOutcome::Off);
            return;
        }
        engine::Debug::LogWarning("Requested clip not found: " + fxType);
        engine::SoundRequests::Record(fxType, volume, pitch, engine::SoundOutcome::NoClip);
        return;
    }
    if (auto audio = AudioManager::Instance()) audio->Play(type, FxPlayMode::FRAME, volume, pitch);
}

void PlayDeliverSound() {
    Tell("deliver sound");
    if (auto audio = AudioManager::Instance()) audio->PlayDeliverSound();
}

// GetPitch is passed as a function, not as a value, so the pitch hook runs only if the audio
// manager calls it.
void PlayCollectSound() {
    // Each played collect sound raises the live player's pitch by one more step.
    if (auto audio = AudioManager::Instance()) audio->PlayCollectSound(GetPitch);
}

float GetPitch() {
    return collectPitch ? collectPitch() : 1.0f;
}

void PlayWoodHitSound(float volume, float pitch) {
    if (auto audio = AudioManager::Instance()) audio->Play(FxType::WOOD, FxPlayMode::FRAME, volume, pitch);
}

void PlayPickHitSound(float volume, float pitch) {
    if (auto audio = AudioManager::Instance())
        audio->Play(FxType::PICK_HIT, FxPlayMode::FRAME, volume, pitch);
}

// The match is exact and case-sensitive. An unmatched name leaves the initial value in place, so a
// haptic is still requested.
void Vibrate(const std::string& vibrationType) {
    Tell("haptic " + vibrationType);
    // A name that is no VibrationType reaches the phone as a failure, as an unknown value does.
    VibrationType type = VibrationType::Failure;
    for (const auto& [name, value] : engine::EnumNames<VibrationType>::Members())
        if (name == vibrationType) type = static_cast<VibrationType>(value);
    VibrationMgr::Vibrate(type);
}

void VibrateTransient(float intensity, float sharpness) {
    VibrationMgr::VibrateTransient(intensity, sharpness);
}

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

// The counter becomes the third progression level: 7 is sent as "world1", "stage1", "7". Start and
// completion must be given the same counter to describe the same progression.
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

// The number is cast unchecked, so it must be a valid RewardedAdType value. Since the reward can
// be paid at once, onReward may run before this function returns; callers should have their own
// state ready first.
void ShowRewardedVideo(int rewardedAdType, std::function<void()> onReward) {
    Tell("rewarded video " + std::to_string(rewardedAdType));
    // A desktop build pays at once; elsewhere the ad manager shows a video (or its toast).
    AdManager::ShowRV(static_cast<RewardedAdType>(rewardedAdType), std::move(onReward));
}

bool DialogsUp() {
    const DialogMgr* mgr = DialogMgr::Instance().Get();
    return mgr && mgr->AreThereActiveDialogs;
}

// The observer gets its line even when false is returned. True means that the show was requested,
// not that the dialog is already visible.
bool ShowNewWeaponDialog() {
    Tell("dialog NewWeaponDialog");
    DialogMgr* mgr = DialogMgr::Instance().Get();
    NewWeaponDialog* dialog = mgr ? mgr->Create<NewWeaponDialog>() : nullptr;
    if (!dialog) return false;
    dialog->RequestShow();
    return true;
}

void ShowToast(const std::string& text, float x, float y) {
    std::ostringstream line;
    line << "toast " << text << " " << x << " " << y;
    Tell(line.str());
    ScreenTextAnimation::Animate(text, engine::Vector2(x, y));
}

} // namespace Orvane::Requests
