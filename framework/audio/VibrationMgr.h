// The game's haptics, gated by the player's vibration setting.
#pragma once

#include <cstdint>

#include "platform/audio/Haptics.h"
#include "platform/engine/EnumNames.h"
#include "platform/engine/Routine.h"

namespace Orvane {

enum class VibrationType : int32_t {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    None = 7, // no haptic
};

class VibrationMgr {
public:
    VibrationMgr() = delete;

    // The haptic of a kind, while vibration is on.
    static void Vibrate(VibrationType type);
    // A transient haptic of an intensity and a sharpness, while vibration is on.
    static void VibrateTransient(float intensity, float sharpness);
    // A step sequence for the caller to run: after initialDelay seconds, `count` haptics of a
    // kind, each followed by a wait of `delay` seconds; it ends at once when vibration is off as
    // it starts.
    static engine::Routine VibrateContinously(VibrationType type, int count, float delay, float initialDelay);
    // The haptics layer's kind of a type; a value outside the type is a failure.
    static engine::HapticType ToType(VibrationType type);
};

} // namespace Orvane

WC_ENUM_NAMES(Orvane::VibrationType, Orvane::VibrationType::Selection, Orvane::VibrationType::Success,
              Orvane::VibrationType::Warning, Orvane::VibrationType::Failure,
              Orvane::VibrationType::LightImpact, Orvane::VibrationType::MediumImpact,
              Orvane::VibrationType::HeavyImpact, Orvane::VibrationType::None)
