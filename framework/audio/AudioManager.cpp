/*
 * Turns sound requests into playback by two routes. Play passes a request through the settings,
 * the clip table and the per-type throttle, then queues it; LateUpdate empties that queue onto the
 * shared effects source. PlayCollectSound and PlayDeliverSound bypass the queue, the throttle and
 * fxMutesIn, and are held back only by the sound setting and their own busy source. Awake has to
 * run first, because it checks the sources and fills the clip table. The outcome decided at the
 * call goes to SoundRequests while that is recording.
 */
#include "framework/audio/AudioManager.h"

#include "framework/audio/SoundSettings.h"
#include "framework/persistence/Property.h"
#include "platform/audio/SoundRequests.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"

namespace Orvane {

namespace {

using engine::SoundOutcome;

constexpr float kQuickRunVolume = 0.1f;
constexpr float kDeliverPitchMin = 0.9f;
constexpr float kDeliverPitchMax = 1.2f;
constexpr const char* kClipFolder = "Sounds/FX/";

// A function-local static is built on first use, so the property does not depend on the start-up
// order of other files' globals.
PersistenceStorage::BoolProperty& SoundFlag() {
    static PersistenceStorage::BoolProperty flag{AudioManager::SOUND_ENABLED_KEY, true};
    return flag;
}

PersistenceStorage::BoolProperty& MusicFlag() {
    static PersistenceStorage::BoolProperty flag{AudioManager::MUSIC_ENABLED_KEY, true};
    return flag;
}

// Guards the table lookups in FxTypeName and GetClip: 0 to 43 pass, while a cast -1 or 44 fails.
bool IsMember(FxType type) {
    const int v = static_cast<int>(type);
    return v >= 0 && v < kFxTypeCount;
}

// Tests Recording first so that ordinary play builds no strings. A value outside the enum has no
// name and is recorded by its number, such as "44".
void Report(FxType type, float volume, float pitch, SoundOutcome outcome) {
    if (!engine::SoundRequests::Recording()) return;
    const std::string_view name = FxTypeName(type);
    if (name.empty())
        engine::SoundRequests::Record(std::to_string(static_cast<int>(type)), volume, pitch, outcome);
    else
        engine::SoundRequests::Record(name, volume, pitch, outcome);
}

// The load error of a field the scene must set.
[[noreturn]] void Unset(const engine::GameObject& owner, const char* field, const char* what) {
    const engine::Scene* scene = owner.scene();
    const std::string file =
        scene ? (engine::Resources::DataRoot() / "scenes" / (scene->name + ".json")).string() : "(no scene)";
    throw engine::LoadError(file + ": object \"" + owner.Path() + "\": field \"" + field + "\": " + what);
}

} // namespace

// Indexing by value works only while the enum runs from 0 without gaps and WC_ENUM_NAMES keeps the
// same order: WOOD is 30 and sits at index 30. A new value must go into the enum, that list and
// kFxTypeCount together.
std::string_view FxTypeName(FxType type) {
    if (!IsMember(type)) return {};
    // The members are listed in value order.
    return engine::EnumNames<FxType>::Members()[static_cast<size_t>(type)].first;
}

// Compares exactly, case included; out stays untouched when nothing matches.
bool FxTypeFromName(std::string_view name, FxType& out) {
    for (const auto& [n, v] : engine::EnumNames<FxType>::Members())
        if (n == name) {
            out = static_cast<FxType>(v);
            return true;
        }
    return false;
}

void AudioManager::Describe(engine::TypeBuilder<AudioManager>& t) {
    t.Field("musicAudioSource", &AudioManager::musicAudioSource)
        .Field("fxAudioSource", &AudioManager::fxAudioSource)
        .Field("collectAudioSource", &AudioManager::collectAudioSource)
        .Field("deliverAudioSource", &AudioManager::deliverAudioSource);
}

void AudioManager::Awake() {
    SceneSingleton<AudioManager>::Awake();
    // Every sound of the game needs its source: a scene without one would play in silence.
    if (!musicAudioSource) Unset(*gameObject(), "musicAudioSource", "the music source is not set");
    if (!fxAudioSource) Unset(*gameObject(), "fxAudioSource", "the effects source is not set");
    if (!collectAudioSource)
        Unset(*gameObject(), "collectAudioSource", "the collect sound's source is not set");
    // Dereferences the source, so this must follow the null test above, which throws rather than
    // returns.
    if (!collectAudioSource->clip)
        Unset(*gameObject(), "collectAudioSource", "the collect sound's source has no clip");
    if (!deliverAudioSource)
        Unset(*gameObject(), "deliverAudioSource", "the deliver sound's source is not set");
    if (!deliverAudioSource->clip)
        Unset(*gameObject(), "deliverAudioSource", "the deliver sound's source has no clip");

    // Initialize dereferences the effects and music sources, so it has to come after the checks.
    Initialize();
    for (int v = 0; v < kFxTypeCount; ++v) {
        // The enum name is the file name: COLLECT_COIN loads "Sounds/FX/COLLECT_COIN", so renaming
        // a value means renaming its clip.
        const std::string path = std::string(kClipFolder) + std::string(FxTypeName(static_cast<FxType>(v)));
        fxAudioClips[static_cast<size_t>(v)] = engine::Ref<engine::AudioClip>(engine::AudioClips::Load(path));
    }
}

void AudioManager::Initialize() {
    _soundEnabled = SoundEnabled();
    _musicEnabled = MusicEnabled();
    fxAudioSource->SetEnabled(_soundEnabled);
    musicAudioSource->SetEnabled(_musicEnabled);
    _inPlayingTimeFlags.fill(0);
    _inPlayingFrameFlags.fill(0);
    // Room for a busy frame's requests, so that a frame's requests allocate nothing.
    fxQueue.reserve(kFxTypeCount);
}

// Null covers both a value outside the enum and a member whose clip is missing, so Play needs one
// test for the two.
engine::AudioClip* AudioManager::GetClip(FxType fxType) const {
    return IsMember(fxType) ? fxAudioClips[static_cast<size_t>(fxType)].Get() : nullptr;
}

void AudioManager::Play(FxType fxType, FxPlayMode mode, float volume, float pitch) {
    if (fxType == FxType::NONE) {
        Report(fxType, volume, pitch, SoundOutcome::Ignored);
        return;
    }
    // Two switches must both be on: the player's setting, read afresh on each request, and this
    // manager's own flag.
    if (!SoundSettingOn() || !_soundEnabled) {
        Report(fxType, volume, pitch, SoundOutcome::Off);
        return;
    }
    engine::AudioClip* clip = GetClip(fxType);
    if (!clip) {
        const std::string_view typeName = FxTypeName(fxType);
        engine::Debug::LogWarning(
            "Requested clip not found: " +
            (typeName.empty() ? std::to_string(static_cast<int>(fxType)) : std::string(typeName)));
        Report(fxType, volume, pitch, SoundOutcome::NoClip);
        return;
    }
    // A non-null clip also proves that fxType is in range, so the slot is a valid index.
    const auto slot = static_cast<size_t>(fxType);
    const int frame = engine::Time::frameCount();
    const float now = engine::Time::time();
    // With a 0.5 s clip accepted at time 10.0, a SINGLE request at 10.3 is refused and one at 10.5
    // is accepted.
    if ((mode == FxPlayMode::FRAME && frame == _inPlayingFrameFlags[slot]) ||
        (mode == FxPlayMode::SINGLE && now - _inPlayingTimeFlags[slot] < clip->length())) {
        Report(fxType, volume, pitch, SoundOutcome::Throttled);
        return;
    }
    // Stamped only on acceptance, so refused requests do not lengthen the wait.
    _inPlayingTimeFlags[slot] = now;
    _inPlayingFrameFlags[slot] = frame;
    PlayInQueue(clip, fxType, volume, pitch);
    Report(fxType, volume, pitch, SoundOutcome::Queued);
}

void AudioManager::PlayInQueue(engine::AudioClip* clip, FxType type, float volume, float pitch) {
    fxQueue.push_back(FxRequest{engine::Ref<engine::AudioClip>(clip), type, volume, pitch});
}

void AudioManager::LateUpdate() {
    if (fxQueue.empty()) return;
    const size_t count = fxQueue.size();
    for (size_t i = 0; i < count; ++i) {
        const FxRequest& r = fxQueue[i];
        // Requests that fall in the muted time are dropped, not postponed, since the queue is
        // cleared either way. With fxMutesIn at 5, a flush at time 5.0 is still silent.
        if (fxMutesIn < engine::Time::time()) PlayShort(r.clip.Get(), r.volume, r.pitch);
    }
    fxQueue.clear();
}

void AudioManager::PlayShort(engine::AudioClip* clip, float volume, float pitch) {
    engine::AudioSource* source = fxAudioSource.Get();
    if (!source) return;
    source->pitch = pitch;
    source->PlayOneShot(engine::Ref<engine::AudioClip>(clip), volume);
}

void AudioManager::PlayCollectSound(const std::function<float()>& raisePitch) {
    engine::AudioSource* source = collectAudioSource.Get();
    if (!SoundSettingOn()) {
        Report(FxType::COLLECT, 0, 0, SoundOutcome::Off);
        return;
    }
    if (!source || source->isPlaying()) {
        Report(FxType::COLLECT, 0, 0, SoundOutcome::Busy);
        return;
    }
    source->volume = kQuickRunVolume;
    // Called only once the sound is certain to play, because the call advances the caller's pitch;
    // a refused request must not use up a step.
    const float pitch = raisePitch ? raisePitch() : 1.0f;
    source->pitch = pitch;
    source->Play();
    Report(FxType::COLLECT, kQuickRunVolume, pitch, SoundOutcome::Played);
}

void AudioManager::PlayDeliverSound() {
    engine::AudioSource* source = deliverAudioSource.Get();
    if (!SoundSettingOn()) {
        Report(FxType::DELIVER, 0, 0, SoundOutcome::Off);
        return;
    }
    if (!source || source->isPlaying()) {
        Report(FxType::DELIVER, 0, 0, SoundOutcome::Busy);
        return;
    }
    source->volume = kQuickRunVolume;
    source->pitch = engine::Random::Range(kDeliverPitchMin, kDeliverPitchMax);
    source->Play();
    Report(FxType::DELIVER, kQuickRunVolume, source->pitch, SoundOutcome::Played);
}

void AudioManager::FilterFxQueue(FxType fxType) {
    // Walks backwards because erase shifts the later entries down: removing index 2 moves only
    // entries already checked, and the remaining requests keep their order.
    for (size_t i = fxQueue.size(); i-- > 0;)
        if (fxQueue[i].type == fxType) fxQueue.erase(fxQueue.begin() + static_cast<std::ptrdiff_t>(i));
}

// WOOD1 is 6 and the draw gives 0 to 5, hence 6 to 11; the six chop values must stay consecutive.
FxType AudioManager::RandomWoodChopType() {
    return static_cast<FxType>(static_cast<int>(FxType::WOOD1) + engine::Random::Range(0, 6));
}

bool AudioManager::SoundEnabled() const {
    return SoundFlag().Value();
}

// Updates the copy that Play tests as well as the stored flag, so the change applies to the next
// request.
void AudioManager::SetSoundEnabled(bool value) {
    _soundEnabled = value;
    SoundFlag().SetValue(value);
}

bool AudioManager::MusicEnabled() const {
    return MusicFlag().Value();
}

void AudioManager::SetMusicEnabled(bool value) {
    _musicEnabled = value;
    MusicFlag().SetValue(value);
    // The flag is stored even when the music source is gone; only the playback change is skipped.
    if (engine::AudioSource* music = musicAudioSource.Get()) {
        if (value)
            music->Play();
        else
            music->Stop();
    }
}

} // namespace Orvane
