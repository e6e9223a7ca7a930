/*
 * Shows and switches sound and vibration, with SetSound and SetVibration keeping the stored value,
 * the settings object's copy and the icon's tint in step. Reads prefer the in-memory copy and fall
 * back to storage, so the dialog also works where no settings object exists. OpenSettingsDialog is
 * the way in: it creates the dialog, initialises it and then asks for the show.
 */
#include "framework/dialogs/SettingsDialog.h"

#include "framework/base/OrvaneConstants.h"
#include "framework/constants/Const.h"
#include "framework/persistence/GameSettings.h"
#include "framework/persistence/Storage.h"
#include "framework/ui/DialogMgr.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Types.h"
#include "platform/ui/Graphic.h"

namespace Orvane {

using PersistenceStorage::Storage;

namespace {
// The in-memory copies, or the stored values in a scene without the settings object.
bool SoundOn() {
    const GameSettings* s = GameSettings::Instance().Get();
    return s ? s->SoundEnabled() : Storage::SoundEnabled.Value();
}
bool VibrationOn() {
    const GameSettings* s = GameSettings::Instance().Get();
    return s ? s->VibrationEnabled() : Storage::VibrationEnabled.Value();
}
} // namespace

std::string SettingsDialog::MissingField() const {
    if (std::string base = BaseDialog::MissingField(); !base.empty()) return base;
    if (!soundIcon) return "soundIcon";
    if (!vibrationIcon) return "vibrationIcon";
    return {};
}

void SettingsDialog::Tint(engine::Image* icon, bool on) {
    const Constants::Generated::Colors* colors = Constants::Const::Colors();
    // Without the icon or the colour constants the tint stays as it was; the setters have already
    // written the setting by then.
    if (!icon || !colors) return;
    icon->color = on ? colors->settings_icon_active : colors->settings_icon_inactive;
}

void SettingsDialog::Initialize() {
    // Going through the setter does more than tint: if the stored value differs from the in-memory
    // copy, the in-memory one wins and is stored.
    SetSound(SoundOn());
    SetVibration(VibrationOn());
}

void SettingsDialog::SetSound(bool enabled) {
    Storage::SoundEnabled.SetValue(enabled);
    // Storage is written even without a settings object, because SoundOn then reads the value back
    // from there.
    if (GameSettings* s = GameSettings::Instance().Get()) s->SetSoundEnabled(enabled);
    Tint(soundIcon.Get(), enabled);
}

void SettingsDialog::SetVibration(bool enabled) {
    Storage::VibrationEnabled.SetValue(enabled);
    if (GameSettings* s = GameSettings::Instance().Get()) s->SetVibrationEnabled(enabled);
    Tint(vibrationIcon.Get(), enabled);
}

void SettingsDialog::ToggleSound() {
    SetSound(!SoundOn());
}

void SettingsDialog::ToggleVibration() {
    SetVibration(!VibrationOn());
}

void SettingsDialog::Settings_PrivacyPolicyClicked() {
    engine::Application::OpenURL(OrvaneConstants::ORVANE_PRIVACY_POLICY_URL());
}

void SettingsDialog::LikeUsClicked() {
    engine::Application::OpenURL(OrvaneConstants::ORVANE_FB_PAGE_URL());
}

void SettingsDialog::Describe(engine::TypeBuilder<SettingsDialog>& t) {
    t.Field("soundIcon", &SettingsDialog::soundIcon).Field("vibrationIcon", &SettingsDialog::vibrationIcon);
    t.Method("ToggleSound", &SettingsDialog::ToggleSound)
        .Method("ToggleVibration", &SettingsDialog::ToggleVibration)
        .Method("Settings_PrivacyPolicyClicked", &SettingsDialog::Settings_PrivacyPolicyClicked)
        .Method("LikeUsClicked", &SettingsDialog::LikeUsClicked);
}

bool OpenSettingsDialog() {
    DialogMgr* mgr = DialogMgr::Instance().Get();
    // A missing manager and a failed creation both end as a null dialog, so one check covers them.
    SettingsDialog* dialog = mgr ? mgr->Create<SettingsDialog>() : nullptr;
    if (!dialog) return false;
    // Initialising before the show request means the icons already have their right tint when the
    // dialog appears.
    dialog->Initialize();
    dialog->RequestShow();
    return true;
}

} // namespace Orvane
