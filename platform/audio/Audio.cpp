/*
 * Holds the one current sound device and drives it from the engine's frame. Step passes on a
 * change of the pause state, lets the sources send their changed settings, then advances the
 * device. Registration hooks Step into the input phase and adds a reset that returns device,
 * volume, clips and recorders to their starting state.
 */
#include "platform/audio/Audio.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/Haptics.h"
#include "platform/audio/SoundRequests.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"

namespace engine {

namespace {

struct AudioState {
    std::unique_ptr<AudioDevice> device = std::make_unique<NullAudioDevice>();
    bool paused = false;
};
AudioState& S() {
    // Never freed: components freed during static destruction may still reach the device.
    static AudioState* s = new AudioState();
    return *s;
}

} // namespace

AudioDevice& Audio::Device() {
    return *S().device;
}

void Audio::SetDevice(std::unique_ptr<AudioDevice> device) {
    auto& st = S();
    st.device->StopAll();
    st.device = device ? std::move(device) : std::make_unique<NullAudioDevice>();
    // A new device knows neither the listener volume nor the pause state, so both are handed over
    // here; Step would not resend an unchanged pause.
    st.device->SetMasterVolume(AudioListener::volume());
    st.device->SetPaused(st.paused);
}

NullAudioDevice* Audio::Null() {
    return dynamic_cast<NullAudioDevice*>(S().device.get());
}

void Audio::Step() {
    auto& st = S();
    if (st.paused != Engine::applicationPaused()) {
        st.paused = Engine::applicationPaused();
        st.device->SetPaused(st.paused);
    }
    // Settings go out before the device advances, so a pitch changed since the last step already
    // counts for the time added below.
    AudioSource::SyncAll();
    st.device->Update(Time::unscaledDeltaTime());
}

void RegisterAudioTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterType<AudioSource, Behaviour>("AudioSource");
    Resources::AddResolver("clip:", [](const std::string& path, const LoadContext&) -> Object* {
        return AudioClips::Load(path);
    });
}

void RegisterAudioSystem() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterAudioTypes();
    // First in the frame, so a voice started during frame N has advanced by exactly the game's
    // frame time since then whenever frame N+1's code asks about it.
    Engine::AddSystem(Phase::Input, "audio", Audio::Step);
    Engine::AddResetListener([] {
        auto& st = S();
        st.device->StopAll();
        if (NullAudioDevice* n = Audio::Null()) n->ClearRecord();
        AudioListener::SetVolume(1);
        // Cleared together with the device's own flag: if the application is still paused, the
        // next Step sees the difference and pauses the device again.
        st.paused = false;
        st.device->SetPaused(false);
        AudioClips::Clear();
        if (RecordingHaptics* h = Haptics::Recorder()) h->Clear();
        if (RecordingSoundRequests* r = SoundRequests::Recorder()) r->Clear();
    });
}

} // namespace engine
