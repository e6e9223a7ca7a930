// Haptics: every kind and transient the game asks for reaches the current device, the recording
// device keeps them with the frame and game time they came in, and the logging device of the
// desktop window writes them as debug lines.
#include "platform/audio/Haptics.h"
#include "platform/engine/Log.h"
#include "tests/platform/audio/AudioTestSupport.h"

namespace {

using audiotest::AudioTest;
using engine::Haptics;
using engine::HapticType;
using engine::RecordingHaptics;

// AudioTest::SetUp resets the engine, which empties the record and starts the frame count again,
// so the tests can compare whole records and absolute frame numbers.
class HapticsTest : public AudioTest {
protected:
    // Null brings the recording device back, so a device that one test installs does not receive
    // the haptics of the next.
    void TearDown() override {
        Haptics::SetDevice(nullptr);
        AudioTest::TearDown();
    }
    // Valid only while the recording device is the current one: Haptics::Recorder() is null once
    // another device is installed, and this dereferences it unchecked.
    static RecordingHaptics& Recorder() { return *Haptics::Recorder(); }
};

TEST_F(HapticsTest, RecordsEveryKindAndTransientWithItsFrameAndTime) {
    // With three ticks of 1/60 s done, the next two haptics carry frame 3 and time 0.05; the one
    // after a further tick carries frame 4.
    Frames(3);
    Haptics::Play(HapticType::LightImpact);
    Haptics::PlayTransient(0.45f, 0.35f);
    Frame();
    Haptics::Play(HapticType::None);
    const auto& e = Recorder().Events();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_FALSE(e[0].transient);
    EXPECT_EQ(e[0].type, HapticType::LightImpact);
    EXPECT_EQ(e[0].frame, 3);
    EXPECT_NEAR(e[0].time, 3.0 / 60, 1e-6);
    EXPECT_TRUE(e[1].transient);
    EXPECT_FLOAT_EQ(e[1].intensity, 0.45f);
    EXPECT_FLOAT_EQ(e[1].sharpness, 0.35f);
    EXPECT_EQ(e[2].type, HapticType::None); // the kind for no haptic still reaches the device
    EXPECT_EQ(e[2].frame, 4);
    EXPECT_EQ(engine::EnumToString(e[2].type), "None");
    EXPECT_EQ(engine::EnumToString(HapticType::MediumImpact), "MediumImpact");
}

TEST_F(HapticsTest, KeepsTheMostRecentEventsAndCountsThemAll) {
    // The intensity doubles as the event's place in the run. With three events over the limit, 0,
    // 1 and 2 drop out and 3 becomes the oldest, while Total still counts the dropped ones.
    for (size_t i = 0; i < RecordingHaptics::kLimit + 3; ++i)
        Haptics::PlayTransient(static_cast<float>(i), 0);
    EXPECT_EQ(Recorder().Events().size(), RecordingHaptics::kLimit);
    EXPECT_FLOAT_EQ(Recorder().Events().front().intensity, 3.0f);
    EXPECT_EQ(Recorder().Total(), RecordingHaptics::kLimit + 3);
}

TEST_F(HapticsTest, ALimitKeepsThatManyOfTheMostRecentAndNoLimitKeepsThemAll) {
    struct Case {
        size_t limit;
        size_t events;
        size_t kept;
        float oldest; // the intensity of the oldest event kept: its place in the run
    } cases[] = {
        {3, 10, 3, 7},
        {0, 4, 1, 3}, // at least the latest one is kept
        {RecordingHaptics::kNoLimit, RecordingHaptics::kLimit + 5, RecordingHaptics::kLimit + 5, 0},
    };
    for (const Case& c : cases) {
        // Gives the case a recorder that counts from zero; otherwise Total would also hold the
        // events of the cases before it.
        Haptics::SetDevice(nullptr);
        Recorder().SetLimit(c.limit);
        // For limit 3 and ten events the intensities run from 0 to 9, so 7, 8 and 9 stay and the
        // oldest is 7.
        for (size_t i = 0; i < c.events; ++i)
            Haptics::PlayTransient(static_cast<float>(i), 0);
        EXPECT_EQ(Recorder().Events().size(), c.kept) << c.limit;
        EXPECT_FLOAT_EQ(Recorder().Events().front().intensity, c.oldest) << c.limit;
        EXPECT_EQ(Recorder().Total(), c.events) << c.limit;
    }
    // Relies on the unlimited case having run last: its events run up to intensity kLimit + 4, so
    // cutting to two leaves kLimit + 3 and kLimit + 4.
    Recorder().SetLimit(2);
    ASSERT_EQ(Recorder().Events().size(), 2u);
    EXPECT_FLOAT_EQ(Recorder().Events().front().intensity, static_cast<float>(RecordingHaptics::kLimit + 3));
}

TEST_F(HapticsTest, ResetClearsTheRecord) {
    Haptics::Play(HapticType::Success);
    engine::Engine::Reset();
    EXPECT_TRUE(Recorder().Events().empty());
    EXPECT_EQ(Recorder().Total(), 0u);
}

TEST_F(HapticsTest, AnInstalledDeviceReceivesTheCalls) {
    // The device is handed over by unique_ptr, so it counts through pointers into the test's own
    // variables, which stay readable whoever owns the device.
    struct Counting : engine::HapticsDevice {
        int* plays;
        int* transients;
        Counting(int* p, int* t) : plays(p), transients(t) {}
        void Play(HapticType) override { ++*plays; }
        void PlayTransient(float, float) override { ++*transients; }
    };
    int plays = 0, transients = 0;
    Haptics::SetDevice(std::make_unique<Counting>(&plays, &transients));
    EXPECT_EQ(Haptics::Recorder(), nullptr);
    Haptics::Play(HapticType::Warning);
    Haptics::PlayTransient(0.3f, 0.3f);
    Haptics::PlayTransient(0.3f, 0.3f);
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(transients, 2);
    Haptics::SetDevice(nullptr);
    ASSERT_NE(Haptics::Recorder(), nullptr);
    EXPECT_TRUE(Haptics::Recorder()->Events().empty());
}

TEST_F(HapticsTest, TheLoggingDeviceWritesEachHapticAsADebugLine) {
    Haptics::SetDevice(std::make_unique<engine::LoggingHaptics>());
    engine::LogCapture log;
    Haptics::Play(HapticType::LightImpact); // debug lines are off
    // A static flag that would outlast the test, so it is cleared again below. Only the haptics
    // between the two assignments may show up in the captured lines.
    engine::Debug::debugEnabled = true;
    Haptics::Play(HapticType::MediumImpact);
    Haptics::Play(HapticType::None);
    Haptics::PlayTransient(0.45f, 0.35f);
    engine::Debug::debugEnabled = false;
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Haptic: MediumImpact", "Haptic: None",
                                                   "Haptic: transient 0.45 0.35"}));
    EXPECT_EQ(Haptics::Recorder(), nullptr) << "the logging device keeps no record";
}

} // namespace
