// What a busy frame's sound and haptic requests cost: a swing that hits trees and stones, items
// landing in the backpack, a pad paying, the haptics of the hits, and the flush that plays the
// queue at the end of the frame, on the null device (the device's own mixing is measured in
// bench/platform/audio). The frame of an empty scene is measured beside it, to subtract.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "framework/FrameworkTypes.h"
#include "framework/audio/AudioManager.h"
#include "framework/audio/VibrationMgr.h"
#include "framework/persistence/GameSettings.h"
#include "framework/persistence/PersistenceTypes.h"
#include "platform/audio/Audio.h"
#include "platform/audio/Haptics.h"
#include "platform/audio/SoundRequests.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Types.h"
#include "platform/storage/PreferenceStore.h"

namespace {

using namespace engine;
using Orvane::AudioManager;
using Orvane::FxPlayMode;
using Orvane::FxType;

const char* const kManager = R"({
  "name": "AudioManager",
  "components": [{"type": "AudioManager", "musicAudioSource": "@Music:AudioSource",
                  "fxAudioSource": "@FX:AudioSource", "collectAudioSource": "@Collect:AudioSource",
                  "deliverAudioSource": "@Deliver:AudioSource"}],
  "children": [
    {"name": "Music", "components": [{"type": "AudioSource", "loop": true, "playOnAwake": false}]},
    {"name": "FX", "components": [{"type": "AudioSource", "playOnAwake": false}]},
    {"name": "Collect", "components": [{"type": "AudioSource", "clip": "clip:Sounds/FX/COLLECT", "playOnAwake": false}]},
    {"name": "Deliver", "components": [{"type": "AudioSource", "clip": "clip:Sounds/FX/DELIVER", "playOnAwake": false}]}
  ]})";

// A scene with the settings object and, when asked, the sound manager; the request record on or off.
AudioManager* SetUpScene(bool withManager, bool recording) {
    Engine::Reset();
    Assets::Reset();
    storage::PreferenceStore::Instance().OpenInMemory();
    Resources::SetDataRoot(std::filesystem::path(WC_SOURCE_DIR) / "data");
    Assets::RegisterEngineTypes();
    RegisterAudioSystem();
    Orvane::RegisterFrameworkTypes();
    Orvane::RegisterPersistenceTypes();
    Audio::SetDevice(nullptr);
    if (recording)
        SoundRequests::SetLog(std::make_unique<RecordingSoundRequests>());
    else
        SoundRequests::SetLog(nullptr);
    Scene* scene = Engine::CreateScene("Bench");
    Engine::ActivateTree(*Resources::BuildFromJson(
        {{"name", "GameSettings"}, {"components", {{{"type", "GameSettings"}}}}}, *scene, "bench"));
    if (!withManager) return nullptr;
    GameObject* g = Resources::BuildFromJson(json::parse(kManager), *scene, "bench");
    Engine::ActivateTree(*g);
    Engine::Tick(1.0 / 60.0);
    return g->GetComponent<AudioManager>();
}

float RaisePitch() {
    static float pitch = 1;
    pitch = pitch >= 1.3f ? 1.01f : pitch + 0.01f;
    return pitch;
}

// One busy frame: a swing's chop requested by three trees and its stone hit, a site's sound, five
// items landing (five collect calls, most held back), a pad's deliver sound twice, the haptics.
void BusyFrame(AudioManager& audio) {
    for (int tree = 0; tree < 3; ++tree)
        audio.Play(FxType::WOOD, FxPlayMode::FRAME, 0.3f, 1.1f);
    audio.Play(FxType::PICK_HIT, FxPlayMode::FRAME, 0.6f, 1.0f);
    audio.Play(FxType::UNLOCK_BUILDING, FxPlayMode::FRAME, 0.5f, 1.0f);
    audio.Play(FxType::LUMBERMAN_SPAWN, FxPlayMode::FRAME, 0.2f, 1.0f);
    for (int item = 0; item < 5; ++item)
        audio.PlayCollectSound(RaisePitch);
    audio.PlayDeliverSound();
    audio.PlayDeliverSound();
    Orvane::VibrationMgr::Vibrate(Orvane::VibrationType::LightImpact);
    Orvane::VibrationMgr::VibrateTransient(0.45f, 0.35f);
    Engine::Tick(1.0 / 60.0); // the flush plays the frame's queue
}

