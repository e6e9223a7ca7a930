// The SDL sound output on a machine without a sound card: SDL's dummy driver runs the mixer in
// real time, a driver that does not start falls back to the next one, and with none at all the
// game gets the null device. Waits here poll for the audio thread, with generous limits; nothing
// is timed.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SdlAudioDevice.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace {

using engine::LogCapture;
using engine::SdlAudioDevice;

// Polls every 5 ms for up to 10 s and returns as soon as the condition holds. The condition runs
// on the calling thread, so it may also do work, such as ticking the engine.
bool WaitFor(const std::function<bool()>& condition) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        // The deadline is looked at only after the condition has failed, so a condition that came
        // true during the last sleep still counts.
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Unlike AudioTest this fixture installs no device: each test opens its own, or installs one for
// the engine.
class SdlAudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be in place before a device is opened, as SDL takes its driver from this
        // variable; the 1 overwrites a value already in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::RegisterAudioSystem();
        engine::Engine::Reset();
    }
    void TearDown() override {
        // Takes out a device that a test installed for the whole engine, so it does not stay in
        // use in later tests.
        engine::Audio::SetDevice(nullptr);
        engine::Engine::Reset();
        unsetenv("SDL_AUDIODRIVER");
    }
    // The sample count assumes one channel at 44.1 kHz, and the cast cuts off any fraction: 0.05 s
    // gives 2205 samples and 0.01 s gives 441.
    static std::shared_ptr<const engine::AudioClipData> Beep(double seconds) {
        auto d = std::make_shared<engine::AudioClipData>();
        d->name = "beep";
        d->samples.assign(static_cast<size_t>(seconds * 44100), 0.25f);
        return d;
    }
};

TEST_F(SdlAudioDeviceTest, OpensWithTheDummyDriverAndMixesVoicesToTheirEnd) {
    LogCapture log;
    auto device = engine::OpenAudioDevice();
    // An ASSERT because the unchecked downcast below is valid only for an SDL device; with the
    // null device it would be undefined behaviour.
    ASSERT_EQ(device->Name(), "sdl:dummy");
    EXPECT_TRUE(log.Contains("Audio: playing through SDL's \"dummy\" driver"));
    auto* sdl = static_cast<SdlAudioDevice*>(device.get());

    const auto id = sdl->Start(engine::VoiceStart{Beep(0.05), engine::VoiceParams{0.5f, 2, false}, true});
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(sdl->IsPlaying(id)); // at once, before the audio thread has seen it
    EXPECT_TRUE(WaitFor([&] { return !sdl->IsPlaying(id); }));
    EXPECT_GT(sdl->FramesMixed(), 0u);
    sdl->Update(1.0 / 60); // drops the ended voice on this thread
    // The id of a voice that has been dropped may still be asked about, and gives position 0.
    EXPECT_EQ(sdl->Position(id), 0.0);
}

TEST_F(SdlAudioDeviceTest, PausingStopsTheMixer) {
    std::string error;
    // Opens one named driver directly, without the fallbacks of OpenAudioDevice. A null result
    // means failure, with the reason in error.
    auto sdl = SdlAudioDevice::Open("dummy", error);
    ASSERT_NE(sdl, nullptr) << error;
    // The mixer must be seen running before the pause; otherwise a frame count that stands still
    // would prove nothing.
    ASSERT_TRUE(WaitFor([&] { return sdl->FramesMixed() > 0; }));
    // The clip lasts only 10 ms, so without looping the voice could end on its own and the
    // IsPlaying check would depend on timing.
    const auto loop = sdl->Start(engine::VoiceStart{Beep(0.01), engine::VoiceParams{1, 1, true}});
    sdl->SetPaused(true);
    // Read after SetPaused has returned. The equality below holds only if no callback is still
    // mixing by then.
    const uint64_t frames = sdl->FramesMixed();
    std::this_thread::sleep_for(std::chrono::milliseconds(60)); // more than two callbacks' worth
    EXPECT_EQ(sdl->FramesMixed(), frames);
    // A paused voice still counts as playing.
    EXPECT_TRUE(sdl->IsPlaying(loop));
    sdl->SetPaused(false);
    EXPECT_TRUE(WaitFor([&] { return sdl->FramesMixed() > frames; }));
    // Checked without WaitFor: stopping has to show on this thread at once, not when the audio
    // thread gets round to it.
    sdl->StopAll();
    EXPECT_FALSE(sdl->IsPlaying(loop));
}

