// Registration of the game's dialogs with the type registry.
#pragma once

namespace Orvane {

// NewWeaponDialog, RateUsDialog and SettingsDialog (and the dialogs the game never opens), once;
// the settings object's OpenSettingsDialog then opens the settings dialog.
void RegisterGameDialogTypes();

} // namespace Orvane
