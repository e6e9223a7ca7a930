// Audio sources on the null device, driven by the engine's frames: one-shots with their volume and
// pitch, how long a sound counts as playing, live changes, the listener volume, and the cases in
// which a source plays nothing.
#include "platform/engine/Log.h"
#include "platform/engine/Types.h"
#include "tests/platform/audio/AudioTestSupport.h"

namespace {

using audiotest::AudioTest;
using audiotest::Tone;
using engine::AudioListener;
using engine::AudioSource;
using engine::LogCapture;

// Plays a one-shot in its after-frame hook once asked, and notes in every per-frame hook whether
// the source still plays: the order in which the game's sound manager uses a source.
class LateShot : public engine::Behaviour {
public:
    // Both pointers are set by the test. The source has to be set before the first frame, because
    // Update uses it unchecked.
    AudioSource* source = nullptr;
    engine::AudioClip* clip = nullptr;
    bool fire = false;
    // One entry per frame, taken in Update. A sound started in LateUpdate therefore first shows in
    // the entry of the following frame.
    std::vector<bool> playingAtUpdate;

protected:
    void Update() override { playingAtUpdate.push_back(source->isPlaying()); }
    void LateUpdate() override {
        if (!fire) return;
        // Cleared before playing, so one request gives one sound.
        fire = false;
        source->PlayOneShot(clip, 1);
    }
};

class AudioSourceTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        engine::RegisterType<LateShot, engine::Behaviour>("LateShot");
    }
};

TEST_F(AudioSourceTest, OneShotsPlayAtTheSourceVolumeTimesTheirScaleAndTheSourcePitch) {
    auto wood = Tone("WOOD", 0.2);
    AudioSource* s = MakeSource();
    s->volume = 0.5f;
    s->pitch = 1.2f;
    s->PlayOneShot(wood.get(), 0.6f);
    s->PlayOneShot(wood.get());
    ASSERT_EQ(Null().ActiveVoices().size(), 2u);
    // 0.5 * 0.6 = 0.3; the second shot has no scale given and plays at the source's own 0.5.
    EXPECT_FLOAT_EQ(Null().ActiveVoices()[0].params.volume, 0.3f);
    EXPECT_FLOAT_EQ(Null().ActiveVoices()[0].params.pitch, 1.2f);
    EXPECT_FLOAT_EQ(Null().ActiveVoices()[1].params.volume, 0.5f);
    EXPECT_TRUE(Null().ActiveVoices()[0].oneShot);
    EXPECT_EQ(Null().StartedOneShots("WOOD"), 2);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f); // time follows the source's clip, not its one-shots
}

TEST_F(AudioSourceTest, EachOneShotKeepsThePitchItStartedWith) {
    auto wood = Tone("WOOD", 0.5);
    AudioSource* s = MakeSource();
    s->pitch = 1.3f;
    s->PlayOneShot(wood.get());
    // Changed while the first shot still sounds; only the second may take the new pitch.
    s->pitch = 0.9f;
    s->PlayOneShot(wood.get());
    Frames(3);
    ASSERT_EQ(Null().ActiveVoices().size(), 2u);
    EXPECT_FLOAT_EQ(Null().ActiveVoices()[0].params.pitch, 1.3f);
    EXPECT_FLOAT_EQ(Null().ActiveVoices()[1].params.pitch, 0.9f);
    // The position counts in seconds of the clip: three frames at pitch 1.3 give 3 / 60 * 1.3 =
    // 0.065.
    EXPECT_NEAR(Null().ActiveVoices()[0].position, 3.0 / 60 * 1.3, 1e-6);
}

TEST_F(AudioSourceTest, ASoundPlaysForItsClipsLengthOfFrameTimeAtItsPitch) {
    struct Case {
        float pitch;
        int framesPlaying; // whole frames after the start in which it still plays
    };
    auto beep = Tone("beep", 0.1);
    // The beep lasts 0.1 s, six frames at pitch 1, and is over in the sixth, so it plays for 5
    // whole frames. Pitch 2 halves this to three frames and leaves 2; pitch 0.5 doubles it to
    // twelve and leaves 11.
    for (const Case c : {Case{1, 5}, Case{2, 2}, Case{0.5f, 11}}) {
        SCOPED_TRACE(c.pitch);
        AudioSource* s = MakeSource();
        s->pitch = c.pitch;
        s->clip = beep.get();
        s->Play();
        Frames(c.framesPlaying);
        EXPECT_TRUE(s->isPlaying());
        // Time runs in seconds of the clip, so it is scaled by the pitch: two frames at pitch 2
        // give about 0.067.
        EXPECT_NEAR(s->time(), c.framesPlaying / 60.0 * c.pitch, 1e-5);
        Frame();
        EXPECT_FALSE(s->isPlaying());
        EXPECT_EQ(s->time(), 0.0f);
        engine::Engine::Destroy(s->gameObject());
        // Destroy takes effect at the end of a frame, so this one removes the source before the
        // next case makes its own.
        Frame();
    }
}

