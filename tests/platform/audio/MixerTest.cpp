// The float mixer behind the desktop sound output: volumes, channel layouts, resampling by rate
// and pitch, looping, clamping, and the bounded voice list.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/Mixer.h"

namespace {

using engine::AudioClipData;
using engine::Mixer;
using engine::VoiceParams;
using engine::VoiceStart;

// Fills the data directly and not through AudioClip::Create, which refuses clips without samples,
// so a test can hand the mixer an empty one. Samples of several channels are interleaved, frame by
// frame.
std::shared_ptr<const AudioClipData> Clip(std::vector<float> samples, int channels = 1, int rate = 44100) {
    auto d = std::make_shared<AudioClipData>();
    d->name = "test";
    d->channels = channels;
    d->frequency = rate;
    d->samples = std::move(samples);
    return d;
}

std::vector<float> Mix(Mixer& m, int frames) {
    // The value lies outside the -1 to 1 range of the output, so a sample that Mix left alone, or
    // added to, would show.
    std::vector<float> out(static_cast<size_t>(frames * m.channels()), 7.0f); // garbage to overwrite
    m.Mix(out.data(), frames);
    return out;
}

TEST(Mixer, WritesSilenceWhenNothingPlays) {
    Mixer m(44100, 2);
    for (float v : Mix(m, 64))
        EXPECT_EQ(v, 0.0f);
    // Frames are counted, not values: 64, although two channels fill 128 floats.
    EXPECT_EQ(m.FramesMixed(), 64u);
}

TEST(Mixer, AMonoClipReachesBothChannelsAtVoiceTimesMasterVolume) {
    Mixer m(44100, 2);
    m.SetMasterVolume(0.8f);
    // Clip level, voice volume and master volume multiply: 0.5 * 0.5 * 0.8 = 0.2 on both sides.
    ASSERT_TRUE(m.Start(1, VoiceStart{Clip(std::vector<float>(100, 0.5f)), VoiceParams{0.5f, 1, false}}));
    const auto out = Mix(m, 10);
    for (float v : out)
        EXPECT_FLOAT_EQ(v, 0.2f);
}

TEST(Mixer, StereoClipsKeepTheirSidesAndMonoOutputTakesTheirMean) {
    auto clip = Clip({0.25f, -0.5f, 0.25f, -0.5f, 0.25f, -0.5f, 0.25f, -0.5f}, 2);
    Mixer stereo(44100, 2);
    stereo.Start(1, VoiceStart{clip});
    const auto s = Mix(stereo, 2);
    EXPECT_FLOAT_EQ(s[0], 0.25f);
    EXPECT_FLOAT_EQ(s[1], -0.5f);
    Mixer mono(44100, 1);
    mono.Start(1, VoiceStart{clip});
    // The mean of the two sides is (0.25 - 0.5) / 2 = -0.125; their plain sum would be -0.25.
    EXPECT_FLOAT_EQ(Mix(mono, 1)[0], -0.125f);
}

TEST(Mixer, PitchSetsHowManyOutputFramesAClipLasts) {
    struct Case {
        float pitch;
        int frames; // output frames until the 100-frame clip has played
    };
    // At pitch 1.5 the clip takes 100 / 1.5 = 66.7 output frames, so it still sounds in the 67th
    // and is over after it.
    for (const Case c : {Case{1, 100}, Case{2, 50}, Case{0.5f, 200}, Case{1.5f, 67}}) {
        SCOPED_TRACE(c.pitch);
        Mixer m(44100, 1);
        m.Start(1, VoiceStart{Clip(std::vector<float>(100, 0.5f)), VoiceParams{1, c.pitch, false}});
        Mix(m, c.frames - 1);
        EXPECT_TRUE(m.IsPlaying(1));
        Mix(m, 1);
        EXPECT_FALSE(m.IsPlaying(1));
        // A finished voice keeps its entry until Sweep removes it.
        m.Sweep();
        EXPECT_EQ(m.VoiceCount(), 0u);
    }
}

TEST(Mixer, AClipOfAnotherRateIsResampledBetweenItsSamples) {
    // A ramp at half the output rate: every second output frame falls halfway between two samples.
    std::vector<float> ramp;
    // The clip's rate is half the output's, so each output frame moves 0.5 samples on. Frame i
    // reads the ramp at i / 2, which gives i / 200; frame 3 lies between 0.01 and 0.02 at 0.015.
    for (int i = 0; i < 50; ++i)
        ramp.push_back(static_cast<float>(i) / 100.0f);
    Mixer m(44100, 1);
    m.Start(1, VoiceStart{Clip(ramp, 1, 22050)});
    const auto out = Mix(m, 40);
    for (int i = 0; i < 40; ++i)
        EXPECT_NEAR(out[static_cast<size_t>(i)], static_cast<float>(i) / 200.0f, 1e-6) << i;
    // Position is in seconds of the clip: 40 output frames cover 20 of its samples at 22050 Hz.
    EXPECT_NEAR(m.Position(1), 20.0 / 22050, 1e-9);
}

TEST(Mixer, ALoopingVoiceWrapsToItsStart) {
    std::vector<float> steps = {0.1f, 0.2f, 0.3f, 0.4f};
    Mixer m(44100, 1);
    m.Start(1, VoiceStart{Clip(steps), VoiceParams{1, 1, true}});
    const auto out = Mix(m, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(out[static_cast<size_t>(i)], steps[static_cast<size_t>(i % 4)]) << i;
    EXPECT_TRUE(m.IsPlaying(1));
    // Ten frames leave the voice two samples into its third pass. With looping off, the remaining
    // two samples play and the voice ends there.
    m.SetParams(1, VoiceParams{1, 1, false});
    Mix(m, 2);
    EXPECT_FALSE(m.IsPlaying(1));
}

TEST(Mixer, TheSumIsClampedToFullScale) {
    Mixer m(44100, 2);
    m.Start(1, VoiceStart{Clip(std::vector<float>(10, 0.8f))});
    m.Start(2, VoiceStart{Clip(std::vector<float>(10, 0.8f))});
    // A voice volume above 1 is not cut: -0.8 * 4 = -3.2. The limit applies to the sum, -1.6 here;
    // limiting this voice by itself first would give 0.8 + 0.8 - 1 = 0.6.
    m.Start(3, VoiceStart{Clip(std::vector<float>(10, -0.8f)), VoiceParams{4, 1, false}});
    const auto out = Mix(m, 4);
    for (float v : out)
        EXPECT_FLOAT_EQ(v, -1.0f); // 0.8 + 0.8 - 3.2
    m.Stop(3);
    for (float v : Mix(m, 4))
        EXPECT_FLOAT_EQ(v, 1.0f);
}

TEST(Mixer, StoppedVoicesFallSilentAndAreDroppedOnSweep) {
    Mixer m(44100, 1);
    m.Start(1, VoiceStart{Clip(std::vector<float>(100, 0.5f))});
    m.Start(2, VoiceStart{Clip(std::vector<float>(100, 0.25f))});
    m.Stop(1);
    EXPECT_FALSE(m.IsPlaying(1));
    EXPECT_EQ(m.Position(1), 0.0);
    EXPECT_FLOAT_EQ(Mix(m, 1)[0], 0.25f);
    m.StopAll();
    EXPECT_FLOAT_EQ(Mix(m, 1)[0], 0.0f);
    // Both voices are silent but still hold their entries. Stopping and removing are separate
    // steps.
    EXPECT_EQ(m.VoiceCount(), 2u);
    m.Sweep();
    EXPECT_EQ(m.VoiceCount(), 0u);
}

TEST(Mixer, RefusesVoicesBeyondItsLimitAndEmptyClips) {
    Mixer m(44100, 2);
    auto clip = Clip(std::vector<float>(10, 0.0f));
    for (size_t i = 0; i < Mixer::kMaxVoices; ++i)
        ASSERT_TRUE(m.Start(static_cast<engine::VoiceId>(i + 1), VoiceStart{clip}));
    EXPECT_FALSE(m.Start(1000, VoiceStart{clip}));
    // Stopping is enough for the next Start to succeed; no Sweep is needed in between.
    m.Stop(1);
    EXPECT_TRUE(m.Start(1001, VoiceStart{clip})); // a stopped voice frees its place
    EXPECT_FALSE(m.Start(1002, VoiceStart{}));
    EXPECT_FALSE(m.Start(1003, VoiceStart{Clip({})}));
}

} // namespace
