// The null device of the headless host: voices advance with the frames at their pitch, end when
// their clip runs out, and every start is counted and kept for tests to read.
#include <cmath>

#include "tests/platform/audio/AudioTestSupport.h"

namespace {

using engine::NullAudioDevice;
using engine::VoiceParams;
using engine::VoiceStart;

// The same step as AudioTest::Frame, so frame counts here agree with those of the tests that run
// the whole engine.
constexpr double kFrame = 1.0 / 60.0;

// The clip that Tone makes is gone when this returns; the shared data keeps the samples alive by
// itself.
std::shared_ptr<const engine::AudioClipData> ClipData(const std::string& name, double seconds) {
    return audiotest::Tone(name, seconds)->data();
}

TEST(NullAudioDevice, AVoiceLastsItsClipsLengthOverItsPitch) {
    // Pitch 1.25 is the case that does not end on a frame boundary: 0.1 / 1.25 = 0.08 s is 4.8
    // frames, so four pass whole and the voice ends inside the fifth.
    struct Case {
        float pitch;
        int framesPlaying; // frames after which it still plays; it ends in the next one
    };
    // A 0.1 s clip: six frames at pitch 1, three at 2, twelve at 0.5.
    for (const Case c : {Case{1, 5}, Case{2, 2}, Case{0.5f, 11}, Case{1.25f, 4}}) {
        SCOPED_TRACE(c.pitch);
        NullAudioDevice d;
        const auto id = d.Start(VoiceStart{ClipData("beep", 0.1), VoiceParams{1, c.pitch, false}, true});
        for (int f = 0; f < c.framesPlaying; ++f)
            d.Update(kFrame);
        EXPECT_TRUE(d.IsPlaying(id));
        EXPECT_NEAR(d.Position(id), c.framesPlaying * kFrame * c.pitch, 1e-9);
        d.Update(kFrame);
        EXPECT_FALSE(d.IsPlaying(id));
        EXPECT_EQ(d.Position(id), 0.0);
        ASSERT_EQ(d.History().size(), 1u);
        // The record holds the exact length and not the frame's end: at pitch 1.25 that is 0.08 s,
        // where five whole frames would give 0.0833 s.
        EXPECT_NEAR(d.History()[0].playedFor(), 0.1 / c.pitch, 1e-9);
        EXPECT_FALSE(d.History()[0].stopped);
    }
}

TEST(NullAudioDevice, ALoopingVoiceWrapsUntilStopped) {
    NullAudioDevice d;
    const auto id = d.Start(VoiceStart{ClipData("hum", 0.1), VoiceParams{1, 1, true}});
    for (int f = 0; f < 20; ++f)
        d.Update(kFrame);
    EXPECT_TRUE(d.IsPlaying(id));
    // Twenty frames are 0.3333 s, three passes of 0.1 s and 0.0333 s of the fourth. playedFor
    // below counts the whole time across the passes.
    EXPECT_NEAR(d.Position(id), std::fmod(20 * kFrame, 0.1), 1e-6);
    d.Stop(id);
    EXPECT_FALSE(d.IsPlaying(id));
    EXPECT_TRUE(d.History()[0].stopped);
    EXPECT_NEAR(d.History()[0].playedFor(), 20 * kFrame, 1e-9);
}

TEST(NullAudioDevice, NothingAdvancesWhilePausedOrAtPitchZero) {
    NullAudioDevice d;
    // At pitch 0 the voice gets nowhere and so never reaches its end; it stays active after the
    // other one has finished.
    const auto held = d.Start(VoiceStart{ClipData("held", 0.1), VoiceParams{1, 0, false}});
    const auto paused = d.Start(VoiceStart{ClipData("paused", 0.1)});
    d.Update(kFrame);
    d.SetPaused(true);
    // Half a second of updates, five times the clip's length. The device's clock stands still
    // along with its voices.
    for (int f = 0; f < 30; ++f)
        d.Update(kFrame);
    EXPECT_NEAR(d.Clock(), kFrame, 1e-12);
    EXPECT_NEAR(d.Position(paused), kFrame, 1e-12);
    d.SetPaused(false);
    for (int f = 0; f < 30; ++f)
        d.Update(kFrame);
    EXPECT_FALSE(d.IsPlaying(paused));
    EXPECT_TRUE(d.IsPlaying(held));
    EXPECT_EQ(d.Position(held), 0.0);
}

TEST(NullAudioDevice, ParameterChangesApplyFromTheNextUpdate) {
    NullAudioDevice d;
    const auto id = d.Start(VoiceStart{ClipData("engine", 1.0), VoiceParams{1, 1, false}});
    d.Update(0.1);
    // The new pitch must not reach back over time already played: 0.1 s at pitch 1 and 0.1 s at
    // pitch 2 give 0.3 s, not 0.4 s.
    d.SetParams(id, VoiceParams{0.5f, 2, false});
    d.Update(0.1);
    EXPECT_NEAR(d.Position(id), 0.3, 1e-9);
    ASSERT_NE(d.Find(id), nullptr);
    EXPECT_FLOAT_EQ(d.Find(id)->params.volume, 0.5f);
    EXPECT_FLOAT_EQ(d.History()[0].params.volume, 1.0f); // the record keeps the start
}

TEST(NullAudioDevice, CountsStartsPerClipAndKeepsTheirOrder) {
    NullAudioDevice d;
    d.Start(VoiceStart{ClipData("WOOD", 0.2), VoiceParams{0.3f, 1.1f, false}, true});
    d.Start(VoiceStart{ClipData("PICK_HIT", 0.35), VoiceParams{0.6f, 1, false}, true});
    d.Start(VoiceStart{ClipData("WOOD", 0.2), VoiceParams{0.3f, 0.9f, false}, true});
    // The last argument marks a one-shot. This start is none, so WOOD has three starts in
    // StartedVoices but two in StartedOneShots.
    d.Start(VoiceStart{ClipData("WOOD", 0.2), VoiceParams{}, false});
    EXPECT_EQ(d.StartedOneShots("WOOD"), 2);
    EXPECT_EQ(d.StartedOneShots("PICK_HIT"), 1);
    EXPECT_EQ(d.StartedOneShots("COLLECT"), 0);
    EXPECT_EQ(d.StartedOneShotsTotal(), 3);
    EXPECT_EQ(d.StartedVoices("WOOD"), 3);
    ASSERT_EQ(d.ActiveVoices().size(), 4u);
    EXPECT_EQ(d.ActiveVoices()[1].clip, "PICK_HIT");
    EXPECT_FLOAT_EQ(d.ActiveVoices()[2].params.pitch, 0.9f);
    EXPECT_DOUBLE_EQ(d.ActiveVoices()[1].length, 0.35);

    // Clears the counts and the history together, so a test can measure from this point on.
    d.ClearRecord();
    EXPECT_EQ(d.StartedOneShotsTotal(), 0);
    EXPECT_EQ(d.StartedVoices("WOOD"), 0);
    EXPECT_TRUE(d.History().empty());
    EXPECT_EQ(d.ActiveVoices().size(), 4u); // the voices play on
}

TEST(NullAudioDevice, HistoryKeepsTheMostRecentStarts) {
    NullAudioDevice d;
    auto clip = ClipData("tick", 0.01);
    engine::VoiceId sixth = 0;
    for (size_t i = 0; i < NullAudioDevice::kHistoryLimit + 5; ++i) {
        const auto id = d.Start(VoiceStart{clip, {}, true});
        // Five starts too many push out the first five, with i from 0 to 4, so the sixth must be
        // the oldest one kept.
        if (i == 5) sixth = id;
        // Stopped at once, so playing voices do not pile up over the loop. The start counter is
        // not bound by the history's limit and reaches the full number.
        d.Stop(id);
    }
    EXPECT_EQ(d.History().size(), NullAudioDevice::kHistoryLimit);
    EXPECT_EQ(d.History().front().id, sixth);
    EXPECT_EQ(d.StartedOneShots("tick"), static_cast<int>(NullAudioDevice::kHistoryLimit + 5));
}

TEST(NullAudioDevice, VoiceIdsAreNeverSharedBetweenDevices) {
    NullAudioDevice a, b;
    // Both devices are new and start the same sound, so ids counted per device would be equal
    // here. Distinct ids keep one held over a change of device from reaching a voice of the new
    // device.
    const auto fromA = a.Start(VoiceStart{ClipData("x", 0.1)});
    const auto fromB = b.Start(VoiceStart{ClipData("x", 0.1)});
    EXPECT_NE(fromA, fromB);
    EXPECT_FALSE(b.IsPlaying(fromA));
    b.Stop(fromA); // an id from another device stops nothing
    EXPECT_TRUE(b.IsPlaying(fromB));
}

TEST(NullAudioDevice, AVoiceWithoutSamplesDoesNotStart) {
    NullAudioDevice d;
    // Id 0 means that no voice was started. It can be passed on like any other id, and IsPlaying
    // answers false for it.
    EXPECT_EQ(d.Start(VoiceStart{}), 0u);
    EXPECT_EQ(d.Start(VoiceStart{std::make_shared<engine::AudioClipData>()}), 0u);
    EXPECT_TRUE(d.ActiveVoices().empty());
    EXPECT_FALSE(d.IsPlaying(0));
}

} // namespace
