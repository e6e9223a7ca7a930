// The game's sound effects: requests by FxType, filtered by the sound settings and a per-type
// throttle, queued, and played together after the frame on one effects source; and the two
// quick-run sounds (collect, deliver), which play at once on sources of their own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/audio/FxType.h"
#include "framework/base/SceneSingleton.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/TypesFwd.h"

namespace Orvane {

class AudioManager : public SceneSingleton<AudioManager> {
public:
    // One queued request.
    struct FxRequest {
        engine::Ref<engine::AudioClip> clip;
        FxType type = FxType::NONE;
        float volume = 1;
        float pitch = 1;
    };

    // ---- set in the scene ----
    // The music source; its clip and whether it plays at start come from the scene.
    engine::Ref<engine::AudioSource> musicAudioSource;
    // The source every queued request plays on, as a one-shot.
    engine::Ref<engine::AudioSource> fxAudioSource;
    // The collect sound's own source, with its clip.
    engine::Ref<engine::AudioSource> collectAudioSource;
    // The deliver sound's own source, with its clip.
    engine::Ref<engine::AudioSource> deliverAudioSource;

    // The clip of every FxType value by its number, loaded at creation from "Sounds/FX/" and the
    // value's name; an entry is empty when its clip is missing.
    std::array<engine::Ref<engine::AudioClip>, kFxTypeCount> fxAudioClips{};

    static constexpr const char* MUSIC_ENABLED_KEY = "PLAYER_MUSIC_ENABLED";
    static constexpr const char* SOUND_ENABLED_KEY = "PLAYER_SOUND_ENABLED";

    // Queued requests play only while this game time lies in the past.
    float fxMutesIn = 0;

    // Asks for a sound effect: dropped while sound is off, for NONE, for a type without a clip
    // ("Requested clip not found: " and the type's name), and when the mode's throttle refuses
    // it; else queued, to play at the end of the frame.
    void Play(FxType fxType, FxPlayMode mode, float volume, float pitch);
    // The collect sound, unless sound is off or its source still plays: raisePitch is asked for
    // the player's collect pitch after one more step (it raises and holds it) and the sound plays
    // at that pitch. Without raisePitch it plays at pitch 1.
    void PlayCollectSound(const std::function<float()>& raisePitch);
    // The deliver sound, unless sound is off or its source still plays: at a random pitch from
    // 0.9 to 1.2, drawn from the engine's random source only when it plays.
    void PlayDeliverSound();
    // Removes every queued request of a type.
    void FilterFxQueue(FxType fxType);
    // One of WOOD1 to WOOD6, uniformly at random.
    static FxType RandomWoodChopType();

    // The stored flags "PLAYER_SOUND_ENABLED" and "PLAYER_MUSIC_ENABLED" (read with default 1;
    // true when 1). Setting one writes it; setting the music flag also plays or stops the music.
    bool SoundEnabled() const;
    void SetSoundEnabled(bool value);
    bool MusicEnabled() const;
    void SetMusicEnabled(bool value);

    // The requests accepted since the last flush, in request order.
    const std::vector<FxRequest>& Queue() const { return fxQueue; }

    static void Describe(engine::TypeBuilder<AudioManager>& t);

protected:
    // Registers the singleton, checks the scene's sources, reads the flags, loads the clips.
    void Awake() override;
    // Plays the frame's queue.
    void LateUpdate() override;

private:
    void Initialize();
    engine::AudioClip* GetClip(FxType fxType) const;
    void PlayInQueue(engine::AudioClip* clip, FxType type, float volume, float pitch);
    void PlayShort(engine::AudioClip* clip, float volume, float pitch);
    // Fixed answers that nothing asks for: no type is delayed or blocks the others.
    static constexpr bool IsDelayedFxType(FxType) { return false; }
    static constexpr float GetFxTypeDelay(FxType) { return 0.1f; }
    static constexpr bool IsBlockingFxType(FxType) { return false; }

    bool _musicEnabled = true;
    bool _soundEnabled = true;
    // Game time and frame number of the last accepted request of each type (one slot more than
    // there are types).
    std::array<float, kFxTypeCount + 1> _inPlayingTimeFlags{};
    std::array<int, kFxTypeCount + 1> _inPlayingFrameFlags{};
    std::vector<FxRequest> fxQueue;
};

// The name of an FxType value ("WOOD"); empty for a value that is not a member.
std::string_view FxTypeName(FxType type);
// The FxType of a name; false when no value has it.
bool FxTypeFromName(std::string_view name, FxType& out);

} // namespace Orvane
