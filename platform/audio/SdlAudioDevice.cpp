#include "platform/audio/SdlAudioDevice.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include "platform/audio/Audio.h"
#include "platform/audio/Mixer.h"
#include "platform/engine/Log.h"

namespace engine {

namespace {

// One lock scope around the mixer, shared with the audio thread's callback.
class AudioLock {
public:
    // SDL holds this same lock while it runs the callback, so mixing cannot overlap a scope that
    // owns it.
    explicit AudioLock(uint32_t device) : device_(device) { SDL_LockAudioDevice(device_); }
    ~AudioLock() { SDL_UnlockAudioDevice(device_); }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;

private:
    uint32_t device_;
};

// Starts SDL audio with `driver` (empty: SDL's choice). The subsystem is counted, so every
// success is matched by one SDL_QuitSubSystem. When audio already runs with another driver,
// SDL_AudioInit switches it within our count.
bool StartSdlAudio(const std::string& driver, std::string& error) {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        // Override priority makes the requested driver win over one named in the environment. The
        // hint is reset right after the start so that it does not steer later ones.
        if (!driver.empty()) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
        const int rc = SDL_InitSubSystem(SDL_INIT_AUDIO);
        if (!driver.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (rc != 0) {
            error = SDL_GetError();
            return false;
        }
        return true;
    }
    // Audio is already running, so this call only adds to SDL's count, which the failure path
    // below gives back.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    const char* current = SDL_GetCurrentAudioDriver();
    if (!driver.empty() && (!current || driver != current) && SDL_AudioInit(driver.c_str()) != 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// ALSA prints its own errors on stderr while SDL probes a machine without a sound card (eight
// lines for a missing default device). SDL loads libasound at run time, and so does this: the
// library's error handler is process-wide, so a silent one set here covers SDL's probe too. The
// library stays loaded, as SDL's does.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsaErrors() {
    static const bool done = [] {
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL | RTLD_NOLOAD);
        if (!alsa) alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (!alsa) return false;
        auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (!set) return false;
        set(&IgnoreAlsaError);
        return true;
    }();
    (void)done;
}

} // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(const std::string& driver, std::string& error) {
    if (!StartSdlAudio(driver, error)) return nullptr;
    // The constructor is private, out of make_unique's reach.
    std::unique_ptr<SdlAudioDevice> d(new SdlAudioDevice());
    // The callback uses the mixer without a null check, so it has to exist before the device can
    // run.
    d->mixer_ = std::make_unique<Mixer>(kSampleRate, kChannels);
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = kBufferFrames;
    want.callback = &SdlAudioDevice::Callback;
    // The raw pointer stays good when the unique_ptr is returned, since the object itself does not
    // move, and the destructor closes the device before the mixer goes.
    want.userdata = d.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes, the mixer keeps its format.
    d->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (d->device_ == 0) {
        // The message is copied before shutting down the subsystem, which could change SDL's
        // error. The device id is still 0, so the destructor returns early and does not quit the
        // subsystem a second time.
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        d->mixer_.reset();
        return nullptr;
    }
    const char* name = SDL_GetCurrentAudioDriver();
    d->driver_ = name ? name : "unknown";
    // SDL opens devices paused; the callback starts only from here, with the object fully set up.
    SDL_PauseAudioDevice(d->device_, 0);
    return d;
}

SdlAudioDevice::~SdlAudioDevice() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_); // waits for the callback to return
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Callback(void* self, uint8_t* stream, int bytes) {
    auto* d = static_cast<SdlAudioDevice*>(self);
    // A frame is two floats, 8 bytes, so a buffer of 8192 bytes is 1024 frames.
    const int frames = bytes / static_cast<int>(sizeof(float) * kChannels);
    d->mixer_->Mix(reinterpret_cast<float*>(stream), frames);
}

VoiceId SdlAudioDevice::Start(const VoiceStart& voice) {
    // The id is drawn before the mixer decides, so a refused start leaves a gap in the numbering.
    const VoiceId id = NextVoiceId();
    AudioLock lock(device_);
    return mixer_->Start(id, voice) ? id : 0;
}

void SdlAudioDevice::Stop(VoiceId id) {
    AudioLock lock(device_);
    mixer_->Stop(id);
}

void SdlAudioDevice::StopAll() {
    AudioLock lock(device_);
    mixer_->StopAll();
}

void SdlAudioDevice::SetParams(VoiceId id, const VoiceParams& params) {
    AudioLock lock(device_);
    mixer_->SetParams(id, params);
}

bool SdlAudioDevice::IsPlaying(VoiceId id) const {
    // Id 0 names no voice, so sources with nothing playing are answered without waiting for the
    // audio thread.
    if (id == 0) return false;
    AudioLock lock(device_);
    return mixer_->IsPlaying(id);
}

double SdlAudioDevice::Position(VoiceId id) const {
    if (id == 0) return 0;
    AudioLock lock(device_);
    return mixer_->Position(id);
}

void SdlAudioDevice::SetMasterVolume(float volume) {
    AudioLock lock(device_);
    mixer_->SetMasterVolume(volume);
}

void SdlAudioDevice::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    // A paused device stops calling the callback, so voice positions stand still and resume where
    // they were.
    SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlAudioDevice::Update(double) {
    // Ended voices are dropped here, on the main thread, so their samples are freed off the
    // audio thread.
    AudioLock lock(device_);
    // The lock is needed because erasing shifts the voices that the callback walks through.
    mixer_->Sweep();
}

uint64_t SdlAudioDevice::FramesMixed() const {
    AudioLock lock(device_);
    return mixer_->FramesMixed();
}

std::unique_ptr<AudioDevice> OpenAudioDevice(const std::vector<std::string>& drivers) {
    SilenceAlsaErrors();
    std::string failures;
    for (const std::string& driver : drivers) {
        std::string error;
        if (auto d = SdlAudioDevice::Open(driver, error)) {
            // A machine without a sound card is a normal place to play (a server, a virtual
            // display): one line says so, at the info level.
            Debug::Log("Audio: " + (failures.empty() ? std::string() : failures + "; ") +
                       "playing through SDL's \"" + d->driver() + "\" driver" +
                       (d->driver() == "dummy" ? ", silently" : ""));
            return d;
        }
        if (!failures.empty()) failures += "; ";
        failures += (driver.empty() ? std::string("default device") : "driver \"" + driver + "\"") +
                    " did not open (" + error + ")";
    }
    Debug::Log("Audio: " + (failures.empty() ? std::string("no driver to try") : failures) +
               "; the game runs without sound");
    return std::make_unique<NullAudioDevice>();
}

void UseSdlAudio() {
    Audio::SetDevice(OpenAudioDevice());
}

} // namespace engine
