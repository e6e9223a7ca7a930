/*
 * Drives the ad mediation singleton, the install referrer and the advertising id with scripted
 * SdkCases and checks what they report. The ad fixture turns each listener callback into a short
 * text in `events`, so tests check order, presence and absence by comparing strings. Cases go in
 * before Init, and the ad tests then wait by pumping the main thread dispatcher until an event or
 * a state shows up. The mediation instance, the cases and the dispatcher are shared by the whole
 * process, so they are put back after use.
 */
#include "platform/sdk/AdMediation.h"

#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/sdk/Device.h"
#include "tests/platform/sdk/SdkTestSupport.h"

namespace {

using sdk::AdMediation;
using sdk::SdkCases;

// A fast network: ready at once, a 50 ms video.
SdkCases Fast() {
    // Whatever is not set here keeps its default, so a test can compare an impression's revenue
    // with that of a fresh Fast().
    SdkCases c;
    c.ads.initSeconds = 0;
    c.ads.loadSeconds = 0;
    c.ads.videoSeconds = 0.05;
    return c;
}

// Every test runs against the one shared instance. The listener's lambdas write into this fixture
// object, so they must not outlive it.
class AdMediationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the dispatcher first, so callbacks an earlier test left queued do not end up in
        // this test's `events`.
        engine::MainThreadDispatcher::Clear();
        auto& n = AdMediation::Instance();
        // The instance lives on between tests; shutting it down before the listener is replaced
        // makes each test begin with an SDK that is not started.
        n.Shutdown();
        n.listener = {};
        n.listener.initialized = [this] { events.push_back("initialized"); };
        n.listener.availabilityChanged = [this](bool a) {
            events.push_back(a ? "available" : "unavailable");
        };
        n.listener.opened = [this] { events.push_back("opened"); };
        n.listener.started = [this] { events.push_back("started"); };
        n.listener.ended = [this] { events.push_back("ended"); };
        n.listener.rewarded = [this](const sdk::AdPlacement&) { events.push_back("rewarded"); };
        n.listener.closed = [this] { events.push_back("closed"); };
        // The code becomes part of the text: code 509 is recorded as "failed 509", the very form
        // NoVideoCase::failure is compared with.
        n.listener.showFailed = [this](const sdk::AdError& e) {
            events.push_back("failed " + std::to_string(e.code));
        };
        // Keeps the shared pointer next to the event, so a test can still read the impression
        // after the callback has returned.
        n.listener.impressionSuccess = [this](const std::shared_ptr<sdk::ImpressionData>& i) {
            events.push_back("impression");
            impression = i;
        };
    }
    // The lambdas hold `this`, so the listener is emptied here, before the fixture is destroyed.
    // Default cases are put back for whichever test runs next.
    void TearDown() override {
        AdMediation::Instance().Shutdown();
        AdMediation::Instance().listener = {};
        SdkCases::Use({});
        engine::MainThreadDispatcher::Clear();
    }
    // Compares whole texts: "failed" alone does not find "failed 509".
    bool Saw(const std::string& e) const {
        return std::find(events.begin(), events.end(), e) != events.end();
    }
    // The cases are in place before Init, so the start itself already runs under them; then it
    // pumps until the listener has heard "initialized".
    void StartWith(const SdkCases& c) {
        SdkCases::Use(c);
        // The log test searches its captured lines for this same key text, so the two must be
        // changed together.
        AdMediation::Instance().Init("0123abcde");
        ASSERT_TRUE(sdktest::PumpUntil([&] { return Saw("initialized"); }));
    }
    std::vector<std::string> events;
    std::shared_ptr<sdk::ImpressionData> impression;
};

