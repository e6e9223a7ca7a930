// The float mixer of the desktop host's sound output: sums the playing voices into interleaved
// output frames, resampling each clip by its sample rate and pitch (linear interpolation),
// scaling by voice and master volume, and clamping the sum to -1..1.
//
// Not locked: the SDL device calls it under its audio lock, tests call it directly. Mix runs on
// the audio thread and neither allocates nor frees; voices that end are only marked there and
// dropped by Sweep on the main thread, which also releases their samples.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace engine {

class Mixer {
public:
    // Voices beyond this many are refused, which bounds the audio thread's work.
    static constexpr size_t kMaxVoices = 128;

    // Output of `channels` (1 or 2) interleaved channels at `sampleRate` frames per second.
    Mixer(int sampleRate, int channels);

    // Starts a voice with the given id; false when the clip is empty or every voice is taken.
    bool Start(VoiceId id, const VoiceStart& voice);
    void Stop(VoiceId id);
    void StopAll();
    void SetParams(VoiceId id, const VoiceParams& params);
    bool IsPlaying(VoiceId id) const;
    // Seconds into its clip.
    double Position(VoiceId id) const;
    void SetMasterVolume(float volume) { master_ = volume; }

    // Writes `frames` output frames (frames * channels floats) to `out`, overwriting it.
    void Mix(float* out, int frames);
    // Drops voices that have ended (main thread).
    void Sweep();

    int sampleRate() const { return rate_; }
    int channels() const { return channels_; }
    // Output frames mixed since the mixer was made.
    uint64_t FramesMixed() const { return framesMixed_; }
    size_t VoiceCount() const { return voices_.size(); }

private:
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<const AudioClipData> clip;
        VoiceParams params;
        double position = 0; // in clip frames
        bool done = false;
    };
    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    void MixVoice(Voice& v, float* out, int frames) const;

    int rate_;
    int channels_;
    float master_ = 1;
    uint64_t framesMixed_ = 0;
    std::vector<Voice> voices_;
};

} // namespace engine
