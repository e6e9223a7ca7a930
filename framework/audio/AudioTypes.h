// Registration of the sound manager's component type.
#pragma once

namespace Orvane {

// Registers AudioManager.
void RegisterAudioManagerTypes();

} // namespace Orvane
