/*
 * Puts the dialog classes and the two coin-animation behaviours into the type registry under their
 * string names, each with its base type, and then fills the hook through which the settings object
 * opens its dialog.
 */
#include "framework/dialogs/GameDialogsTypes.h"

#include "framework/dialogs/NewWeaponDialog.h"
#include "framework/dialogs/RateUsDialog.h"
#include "framework/dialogs/SettingsDialog.h"
#include "framework/dialogs/UnusedDialogs.h"
#include "framework/persistence/GameSettings.h"
#include "platform/engine/Types.h"

namespace Orvane {

void RegisterGameDialogTypes() {
    engine::RegisterType<NewWeaponDialog, BaseDialog>("NewWeaponDialog");
    engine::RegisterType<RateUsDialog, BaseDialog>("RateUsDialog");
    engine::RegisterType<SettingsDialog, BaseDialog>("SettingsDialog");
    engine::RegisterType<LevelCompletedDialog, BaseDialog>("LevelCompletedDialog");
    engine::RegisterType<LevelFailedDialog, BaseDialog>("LevelFailedDialog");
    engine::RegisterType<SampleDialog, BaseDialog>("SampleDialog");
    engine::RegisterType<CoinsAnimationCoin, engine::Behaviour>("CoinsAnimationCoin");
    engine::RegisterType<UICoinsAnimation, engine::Behaviour>("UICoinsAnimation");
    // The lambda drops OpenSettingsDialog's result, so a caller of the hook does not learn when no
    // dialog could be made.
    GameSettings::openSettingsDialog = [] { OpenSettingsDialog(); };
}

} // namespace Orvane
