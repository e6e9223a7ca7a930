/*
 * Both functions look for a GameSettings instance on each call and keep no copy, so a changed
 * setting counts from the next call.
 */
#include "framework/audio/SoundSettings.h"

#include "framework/persistence/GameSettings.h"
#include "framework/persistence/Storage.h"

namespace Orvane {

bool SoundSettingOn() {
    if (auto settings = GameSettings::Instance()) return settings->SoundEnabled();
    return PersistenceStorage::Storage::SoundEnabled.Value();
}

bool VibrationSettingOn() {
    if (auto settings = GameSettings::Instance()) return settings->VibrationEnabled();
    return PersistenceStorage::Storage::VibrationEnabled.Value();
}

} // namespace Orvane