TEST_F(AudioSourceTest, AOneShotFromAnAfterFrameHookPlaysUntilItsLengthHasPassedInGameTime) {
    auto beep = Tone("beep", 0.1);
    AudioSource* s = MakeSource();
    auto* shot = s->gameObject()->AddComponent<LateShot>();
    shot->source = s;
    shot->clip = beep.get();
    Frame(); // Start runs
    shot->fire = true;
    Frame(); // frame 1 starts the sound at its end, at game time 2/60
    // Drops the entries from before the sound, so that the loop looks only at frames after its
    // start.
    shot->playingAtUpdate.clear();
    const double startedAt = engine::Time::timeAsDouble();
    for (int i = 0; i < 8; ++i) {
        Frame();
        const double elapsed = engine::Time::timeAsDouble() - startedAt;
        // Frames 0 to 4 see 1/60 to 5/60 s elapsed and must find it playing; frame 5 sees 6/60 =
        // 0.1 s and must not. The small margin keeps rounding from making that 0.1 count as less.
        EXPECT_EQ(shot->playingAtUpdate.back(), elapsed < 0.1 - 1e-6)
            << "frame " << i << ", " << elapsed << " s";
    }
}

TEST_F(AudioSourceTest, SoundRunsOnAtTimeScaleZero) {
    auto beep = Tone("beep", 0.1);
    AudioSource* s = MakeSource();
    s->PlayOneShot(beep.get());
    engine::Time::SetTimeScale(0);
    // Six frames are the beep's whole 0.1 s. It ends although game time stands still, so sounds
    // advance by unscaled frame time.
    Frames(6);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, ApplicationPauseHoldsEverySound) {
    auto beep = Tone("beep", 0.1);
    AudioSource* s = MakeSource();
    s->PlayOneShot(beep.get());
    Frames(2);
    engine::Engine::SetApplicationPaused(true);
    // Far more frames than the beep lasts, yet none of them counts while the application is
    // paused: the position stays at the two frames played before.
    Frames(30);
    EXPECT_TRUE(Null().Paused());
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(Null().ActiveVoices()[0].position, 2.0 / 60, 1e-6);
    engine::Engine::SetApplicationPaused(false);
    // 2 + 3 = 5 frames played leave it sounding; the sixth, below, ends it.
    Frames(3);
    EXPECT_TRUE(s->isPlaying());
    Frame();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(Null().Paused());
}

TEST_F(AudioSourceTest, ALoopingClipPlaysUntilStoppedAndPlayRestartsIt) {
    auto hum = Tone("hum", 0.1);
    AudioSource* s = MakeSource();
    s->clip = hum.get();
    s->loop = true;
    s->Play();
    Frames(9);
    EXPECT_TRUE(s->isPlaying());
    // Nine frames are 0.15 s, which in a loop of 0.1 s is 0.05 s into the second round.
    EXPECT_NEAR(s->time(), 0.05, 1e-5);
    // Play on a sounding clip replaces its voice and adds none: two were started, but one is
    // active.
    s->Play();
    EXPECT_EQ(s->time(), 0.0f);
    EXPECT_EQ(Null().ActiveVoices().size(), 1u);
    EXPECT_EQ(Null().StartedVoices("hum"), 2);
    s->PlayOneShot(hum.get());
    // Stop ends the one-shot as well as the clip, leaving no voice at all.
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(Null().ActiveVoices().empty());
}

TEST_F(AudioSourceTest, ChangesToAPlayingClipReachItsVoiceByTheNextFrame) {
    auto music = Tone("music", 2.0);
    auto shot = Tone("shot", 2.0);
    AudioSource* s = MakeSource();
    s->clip = music.get();
    s->Play();
    s->PlayOneShot(shot.get());
    s->volume = 3; // clamped to 1
    s->pitch = 1.5f;
    s->loop = true;
    // The source passes its settings on during the frame, before the voice advances, so a single
    // frame already shows the new values.
    Frame();
    // Kept as a reference, so the checks after the second Frame read the voices' new state.
    const auto& voices = Null().ActiveVoices();
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_FLOAT_EQ(voices[0].params.volume, 1.0f);
    EXPECT_FLOAT_EQ(voices[0].params.pitch, 1.5f);
    EXPECT_TRUE(voices[0].params.loop);
    EXPECT_NEAR(voices[0].position, 1.5 / 60, 1e-6); // the new pitch counts from that frame on
    EXPECT_FLOAT_EQ(voices[1].params.pitch, 1.0f);   // the one-shot keeps its own
    s->volume = -1;
    // Pitch is limited to 3 at the top, as volume is limited to the range 0 to 1.
    s->pitch = 9;
    Frame();
    EXPECT_FLOAT_EQ(voices[0].params.volume, 0.0f);
    EXPECT_FLOAT_EQ(voices[0].params.pitch, 3.0f);
}