TEST_F(SdlAudioDeviceTest, ADriverThatDoesNotStartFallsBackToTheNext) {
    unsetenv("SDL_AUDIODRIVER");
    LogCapture log;
    // The names are tried in order, and one that fails is logged before or along with the one that
    // opens.
    auto device = engine::OpenAudioDevice({"no-such-driver", "dummy"});
    EXPECT_EQ(device->Name(), "sdl:dummy");
    EXPECT_TRUE(log.Contains("driver \"no-such-driver\" did not open"));
    EXPECT_TRUE(log.Contains("playing through SDL's \"dummy\" driver"));
}

TEST_F(SdlAudioDeviceTest, WithNoDriverTheGameGetsTheNullDevice) {
    LogCapture log;
    auto device = engine::OpenAudioDevice({"no-such-driver"});
    EXPECT_EQ(device->Name(), "null");
    EXPECT_TRUE(log.Contains("the game runs without sound"));
    // An empty list leaves nothing to try, so this is the null device too, although SetUp has
    // named the dummy driver in the environment.
    auto none = engine::OpenAudioDevice({});
    EXPECT_EQ(none->Name(), "null");
}

// No sound card is a normal place to play: the fallback is said once, at the info level.
TEST_F(SdlAudioDeviceTest, FallingBackToSilenceIsOneInfoLine) {
    unsetenv("SDL_AUDIODRIVER");
    struct Case {
        std::vector<std::string> drivers;
        std::string device, says;
    } cases[] = {
        {{"no-such-driver", "dummy"}, "sdl:dummy", "playing through SDL's \"dummy\" driver, silently"},
        {{"no-such-driver"}, "null", "the game runs without sound"},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<engine::Debug::Level, std::string>> lines;
        // The sink writes into a vector local to this pass of the loop, so it must be removed
        // before the pass ends.
        engine::Debug::SetSink(
            [&](engine::Debug::Level level, std::string_view msg) { lines.emplace_back(level, msg); });
        auto device = engine::OpenAudioDevice(c.drivers);
        // Removed before the checks, since a failed ASSERT leaves the test at once and would leave
        // the sink pointing at a dead vector.
        engine::Debug::SetSink(nullptr);
        EXPECT_EQ(device->Name(), c.device);
        // Exactly one line, so whatever is said of a driver that failed has to share it with the
        // outcome.
        ASSERT_EQ(lines.size(), 1u) << c.device;
        EXPECT_EQ(lines[0].first, engine::Debug::Level::Info) << lines[0].second;
        EXPECT_NE(lines[0].second.find(c.says), std::string::npos) << lines[0].second;
    }
}

TEST_F(SdlAudioDeviceTest, SourcesPlayThroughTheInstalledDevice) {
    engine::UseSdlAudio();
    ASSERT_EQ(engine::Audio::Device().Name(), "sdl:dummy");
    // With the SDL device installed there is no null device to ask, so the end of the sound has to
    // be seen through the source.
    EXPECT_EQ(engine::Audio::Null(), nullptr);
    engine::AudioListener::SetVolume(0.5f);
    engine::Scene* scene = engine::Engine::CreateScene("Sdl");
    auto* source = engine::GameObject::Create("Speaker", scene)->AddComponent<engine::AudioSource>();
    // 2205 mono frames at 44.1 kHz last 0.05 s. The test keeps the clip alive while the source
    // plays, as PlayOneShot gets only a raw pointer.
    auto clip = engine::AudioClip::Create("beep", std::vector<float>(2205, 0.25f), 1, 44100);
    source->PlayOneShot(clip.get());
    EXPECT_TRUE(source->isPlaying());
    // Each poll also ticks the engine by one frame, so the source is updated while the audio
    // thread mixes in real time.
    EXPECT_TRUE(WaitFor([&] {
        engine::Engine::Tick(1.0 / 60);
        return !source->isPlaying();
    }));
}

} // namespace
