// The sound output behind audio sources: an interface, and the null device of the headless host.
//
// A device plays voices: one clip each, at a volume and a pitch, once or looping. Voice ids come
// from one counter shared by every device, so an id kept from an earlier device never names a
// voice of the current one. All calls come from the main thread.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace engine {

using VoiceId = uint32_t; // 0 names no voice

struct VoiceParams {
    float volume = 1; // gain, 1 plays the clip as recorded
    float pitch = 1;  // playback rate: 2 sounds an octave up and lasts half as long; 0 stands still
    bool loop = false;
    bool operator==(const VoiceParams&) const = default;
};

struct VoiceStart {
    std::shared_ptr<const AudioClipData> clip;
    VoiceParams params;
    bool oneShot = false; // started by PlayOneShot (kept apart in the null device's counts)
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // What the log and tests call the device ("null", "sdl:alsa", "sdl:dummy").
    virtual std::string Name() const = 0;
    // Starts a voice and returns its id; 0 when it cannot play (no clip, no free voice).
    virtual VoiceId Start(const VoiceStart& voice) = 0;
    virtual void Stop(VoiceId id) = 0;
    virtual void StopAll() = 0;
    // Changes a playing voice's volume, pitch and looping.
    virtual void SetParams(VoiceId id, const VoiceParams& params) = 0;
    // True from Start until the voice has played to its end or was stopped.
    virtual bool IsPlaying(VoiceId id) const = 0;
    // Seconds into its clip the voice has reached; 0 for a voice that is not playing.
    virtual double Position(VoiceId id) const = 0;
    // The listener's volume, 0..1, applied on top of every voice.
    virtual void SetMasterVolume(float volume) = 0;
    // While paused no voice advances.
    virtual void SetPaused(bool paused) = 0;
    // Once a frame, with the frame's unscaled seconds.
    virtual void Update(double frameSeconds) = 0;

protected:
    static VoiceId NextVoiceId();
};

// The headless host's device: no sound, but every voice advances with the game's frames, so what
// plays, at what volume and pitch, and for how long, is known and repeatable. Tests read it.
class NullAudioDevice final : public AudioDevice {
public:
    struct Voice {
        VoiceId id = 0;
        std::string clip; // the clip's name
        VoiceParams params;
        bool oneShot = false;
        double length = 0;    // seconds of the clip at pitch 1
        double position = 0;  // seconds into the clip
        double startedAt = 0; // device clock at Start
    };
    // One entry per started voice, in start order.
    struct PlayRecord {
        VoiceId id = 0;
        std::string clip;
        VoiceParams params; // as started
        bool oneShot = false;
        double startedAt = 0; // device clock
        double endedAt = -1;  // device clock when it ended or was stopped; -1 while it plays
        bool stopped = false; // ended by Stop rather than by reaching its end
        double playedFor() const { return endedAt < 0 ? -1 : endedAt - startedAt; }
    };
    static constexpr size_t kHistoryLimit = 10000; // the oldest records go first

    std::string Name() const override { return "null"; }
    VoiceId Start(const VoiceStart& voice) override;
    void Stop(VoiceId id) override;
    void StopAll() override;
    void SetParams(VoiceId id, const VoiceParams& params) override;
    bool IsPlaying(VoiceId id) const override { return Find(id) != nullptr; }
    double Position(VoiceId id) const override;
    void SetMasterVolume(float volume) override { masterVolume_ = volume; }
    void SetPaused(bool paused) override { paused_ = paused; }
    void Update(double frameSeconds) override;

    // The voices playing now, in start order.
    const std::vector<Voice>& ActiveVoices() const { return voices_; }
    const Voice* Find(VoiceId id) const;
    // One-shots started so far for a clip name, and in all.
    int StartedOneShots(const std::string& clip) const;
    int StartedOneShotsTotal() const { return oneShotsTotal_; }
    // Every voice started so far (Play and one-shots) for a clip name.
    int StartedVoices(const std::string& clip) const;
    // The most recent voices started (at most kHistoryLimit), oldest first.
    const std::deque<PlayRecord>& History() const { return history_; }
    // Seconds the device has advanced, pauses excluded.
    double Clock() const { return clock_; }
    float MasterVolume() const { return masterVolume_; }
    bool Paused() const { return paused_; }
    // Forgets the counts and the history (the voices play on).
    void ClearRecord();

private:
    void End(std::vector<Voice>::iterator it, bool stopped, double atClock);
    PlayRecord* RecordOf(VoiceId id);
    std::vector<Voice> voices_;
    std::deque<PlayRecord> history_;
    std::map<std::string, int, std::less<>> oneShots_, started_;
    int oneShotsTotal_ = 0;
    double clock_ = 0;
    float masterVolume_ = 1;
    bool paused_ = false;
};

} // namespace engine