TEST_F(AudioSourceTest, TheListenerVolumeIsGlobalAndClamped) {
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
    AudioListener::SetVolume(0.25f);
    EXPECT_FLOAT_EQ(Null().MasterVolume(), 0.25f);
    AudioListener::SetVolume(1.5f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
    AudioListener::SetVolume(-2);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f);
    // Set before the device is exchanged: the volume belongs to the listener and not to the
    // device, so the new one must take it over. Only the engine's reset brings it back to 1.
    AudioListener::SetVolume(0.4f);
    engine::Audio::SetDevice(std::make_unique<engine::NullAudioDevice>());
    EXPECT_FLOAT_EQ(Null().MasterVolume(), 0.4f); // a new device starts at the listener's volume
    engine::Engine::Reset();
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_FLOAT_EQ(Null().MasterVolume(), 1.0f);
}

TEST_F(AudioSourceTest, AMissingClipIsLoggedAndSkipped) {
    AudioSource* s = MakeSource();
    engine::Ref<engine::AudioClip> gone;
    {
        // The clip is destroyed at the end of this block, which leaves the Ref null. A clip that
        // is gone is then treated like one never given, hence two equal messages below.
        auto clip = Tone("gone", 0.1);
        gone = clip.get();
    }
    LogCapture log;
    s->PlayOneShot(nullptr);
    s->PlayOneShot(gone);
    s->Play(); // no clip set
    EXPECT_EQ(log.Count("PlayOneShot ignored: no clip given to the audio source on \"Speaker\""), 2u);
    EXPECT_EQ(log.Count("Play ignored: the audio source on \"Speaker\" has no clip"), 1u);
    // The history would also list sounds that have ended, so an empty one shows that no voice was
    // ever started.
    EXPECT_TRUE(Null().History().empty());
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, ADisabledSourceStopsAndRefusesToPlay) {
    auto beep = Tone("beep", 1.0);
    AudioSource* s = MakeSource();
    s->clip = beep.get();
    s->Play();
    s->PlayOneShot(beep.get());
    // Switching off ends both the clip and the one-shot, without waiting for a frame.
    s->SetEnabled(false);
    EXPECT_TRUE(Null().ActiveVoices().empty());
    LogCapture log;
    s->PlayOneShot(beep.get());
    s->Play();
    // The text leaves out the start of the message, so it matches the refusals of PlayOneShot and
    // Play alike.
    EXPECT_EQ(log.Count("ignored: the audio source on \"Speaker\" is disabled or inactive"), 2u);
    EXPECT_TRUE(Null().ActiveVoices().empty());

    s->SetEnabled(true);
    // The component is enabled here, but its object is inactive, which is enough to refuse the
    // sound.
    s->gameObject()->SetActive(false);
    s->PlayOneShot(beep.get());
    EXPECT_TRUE(Null().ActiveVoices().empty());
}

TEST_F(AudioSourceTest, DestroyingTheObjectStopsItsSounds) {
    auto beep = Tone("beep", 1.0);
    AudioSource* s = MakeSource();
    s->PlayOneShot(beep.get());
    engine::Engine::Destroy(s->gameObject());
    EXPECT_EQ(Null().ActiveVoices().size(), 1u); // until the end of the frame
    Frame();
    EXPECT_TRUE(Null().ActiveVoices().empty());
    // The flag tells a sound that was cut off from one that ran to its end.
    EXPECT_TRUE(Null().History()[0].stopped);
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysTheClipWheneverTheSourceIsSwitchedOn) {
    // Leaves playOnAwake at its default of true; the source stays silent after the build only
    // because its object is inactive.
    engine::GameObject* g =
        Build({{"name", "Music"},
               {"active", false},
               {"components", {{{"type", "AudioSource"}, {"clip", "clip:Sounds/FX/WOOD"}}}}});
    engine::GameObject* quiet =
        Build({{"name", "Quiet"},
               {"components",
                {{{"type", "AudioSource"}, {"clip", "clip:Sounds/FX/WOOD"}, {"playOnAwake", false}}}}});
    EXPECT_TRUE(Null().ActiveVoices().empty());
    g->SetActive(true);
    EXPECT_TRUE(g->GetComponent<AudioSource>()->isPlaying());
    EXPECT_FALSE(quiet->GetComponent<AudioSource>()->isPlaying());
    g->SetActive(false);
    // Switching on starts the clip a second time. Switching off had ended the first voice, so two
    // were started and one is active.
    g->SetActive(true);
    EXPECT_EQ(Null().StartedVoices("WOOD"), 2);
    EXPECT_EQ(Null().ActiveVoices().size(), 1u);
}

TEST_F(AudioSourceTest, ResetStopsEverySoundAndClearsTheRecord) {
    auto beep = Tone("beep", 1.0);
    MakeSource()->PlayOneShot(beep.get());
    engine::Engine::Reset();
    EXPECT_TRUE(Null().ActiveVoices().empty());
    EXPECT_TRUE(Null().History().empty());
    EXPECT_EQ(Null().StartedOneShotsTotal(), 0);
}

} // namespace
