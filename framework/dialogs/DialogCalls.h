// What the game's dialogs ask of the sound, haptics and analytics side. Sounds go to the scene's
// sound manager (nothing plays without one) and haptics to VibrationMgr. The analytics sit above
// this module and reach it through a hook, which the program fills once the game has them; an
// empty one does nothing. Tests set it to watch the dialogs.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "framework/audio/AudioManager.h"
#include "framework/audio/VibrationMgr.h"

namespace Orvane::DialogCalls {

// The parameters of an analytics event, in order: texts and whole numbers.
using EventParams = std::vector<std::pair<std::string, std::variant<std::string, int>>>;

// An event of the event-analytics wrapper (which logs and swallows its own failures).
inline std::function<void(const std::string& name, const EventParams& params)> sendEvent;

// A sound effect, played at most once per frame.
inline void PlaySound(FxType fxType, float volume, float pitch) {
    if (auto audio = AudioManager::Instance()) audio->Play(fxType, FxPlayMode::FRAME, volume, pitch);
}
// A transient haptic of the given intensity and sharpness (0..1).
inline void VibrateTransient(float intensity, float sharpness) {
    VibrationMgr::VibrateTransient(intensity, sharpness);
}
inline void SendEvent(const std::string& name, const EventParams& params) {
    if (sendEvent) sendEvent(name, params);
}

} // namespace Orvane::DialogCalls
