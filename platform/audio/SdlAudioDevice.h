// The desktop host's sound output: SDL audio feeding the float mixer from its callback.
//
// OpenAudioDevice tries SDL's default driver and device first; a server often has no sound card
// (ALSA's default device does not open), so it falls back to SDL's "dummy" driver, which runs the
// mixer at real time with no output; if SDL audio cannot start at all, the null device takes its
// place. The game never fails for lack of sound. SDL_AUDIODRIVER in the environment chooses the
// first driver as usual.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace engine {

class Mixer;

class SdlAudioDevice final : public AudioDevice {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr int kBufferFrames = 1024; // about 23 ms a callback

    // Opens the default output of `driver` (empty: SDL's choice). Null, with `error` set, when
    // SDL audio does not start with that driver or no device opens.
    static std::unique_ptr<SdlAudioDevice> Open(const std::string& driver, std::string& error);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    std::string Name() const override { return "sdl:" + driver_; }
    VoiceId Start(const VoiceStart& voice) override;
    void Stop(VoiceId id) override;
    void StopAll() override;
    void SetParams(VoiceId id, const VoiceParams& params) override;
    bool IsPlaying(VoiceId id) const override;
    double Position(VoiceId id) const override;
    void SetMasterVolume(float volume) override;
    void SetPaused(bool paused) override;
    void Update(double frameSeconds) override;

    // The SDL driver in use ("alsa", "pulseaudio", "dummy"...).
    const std::string& driver() const { return driver_; }
    // Output frames the callback has mixed so far.
    uint64_t FramesMixed() const;

private:
    SdlAudioDevice() = default;
    static void Callback(void* self, uint8_t* stream, int bytes);
    uint32_t device_ = 0; // SDL_AudioDeviceID
    std::string driver_;
    std::unique_ptr<Mixer> mixer_;
    bool paused_ = false;
};

// The best sound output there is: the drivers in order ("" is SDL's default), then the null
// device. Logs which one plays. Never fails.
std::unique_ptr<AudioDevice> OpenAudioDevice(const std::vector<std::string>& drivers = {"", "dummy"});
// Opens the best sound output and makes it the game's audio device (the desktop host calls it).
void UseSdlAudio();

} // namespace engine
