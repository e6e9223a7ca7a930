#pragma once

#include <functional>

#include "framework/base/SceneSingleton.h"
#include "platform/engine/TypesFwd.h"

namespace Orvane {

// The in-memory copy of the sound and vibration settings, for readers that ask every frame (the
// sound manager, the haptics wrapper). Loaded from the preference store when its object wakes;
// afterwards the settings dialog changes the store entry and this copy together.
class GameSettings : public SceneSingleton<GameSettings> {
public:
    // Whether sound plays (the copy of Storage::SoundEnabled).
    bool SoundEnabled() const { return soundEnabled_; }
    void SetSoundEnabled(bool value) { soundEnabled_ = value; }
    // Whether the phone vibrates (the copy of Storage::VibrationEnabled).
    bool VibrationEnabled() const { return vibrationEnabled_; }
    void SetVibrationEnabled(bool value) { vibrationEnabled_ = value; }

    // Opens the settings dialog; the scene's settings button calls it.
    void OpenSettingsDialog();
    // What OpenSettingsDialog does: the dialogs sit above this module and fill it when their
    // types are registered (empty: nothing).
    static inline std::function<void()> openSettingsDialog{};

    // No authored fields; OpenSettingsDialog is callable from data.
    static void Describe(engine::TypeBuilder<GameSettings>& t);

protected:
    // Registers the singleton, then loads both settings from the preference store.
    void Awake() override;

private:
    bool soundEnabled_ = true;
    bool vibrationEnabled_ = true;
};

} // namespace Orvane
