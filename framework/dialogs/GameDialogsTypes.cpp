#include "framework/dialogs/GameDialogsTypes.h"

#include "framework/dialogs/NewWeaponDialog.h"
#include "framework/dialogs/RateUsDialog.h"
#include "framework/dialogs/SettingsDialog.h"
#include "framework/persistence/GameSettings.h"
#include "platform/engine/Types.h"

namespace Orvane {

void RegisterGameDialogTypes() {
    engine::RegisterType<NewWeaponDialog, BaseDialog>("NewWeaponDialog");
    engine::RegisterType<RateUsDialog, BaseDialog>("RateUsDialog");
    engine::RegisterType<SettingsDialog, BaseDialog>("SettingsDialog");
    GameSettings::openSettingsDialog = [] { OpenSettingsDialog(); };
}

} // namespace Orvane
