// The player's sound and vibration settings as the sound manager and the haptics read them: the
// live settings object's copy, or the stored setting where no settings object is live.
#pragma once

namespace Orvane {

bool SoundSettingOn();
bool VibrationSettingOn();

} // namespace Orvane