TEST_F(AdMediationTest, AFullVideoReportsItsEventsInOrderOnTheMainThreadWithItsImpression) {
    StartWith(Fast());
    ASSERT_TRUE(sdktest::PumpUntil([&] { return AdMediation::Instance().IsRewardedVideoAvailable(); }));
    AdMediation::Instance().ShowRewardedVideo();
    ASSERT_TRUE(sdktest::PumpUntil([&] { return Saw("impression"); }));
    // Cuts off the events of the start, such as "initialized", and compares from the first
    // "unavailable" on. The + 1 takes in "impression" itself, because a range's end is exclusive.
    auto from = std::find(events.begin(), events.end(), "unavailable");
    std::vector<std::string> video(from, std::find(from, events.end(), "impression") + 1);
    EXPECT_EQ(video, (std::vector<std::string>{"unavailable", "opened", "started", "ended", "rewarded",
                                               "closed", "impression"}));
    ASSERT_TRUE(impression);
    EXPECT_EQ(impression->adUnit, "rewarded_video");
    EXPECT_EQ(impression->revenue, Fast().ads.revenue);
    // The network loads the next video after the close.
    EXPECT_TRUE(sdktest::PumpUntil([&] { return AdMediation::Instance().IsRewardedVideoAvailable(); }));
}

TEST_F(AdMediationTest, ClosingBeforeTheEndClosesWithoutReward) {
    SdkCases c = Fast();
    // 30 s is longer than the 10 s a pump waits by default, so the video is still running when
    // CloseVideo is called and cannot end by itself first.
    c.ads.videoSeconds = 30;
    StartWith(c);
    ASSERT_TRUE(sdktest::PumpUntil([&] { return AdMediation::Instance().IsRewardedVideoAvailable(); }));
    AdMediation::Instance().ShowRewardedVideo();
    ASSERT_TRUE(sdktest::PumpUntil([&] { return Saw("opened"); }));
    EXPECT_TRUE(AdMediation::Instance().VideoShowing());
    EXPECT_GT(AdMediation::Instance().VideoSecondsLeft(), 1.0);
    AdMediation::Instance().CloseVideo();
    // Absent events prove something only after the last one has come: in a full video "ended" and
    // "rewarded" are reported before "closed", so they would be in the list by now.
    ASSERT_TRUE(sdktest::PumpUntil([&] { return Saw("closed"); }));
    EXPECT_FALSE(Saw("rewarded"));
    EXPECT_FALSE(Saw("ended"));
    EXPECT_FALSE(AdMediation::Instance().VideoShowing());
}

// `name` becomes the last part of the test's name, and `failure` is the exact text expected in
// `events`.
struct NoVideoCase {
    const char* name;
    SdkCases cases;
    std::string failure;
};

class AdMediationNoVideoTest : public AdMediationTest, public ::testing::WithParamInterface<NoVideoCase> {};

TEST_P(AdMediationNoVideoTest, AShowThatCannotPlayFailsWithoutOpening) {
    StartWith(GetParam().cases);
    // Only ShowFails has fill and is online, so it must first offer a video and then fail at the
    // show. The other two must offer none even after the start.
    if (GetParam().cases.ads.fill && !GetParam().cases.offline)
        ASSERT_TRUE(sdktest::PumpUntil([&] { return AdMediation::Instance().IsRewardedVideoAvailable(); }));
    else
        EXPECT_FALSE(AdMediation::Instance().IsRewardedVideoAvailable());
    // Called even when no video is available: the caller must then hear showFailed, not silence.
    AdMediation::Instance().ShowRewardedVideo();
    ASSERT_TRUE(sdktest::PumpUntil([&] { return Saw(GetParam().failure); }));
    EXPECT_FALSE(Saw("opened"));
    EXPECT_FALSE(Saw("rewarded"));
}