// Arg 0: whether the request record is kept. Arg 1: whether the voices of earlier frames are
// stopped between frames (untimed), so that each frame meets a quiet device as a swing does in
// play; without it every frame is busy and about ninety one-shots overlap on the null device.
void BM_BusyFrameOfRequests(benchmark::State& state) {
    AudioManager* audio = SetUpScene(true, state.range(0) != 0);
    const bool quiet = state.range(1) != 0;
    for (auto _ : state) {
        BusyFrame(*audio);
        state.PauseTiming();
        if (quiet) Audio::Device().StopAll();
        if (RecordingHaptics* h = Haptics::Recorder(); h && h->Events().size() > 5000) h->Clear();
        state.ResumeTiming();
    }
    state.SetLabel(std::string(state.range(0) ? "requests recorded" : "no request record") +
                   (quiet ? ", quiet device" : ", every frame busy"));
    Engine::Reset();
    SoundRequests::SetLog(std::make_unique<RecordingSoundRequests>());
}
BENCHMARK(BM_BusyFrameOfRequests)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMicrosecond);

// A device that keeps only what a real one's main-thread side keeps (the voice, how long it has
// left), without the null device's records: what the manager and the sources cost in a frame of
// play, with each sound lasting as long as its clip, and no paused timer between frames.
class PlainDevice final : public AudioDevice {
public:
    std::string Name() const override { return "plain"; }
    VoiceId Start(const VoiceStart& start) override {
        if (!start.clip || start.clip->frames() == 0) return 0;
        const VoiceId id = NextVoiceId();
        voices_.push_back({id, start.clip->length() / std::max(0.01f, start.params.pitch)});
        return id;
    }
    void Stop(VoiceId id) override {
        std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
    }
    void StopAll() override { voices_.clear(); }
    void SetParams(VoiceId, const VoiceParams&) override {}
    bool IsPlaying(VoiceId id) const override {
        // Voices stay in start order and ids rise with it.
        auto it = std::lower_bound(voices_.begin(), voices_.end(), id,
                                   [](const Voice& v, VoiceId i) { return v.id < i; });
        return it != voices_.end() && it->id == id;
    }
    double Position(VoiceId) const override { return 0; }
    void SetMasterVolume(float) override {}
    void SetPaused(bool) override {}
    void Update(double frameSeconds) override {
        for (Voice& v : voices_)
            v.left -= frameSeconds;
        std::erase_if(voices_, [](const Voice& v) { return v.left <= 0; });
    }

private:
    struct Voice {
        VoiceId id;
        double left; // seconds
    };
    std::vector<Voice> voices_;
};

// Frames of play as a busy moment of a level has them, on the plain device. Arg: how many frames
// of every 12 carry the busy frame's requests (12: every frame; 1: a swing every 0.2 s).
void BM_FramesOfPlay(benchmark::State& state) {
    AudioManager* audio = SetUpScene(true, false);
    Audio::SetDevice(std::make_unique<PlainDevice>());
    const int busy = static_cast<int>(state.range(0));
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 12 < busy)
            BusyFrame(*audio);
        else
            Engine::Tick(1.0 / 60.0);
        if (RecordingHaptics* h = Haptics::Recorder(); h && h->Events().size() > 5000) h->Clear();
    }
    state.SetLabel(std::to_string(busy) + " busy frames of 12");
    Audio::SetDevice(nullptr);
    Engine::Reset();
    SoundRequests::SetLog(std::make_unique<RecordingSoundRequests>());
}
BENCHMARK(BM_FramesOfPlay)->Arg(1)->Arg(12)->Unit(benchmark::kMicrosecond);

// The same scene's frame without any request, and without the manager: what the frames above
// cost beyond the requests.
void BM_FrameWithoutRequests(benchmark::State& state) {
    SetUpScene(state.range(0) != 0, false);
    for (auto _ : state)
        Engine::Tick(1.0 / 60.0);
    state.SetLabel(state.range(0) ? "with the sound manager" : "without it");
    Engine::Reset();
    SoundRequests::SetLog(std::make_unique<RecordingSoundRequests>());
}
BENCHMARK(BM_FrameWithoutRequests)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One request refused by the per-frame throttle: the common case of a busy frame.
void BM_ThrottledRequest(benchmark::State& state) {
    AudioManager* audio = SetUpScene(true, false);
    audio->Play(FxType::WOOD, FxPlayMode::FRAME, 0.3f, 1.0f);
    for (auto _ : state)
        audio->Play(FxType::WOOD, FxPlayMode::FRAME, 0.3f, 1.0f);
    Engine::Reset();
    SoundRequests::SetLog(std::make_unique<RecordingSoundRequests>());
}
BENCHMARK(BM_ThrottledRequest);

} // namespace
