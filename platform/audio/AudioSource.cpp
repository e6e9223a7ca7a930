/*
 * Plays clips on the current device and remembers the voices by id: one clip voice, which Play
 * restarts, and a list of overlapping one-shots. While enabled, a source sits in a shared list
 * that SyncAll walks to send changed volume, pitch and looping to its clip voice. Disabling a
 * source stops its voices and takes it off the list.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/Audio.h"
#include "platform/engine/Log.h"
#include "platform/engine/Types.h"

namespace engine {

namespace {

constexpr float kMaxPitch = 3;

std::vector<AudioSource*>& Registry() {
    static auto* r = new std::vector<AudioSource*>(); // outlives sources freed at exit
    return *r;
}
void Unregister(AudioSource* s) {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), s), r.end());
}

} // namespace

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake);
    t.Method("Play", &AudioSource::Play).Method("Stop", &AudioSource::Stop);
}

const std::vector<AudioSource*>& AudioSource::All() {
    return Registry();
}

AudioSource::~AudioSource() {
    // No device call here: voices stop in OnDisable, and at exit the device may be gone.
    Unregister(this);
}

// Limits the values on their way to the device and leaves the fields as set: volume 1.5 plays at
// 1, pitch 5 at 3, and pitch -1 stands still at 0.
VoiceParams AudioSource::ClipParams() const {
    return VoiceParams{std::clamp(volume, 0.0f, 1.0f), std::clamp(pitch, 0.0f, kMaxPitch), loop};
}

bool AudioSource::CanPlay(const char* what) const {
    if (isActiveAndEnabled()) return true;
    Debug::LogWarning(std::string(what) + " ignored: the audio source on \"" + gameObject()->Path() +
                      "\" is disabled or inactive");
    return false;
}

void AudioSource::Play() {
    if (!CanPlay("Play")) return;
    AudioClip* c = clip.Get();
    if (!c) {
        Debug::LogWarning("Play ignored: the audio source on \"" + gameObject()->Path() + "\" has no clip");
        return;
    }
    AudioDevice& d = Audio::Device();
    // Stopping the earlier voice first keeps a source to one clip voice, so Play during playback
    // starts the clip over.
    d.Stop(clipVoice_);
    // Remembered as sent, so SyncAll stays quiet until a setting differs from what the voice
    // started with.
    sentParams_ = ClipParams();
    clipVoice_ = d.Start(VoiceStart{c->data(), sentParams_, false});
}

void AudioSource::Stop() {
    AudioDevice& d = Audio::Device();
    d.Stop(clipVoice_);
    clipVoice_ = 0;
    for (VoiceId id : oneShots_)
        d.Stop(id);
    oneShots_.clear();
}

void AudioSource::PlayOneShot(Ref<AudioClip> oneShotClip, float volumeScale) {
    AudioClip* c = oneShotClip.Get();
    if (!c) {
        Debug::LogWarning("PlayOneShot ignored: no clip given to the audio source on \"" +
                          gameObject()->Path() + "\"");
        return;
    }
    if (!CanPlay("PlayOneShot")) return;
    AudioDevice& d = Audio::Device();
    // The list only holds voices still sounding, so it stays as short as the overlap.
    std::erase_if(oneShots_, [&d](VoiceId id) { return !d.IsPlaying(id); });
    VoiceParams p = ClipParams();
    // The scale applies after the clamp and has no upper limit: volume 0.5 with scale 3 gives 1.5.
    // SyncAll does not touch one-shots, so they keep these values to their end.
    p.volume *= std::max(0.0f, volumeScale);
    // A looping source would otherwise start one-shots that never end by themselves.
    p.loop = false;
    if (VoiceId id = d.Start(VoiceStart{c->data(), p, true})) oneShots_.push_back(id);
}

bool AudioSource::isPlaying() const {
    const AudioDevice& d = Audio::Device();
    if (d.IsPlaying(clipVoice_)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(), [&d](VoiceId id) { return d.IsPlaying(id); });
}

// Follows the clip voice alone, so it can read 0 while isPlaying is true because of a one-shot.
float AudioSource::time() const {
    return static_cast<float>(Audio::Device().Position(clipVoice_));
}

void AudioSource::SyncAll() {
    AudioDevice& d = Audio::Device();
    for (AudioSource* s : Registry()) {
        if (!s->clipVoice_) continue;
        if (!d.IsPlaying(s->clipVoice_)) {
            // Forgetting an ended voice spares later frames the lookup.
            s->clipVoice_ = 0;
            continue;
        }
        const VoiceParams p = s->ClipParams();
        // Compares clamped values, so moving volume from 1.5 to 2 sends nothing.
        if (p == s->sentParams_) continue;
        d.SetParams(s->clipVoice_, p);
        s->sentParams_ = p;
    }
}

void AudioSource::OnEnable() {
    Unregister(this);
    Registry().push_back(this);
    // Runs on every enable, so a source switched off and on again starts its clip from the
    // beginning.
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
    Unregister(this);
}

} // namespace engine

namespace engine {

void AudioListener::SetVolume(float v) {
    // The clamped value is kept as well as sent, since Audio::SetDevice needs it for the next
    // device.
    volume_ = std::clamp(v, 0.0f, 1.0f);
    Audio::Device().SetMasterVolume(volume_);
}

} // namespace engine