SdkCases NoFill() {
    SdkCases c = Fast();
    c.ads.fill = false;
    return c;
}
SdkCases Offline() {
    SdkCases c = Fast();
    c.offline = true;
    return c;
}
SdkCases ShowFails() {
    SdkCases c = Fast();
    c.ads.showFails = true;
    // Differs from the 509 of the other cases, so the test can tell that the configured code is
    // passed on.
    c.ads.showErrorCode = 1023;
    return c;
}
// NoFill and Offline share 509 because neither has a video to show; ShowFails brings its own code.
// The lambda supplies the readable name, which GoogleTest requires to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AdMediationNoVideoTest,
                         ::testing::Values(NoVideoCase{"NoFill", NoFill(), "failed 509"},
                                           NoVideoCase{"Offline", Offline(), "failed 509"},
                                           NoVideoCase{"ShowFails", ShowFails(), "failed 1023"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(InstallReferrerTest, CallsBackOnItsOwnThreadAfterTheDelayOrNever) {
    SdkCases c;
    c.referrer.delaySeconds = 0.01;
    c.referrer.referrer = "utm_source=unity";
    SdkCases::Use(c);
    std::thread::id calledOn;
    std::optional<std::string> referrer;
    // The callback writes to these locals by reference from another thread, so they may be read,
    // or go out of scope, only after WaitIdle.
    sdk::InstallReferrer::GetInstallReferrerInfo([&](const sdk::InstallReferrerDetails& d) {
        calledOn = std::this_thread::get_id();
        referrer = d.installReferrer;
    });
    sdk::InstallReferrer::WaitIdle();
    // A default id stands for no thread, so this proves the callback ran at all; the next line
    // proves it ran off the test's thread.
    EXPECT_NE(calledOn, std::thread::id());
    EXPECT_NE(calledOn, std::this_thread::get_id());
    EXPECT_EQ(referrer, "utm_source=unity");

    // WaitIdle has to return here too, although no callback will ever come.
    c.referrer.never = true;
    SdkCases::Use(c);
    bool called = false;
    sdk::InstallReferrer::GetInstallReferrerInfo([&](const sdk::InstallReferrerDetails&) { called = true; });
    sdk::InstallReferrer::WaitIdle();
    EXPECT_FALSE(called);
    // No fixture cleans up for this test, so the default cases are restored by hand.
    SdkCases::Use({});
}

TEST(AdvertisingIdTest, AnswersFromTheCasesOrThrowsWhenTheServiceIsMissing) {
    SdkCases c;
    c.advertising.id = "ad-1";
    c.advertising.limitTracking = true;
    SdkCases::Use(c);
    auto info = sdk::AdvertisingId::GetAdvertisingIdInfo();
    EXPECT_EQ(info.id, "ad-1");
    EXPECT_TRUE(info.limitAdTracking);
    // The id stays set, so the throw shows that a missing service wins over a configured id.
    c.advertising.fails = true;
    SdkCases::Use(c);
    EXPECT_THROW(sdk::AdvertisingId::GetAdvertisingIdInfo(), std::runtime_error);
    SdkCases::Use({});
}

} // namespace

namespace {

// The integration check says what stands without the key; adapter debugging logs every event.
TEST_F(AdMediationTest, TheIntegrationCheckAndTheAdapterLogNeverShowTheKey) {
    // The capture begins before the first call, so the key is searched for in the lines of the
    // whole start.
    engine::LogCapture log;
    AdMediation::Instance().ValidateIntegration();
    EXPECT_TRUE(log.Contains("SDK started: no, app key set: no"));
    // Consent and adapter debugging are set before the start; otherwise the adapter's
    // "initialized" line would not be logged.
    AdMediation::Instance().SetConsent(true);
    AdMediation::Instance().SetAdaptersDebug(true);
    StartWith(Fast());
    AdMediation::Instance().ValidateIntegration();
    EXPECT_TRUE(log.Contains("SDK started: yes, app key set: yes, consent given: yes"));
    EXPECT_TRUE(log.Contains("adapter LocalNetwork (rewarded video): VERIFIED"));
    EXPECT_TRUE(log.Contains("AdMediation adapter LocalNetwork: initialized"));
    for (const auto& line : log.lines)
        EXPECT_EQ(line.find("0123abcde"), std::string::npos) << line;
    // Off again, the events go unlogged.
    AdMediation::Instance().SetAdaptersDebug(false);
    // Counted after switching off. A whole video then plays, and the count must not have moved.
    const size_t adapterLines = log.Count("AdMediation adapter LocalNetwork:");
    ASSERT_TRUE(sdktest::PumpUntil([&] { return AdMediation::Instance().IsRewardedVideoAvailable(); }));
    AdMediation::Instance().ShowRewardedVideo();
    ASSERT_TRUE(sdktest::PumpUntil([&] { return Saw("impression"); }));
    EXPECT_EQ(log.Count("AdMediation adapter LocalNetwork:"), adapterLines);
}

} // namespace
