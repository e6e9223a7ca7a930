// The settings dialog: sound and vibration switches (each takes effect and is stored the moment
// it is written) and the privacy and social pages.
#pragma once

#include <string>

#include "framework/ui/BaseDialog.h"

namespace engine {
class Image;
}

namespace Orvane {

class SettingsDialog : public BaseDialog {
public:
    // Tinted by each setting's state with the constants' settings_icon_active / _inactive.
    engine::Ref<engine::Image> soundIcon;
    engine::Ref<engine::Image> vibrationIcon;

    // Rewrites both settings with their current values and tints both icons (before showing).
    void Initialize();
    // Writes the stored setting and its in-memory copy, then tints the icon.
    void SetSound(bool enabled);
    void SetVibration(bool enabled);
    // The toggles: the opposite of the current value.
    void ToggleSound();
    void ToggleVibration();
    // Opens the privacy-policy page, and the maker's social page.
    void Settings_PrivacyPolicyClicked();
    void LikeUsClicked();
    DialogAnimationType GetAnimationType() const override { return DialogAnimationType::INSTANT_AND_SCALE; }
    std::string MissingField() const override;
    static void Describe(engine::TypeBuilder<SettingsDialog>& t);

protected:
    float AnimationInTime() const override { return 0.3f; }
    float AnimationOutTime() const override { return 0.15f; }

private:
    static void Tint(engine::Image* icon, bool on);
};

// Makes a settings dialog, initialises it and asks for its show; false when none could be made.
bool OpenSettingsDialog();

} // namespace Orvane
