// Audio sources and the listener: what game code plays sounds through.
//
// A source plays its own clip (Play, looping or not) and any number of one-shots on top. Its
// volume, pitch and loop fields may change while it plays: the audio system hands the new values
// to the source's clip voice at the start of the next frame. A one-shot keeps the volume
// (times its scale) and the pitch the source had when it was started, so a run of one-shots with
// a different pitch each keeps each sound's own pitch.
#pragma once

#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace engine {

class AudioSource : public Behaviour {
public:
    Ref<AudioClip> clip;     // what Play plays
    float volume = 1;        // 0..1
    float pitch = 1;         // playback rate 0..3: 2 is an octave up and half as long
    bool loop = false;       // Play repeats the clip until stopped
    bool playOnAwake = true; // plays the clip whenever the source becomes active and enabled

    // Plays the clip from its start (restarting it if it plays); one-shots go on.
    void Play();
    // Stops the clip and every one-shot of this source.
    void Stop();
    // Plays `oneShotClip` once at volume * volumeScale, over whatever else plays.
    void PlayOneShot(Ref<AudioClip> oneShotClip, float volumeScale = 1);
    // True while the clip or any one-shot of this source sounds.
    bool isPlaying() const;
    // Seconds into the clip started by Play; 0 when it does not play.
    float time() const;

    // The sources on active objects, enabled, in the order they were enabled.
    static const std::vector<AudioSource*>& All();
    // Hands changed volume, pitch and loop fields to the clip voices (the audio system calls it).
    static void SyncAll();

    static void Describe(TypeBuilder<AudioSource>& t);
    ~AudioSource() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    VoiceParams ClipParams() const;
    bool CanPlay(const char* what) const;
    VoiceId clipVoice_ = 0;
    VoiceParams sentParams_; // what the clip voice last received
    std::vector<VoiceId> oneShots_;
};

// The one listener of the game: a global volume over every sound.
class AudioListener {
public:
    // 0..1; 1 at start and after Engine::Reset.
    static float volume() { return volume_; }
    // Sets the global volume (clamped to 0..1) on the current device.
    static void SetVolume(float volume);

private:
    static inline float volume_ = 1;
};

} // namespace engine
