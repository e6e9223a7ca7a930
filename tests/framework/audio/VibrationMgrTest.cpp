// The haptics wrapper: the mapping onto the haptics layer's kinds, the vibration setting as its
// only gate, and the step sequence of repeated haptics.
#include "framework/audio/VibrationMgr.h"

#include "platform/engine/Types.h"
#include "tests/framework/audio/AudioTestSupport.h"

namespace audiotest {
namespace {

using engine::HapticType;
using Orvane::VibrationMgr;
using Orvane::VibrationType;

// The integers are cast to the enum so that values outside it can be tried too. 0 to 7 have kinds
// of their own, while 8, -1 and 1000 have none and come out as Failure, the same kind that 3 maps
// to.
TEST_F(SoundTest, EachVibrationTypeReachesItsKindAndAnyOtherValueAFailure) {
    Settings();
    const std::pair<int, HapticType> cases[] = {
        {0, HapticType::Selection},   {1, HapticType::Success},     {2, HapticType::Warning},
        {3, HapticType::Failure},     {4, HapticType::LightImpact}, {5, HapticType::MediumImpact},
        {6, HapticType::HeavyImpact}, {7, HapticType::None},        {8, HapticType::Failure},
        {-1, HapticType::Failure},    {1000, HapticType::Failure},
    };
    for (const auto& [value, kind] : cases) {
        EXPECT_EQ(VibrationMgr::ToType(static_cast<VibrationType>(value)), kind) << value;
        VibrationMgr::Vibrate(static_cast<VibrationType>(value));
    }
    const auto& events = Haptics();
    // Value 7, which maps to None, is counted here as well: Vibrate hands it on to the haptics
    // layer like the others, so eleven calls give eleven events.
    ASSERT_EQ(events.size(), std::size(cases));
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_FALSE(events[i].transient);
        EXPECT_EQ(events[i].type, cases[i].second) << cases[i].first;
    }
}

TEST_F(SoundTest, ATransientHapticKeepsItsIntensityAndSharpness) {
    Settings();
    VibrationMgr::VibrateTransient(0.45f, 0.35f);
    VibrationMgr::VibrateTransient(0.3f, 0.3f);
    ASSERT_EQ(Haptics().size(), 2u);
    EXPECT_TRUE(Haptics()[0].transient);
    EXPECT_FLOAT_EQ(Haptics()[0].intensity, 0.45f);
    EXPECT_FLOAT_EQ(Haptics()[0].sharpness, 0.35f);
    EXPECT_FLOAT_EQ(Haptics()[1].intensity, 0.3f);
}

// No Settings() call here, so the value is read from the preference store. Both entry points have
// to obey it: stored 0 records nothing, stored 1 records one event from Vibrate and one from
// VibrateTransient.
TEST_F(SoundTest, WithoutASettingsObjectTheStoredVibrationSettingDecides) {
    for (int stored : {0, 1}) {
        storage::PreferenceStore::Instance().SetInt("vibration_enabled", stored);
        VibrationMgr::Vibrate(VibrationType::LightImpact);
        VibrationMgr::VibrateTransient(0.45f, 0.35f);
        EXPECT_EQ(Haptics().size(), stored ? 2u : 0u) << stored;
        engine::Haptics::Recorder()->Clear();
    }
}

// The object the step sequence runs on.
class Vibrator : public engine::Behaviour {};

// Runs the step sequence on an object of its own and returns the times of its haptics.
class RepeatedHapticsTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        engine::RegisterType<Vibrator, engine::Behaviour>("Vibrator");
    }
    struct Run {
        std::vector<double> haptics; // game times
        double endedAt = -1;
    };
    // Steps game time frame by frame for the given seconds, so that window has to cover the whole
    // sequence. Three haptics 0.25 s apart after a wait of 0.5 s need 0.5 + 3 x 0.25 = 1.25 s,
    // well inside the default of 3. If the sequence does not end in the window, endedAt stays -1.
    Run Repeat(VibrationType type, int count, float delay, float initialDelay, double seconds = 3) {
        Run run;
        engine::GameObject* g = engine::GameObject::Create("Vibrator");
        auto* host = g->AddComponent<Vibrator>();
        const double start = engine::Time::timeAsDouble();
        bool ended = false;
        host->StartRoutine(Wrap(VibrationMgr::VibrateContinously(type, count, delay, initialDelay), ended));
        // A sequence that ends without waiting has set the flag before StartRoutine returns.
        // Recording exactly 0 here tells it apart from one that ends in the first frame, which the
        // loop below would time at about 1/60 s.
        if (ended) run.endedAt = 0;
        while (engine::Time::timeAsDouble() - start < seconds) {
            Frames(1);
            if (ended && run.endedAt < 0) run.endedAt = engine::Time::timeAsDouble() - start;
        }
        for (const auto& e : Haptics()) {
            EXPECT_EQ(e.type, VibrationMgr::ToType(type));
            run.haptics.push_back(e.time - start);
        }
        return run;
    }
    // Awaits the sequence and then raises the flag, which is how Repeat learns of the end. The
    // flag is a local of Repeat held by reference, so the sequence has to finish before Repeat
    // returns.
    static engine::Routine Wrap(engine::Routine inner, bool& ended) {
        co_await inner;
        ended = true;
    }
};

TEST_F(RepeatedHapticsTest, PlaysCountHapticsAfterTheFirstWaitEachFollowedByTheDelay) {
    Settings();
    Frames(1);
    const Run run = Repeat(VibrationType::MediumImpact, 3, 0.25f, 0.5f);
    ASSERT_EQ(run.haptics.size(), 3u);
    const double step = 1.0 / 60.0;
    // Waits end on frame boundaries, so the times are compared with a tolerance of one and a half
    // frames, 0.025 s.
    EXPECT_NEAR(run.haptics[0], 0.5, 1.5 * step);
    EXPECT_NEAR(run.haptics[1] - run.haptics[0], 0.25, 1.5 * step);
    EXPECT_NEAR(run.haptics[2] - run.haptics[1], 0.25, 1.5 * step);
    EXPECT_NEAR(run.endedAt - run.haptics[2], 0.25, 1.5 * step) << "a wait follows the last haptic";
}

TEST_F(RepeatedHapticsTest, EndsAtOnceWithVibrationOffAndPlaysNothingForACountOfZeroOrLess) {
    Settings(true, false);
    Frames(1);
    const Run off = Repeat(VibrationType::HeavyImpact, 3, 0.1f, 0.5f, 1);
    EXPECT_TRUE(off.haptics.empty());
    EXPECT_EQ(off.endedAt, 0) << "ends before its first wait";
    // Starts the fixture afresh, so that the settings object built next, with vibration on, does
    // not stand beside the one with vibration off.
    TearDown();
    SetUp();

    Settings();
    Frames(1);
    for (int count : {0, -2}) {
        const Run none = Repeat(VibrationType::HeavyImpact, count, 0.1f, 0.2f, 0.5);
        EXPECT_TRUE(none.haptics.empty()) << count;
        // A count of zero or less skips the haptics but not the first wait: the end comes at 0.2
        // s, not at 0.
        EXPECT_NEAR(none.endedAt, 0.2, 1.5 / 60.0) << count;
    }
}

} // namespace
} // namespace audiotest
