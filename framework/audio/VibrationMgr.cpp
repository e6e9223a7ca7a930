/*
 * Checks the vibration setting, then hands the request to the engine's haptics, translating
 * VibrationType through ToType where a kind is given.
 */
#include "framework/audio/VibrationMgr.h"

#include "framework/audio/SoundSettings.h"

namespace Orvane {

void VibrationMgr::Vibrate(VibrationType type) {
    if (VibrationSettingOn()) engine::Haptics::Play(ToType(type));
}

void VibrationMgr::VibrateTransient(float intensity, float sharpness) {
    if (VibrationSettingOn()) engine::Haptics::PlayTransient(intensity, sharpness);
}

engine::Routine VibrationMgr::VibrateContinously(VibrationType type, int count, float delay,
                                                 float initialDelay) {
    // The setting is read only here, so turning vibration off later does not stop a running
    // sequence.
    if (!VibrationSettingOn()) co_return;
    co_await engine::WaitForSeconds(initialDelay);
    // With initialDelay 0.5, count 3 and delay 0.2, haptics come at about 0.5, 0.7 and 0.9 s, and
    // the routine ends near 1.1 s.
    for (int i = 0; i < count; ++i) {
        engine::Haptics::Play(ToType(type));
        co_await engine::WaitForSeconds(delay);
    }
}

engine::HapticType VibrationMgr::ToType(VibrationType type) {
    switch (type) {
    case VibrationType::Selection:
        return engine::HapticType::Selection;
    case VibrationType::Success:
        return engine::HapticType::Success;
    case VibrationType::Warning:
        return engine::HapticType::Warning;
    case VibrationType::Failure:
        return engine::HapticType::Failure;
    case VibrationType::LightImpact:
        return engine::HapticType::LightImpact;
    case VibrationType::MediumImpact:
        return engine::HapticType::MediumImpact;
    case VibrationType::HeavyImpact:
        return engine::HapticType::HeavyImpact;
    case VibrationType::None:
        return engine::HapticType::None;
    }
    // Reached only by a number cast from outside the enum, as each named value returns above.
    return engine::HapticType::Failure;
}

} // namespace Orvane
