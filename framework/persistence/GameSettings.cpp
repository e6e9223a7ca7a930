/*
 * Copies the stored sound and vibration settings into memory on wake, and passes a request for the
 * settings dialog to a hook that other code fills.
 */
#include "framework/persistence/GameSettings.h"

#include "framework/persistence/Storage.h"
#include "platform/engine/Types.h"

namespace Orvane {

void GameSettings::Describe(engine::TypeBuilder<GameSettings>& t) {
    t.Method("OpenSettingsDialog", &GameSettings::OpenSettingsDialog);
}

void GameSettings::Awake() {
    SceneSingleton<GameSettings>::Awake();
    // Read only here, so a later store write alone leaves these copies stale.
    soundEnabled_ = PersistenceStorage::Storage::SoundEnabled.Value();
    vibrationEnabled_ = PersistenceStorage::Storage::VibrationEnabled.Value();
}

void GameSettings::OpenSettingsDialog() {
    if (openSettingsDialog) openSettingsDialog();
}

} // namespace Orvane
