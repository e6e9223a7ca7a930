// What the game's dialogs ask of the sound, haptics and analytics side. Those managers sit beside
// or above this module, so the program fills these calls when it registers the game; an empty
// one does nothing. Tests set them to watch the dialogs.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Orvane::DialogCalls {

// The parameters of an analytics event, in order: texts and whole numbers.
using EventParams = std::vector<std::pair<std::string, std::variant<std::string, int>>>;

// A sound effect by its FxType name, played at most once per frame.
inline std::function<void(const std::string& fxType, float volume, float pitch)> playSound;
// A transient haptic of the given intensity and sharpness (0..1).
inline std::function<void(float intensity, float sharpness)> vibrateTransient;
// An event of the event-analytics wrapper (which logs and swallows its own failures).
inline std::function<void(const std::string& name, const EventParams& params)> sendEvent;

inline void PlaySound(const std::string& fxType, float volume, float pitch) {
    if (playSound) playSound(fxType, volume, pitch);
}
inline void VibrateTransient(float intensity, float sharpness) {
    if (vibrateTransient) vibrateTransient(intensity, sharpness);
}
inline void SendEvent(const std::string& name, const EventParams& params) {
    if (sendEvent) sendEvent(name, params);
}

} // namespace Orvane::DialogCalls
