// The audio layer's entry points: the current sound device, and registration with the engine.
//
// The device is the null device until a host installs another (the desktop host the SDL one,
// see platform/audio/SdlAudioDevice.h). Once a frame, at the start of its input phase, the audio
// system hands changed source settings to the device and advances it by the frame's unscaled
// time (sound runs on while the time scale is 0, as it does on a real mixer); while the
// application is paused, the device is paused and no voice advances.
#pragma once

#include <memory>

#include "platform/audio/AudioDevice.h"

namespace engine {

class Audio {
public:
    // The device sounds play on; never null.
    static AudioDevice& Device();
    // Installs a device (null: a fresh null device). The old one's voices stop; the listener
    // volume carries over.
    static void SetDevice(std::unique_ptr<AudioDevice> device);
    // The current device when it is the null device, else null (tests read it).
    static NullAudioDevice* Null();
    // One frame of the audio system (RegisterAudioSystem runs it in Phase::Input).
    static void Step();
};

// Registers AudioSource and the "clip:" references once.
void RegisterAudioTypes();
// Registers the types, the audio system of the frame and its reset once.
void RegisterAudioSystem();

} // namespace engine
