/*
 * Runs AdManager's rewarded videos and impression reports against simulated SDKs and a local HTTP
 * server. A typical test picks the SDK cases, initializes the manager, ticks frames until a video
 * has loaded and asks for it with ShowRV. The outcome is read from the hooks' counters, the
 * toasts, the time scale and volume, and the JSON lines that the SDKs wrote. Other tests skip the
 * network and call the listener's handlers or the impression handler directly. Tests that need
 * different SDK cases install them before initializing.
 */
#include "services/ads/AdManager.h"

#include <cstdio>
#include <limits>

#include "framework/persistence/Storage.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/LocalHttpServer.h"

namespace servicestest {
namespace {

using Orvane::AdManager;
using Orvane::RewardedAdType;
using Orvane::PersistenceStorage::Storage;

class AdManagerTest : public ServicesTest {
protected:
    // The base set-up has to run first: it sets AdManager's static hooks to null and resets the
    // engine, so hooks or objects made earlier would be lost. The manager is only created here,
    // and tests that need it initialized do that themselves.
    void SetUp() override {
        ServicesTest::SetUp();
        // The raw strings wrap the server's base address in quotes, giving {"SERVER_URL":
        // "<base>"}.
        Settings(R"({"SERVER_URL": ")" + server.base() + R"("})");
        // The hooks capture this fixture, and the base TearDown clears them before the fixture
        // goes away. std::to_string writes six decimals, so a toast at the centre ends in
        // "0.500000 0.500000".
        AdManager::showToast = [this](const std::string& text, float x, float y) {
            toasts.push_back(text + " " + std::to_string(x) + " " + std::to_string(y));
        };
        AdManager::onFullScreenAdShown = [this] { ++shown; };
        AdManager::onFullScreenAdHidden = [this] { ++hidden; };
        ads = GameObject::Create("Ads")->AddComponent<AdManager>();
    }
    // Loading depends on the SDK's own threads, so the wait polls over frames. It needs cases that
    // fill, otherwise it fails after the ten-second limit. The ASSERT leaves only this helper, not
    // the test that called it.
    void StartAndWaitForFill() {
        ads->Initialize();
        ASSERT_TRUE(FramesUntil([this] { return ads->IsRewardedVideoLoaded(); }));
    }
    std::vector<nlohmann::json> AdEvents() {
        std::vector<nlohmann::json> out;
        for (auto& l : Lines(sdk::GameAnalytics::kFile))
            if (l["call"] == "ad") out.push_back(l);
        return out;
    }
    // Lines without an event name, such as the flush record, are skipped. Tests that care about
    // the flush read the lines themselves.
    std::vector<std::string> Events() {
        std::vector<std::string> out;
        for (auto& l : Lines(sdk::EventAnalytics::kFile))
            if (l.contains("event")) out.push_back(l["event"]);
        return out;
    }
    testsupport::LocalHttpServer server;
    AdManager* ads = nullptr;
    std::vector<std::string> toasts;
    int shown = 0, hidden = 0;
};

// Initialize is not called here: on this platform ShowRV pays inside the call, accepts an empty
// callback, and neither the shown hook nor the ad analytics hear of it. The extra frames would
// reveal a second, delayed payment.
TEST_F(AdManagerTest, OnADesktopBuildTheRewardIsPaidBeforeShowReturns) {
    Application::platform = "LinuxPlayer";
    int paid = 0;
    EXPECT_TRUE(AdManager::ShowRV(RewardedAdType::GOLDEN_AXE, [&] { ++paid; }));
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(AdManager::ShowRV(RewardedAdType::GOLDEN_AXE, nullptr));
    Frames(3);
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(AdEvents().empty());
    EXPECT_EQ(shown, 0);
}

// ShowRV is static, so game code can call it when no manager exists. It must then return false and
// log the reason.
TEST_F(AdManagerTest, WithoutALiveAdManagerNothingIsShownAndNoToast) {
    Destroy(ads->gameObject());
    Frames(1);
    LogCapture log;
    EXPECT_FALSE(AdManager::ShowRV(RewardedAdType::EXTRA_TREE, [] {}));
    EXPECT_TRUE(log.Contains("AdManager instance is null. The game wasn't launched from first scene"));
    EXPECT_TRUE(toasts.empty());
}

TEST_F(AdManagerTest, AVideoStopsTimeAndSoundAndPaysOnceOnTheNextFrameOnTheMainThread) {
    sdk::SdkCases c = FastCases();
    // The video lasts longer than the usual 50 ms, which leaves room for frames that see it open.
    c.ads.videoSeconds = 0.3;
    sdk::SdkCases::Use(c);
    StartAndWaitForFill();
    int paid = 0;
    std::thread::id paidOn;
    ASSERT_TRUE(AdManager::ShowRV(RewardedAdType::EXTRA_LUMBERMAN, [&] {
        ++paid;
        paidOn = std::this_thread::get_id();
    }));
    EXPECT_EQ(shown, 1); // the game manager records the start at once
    // The pause comes with the video's opening, which may be frames after ShowRV has returned, so
    // it is waited for. The shown hook, by contrast, has already run by then.
    ASSERT_TRUE(FramesUntil([] { return Time::timeScale() == 0; }));
    EXPECT_EQ(AudioListener::volume(), 0);
    const float gameTimeAtOpen = Time::time();
    // The flag can be raised and consumed within a single tick, so waiting for it alone could miss
    // it; the payment counts as well.
    ASSERT_TRUE(FramesUntil([&] { return ads->RV_RewardReady || paid > 0; }));
    EXPECT_EQ(Time::time(), gameTimeAtOpen); // game time stood still while the video ran
    // The reward and the close are separate callbacks, so the test waits for both without fixing
    // their order.
    ASSERT_TRUE(FramesUntil([&] { return paid > 0 && hidden > 0; }));
    // More frames give a second payment or a second hide the chance to show up.
    Frames(5);
    EXPECT_EQ(paid, 1);
    // The test's own thread ticks the engine, so it is the main thread here.
    EXPECT_EQ(paidOn, std::this_thread::get_id());
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(AudioListener::volume(), 1);
    Frames(2);
    auto ga = AdEvents();
    std::vector<std::string> actions;
    for (auto& e : ga) {
        actions.push_back(e["action"].get<std::string>() + " " + e["placement"].get<std::string>());
        EXPECT_EQ(e["adType"], "RewardedVideo");
        EXPECT_EQ(e["adSdkName"], "ironsource");
    }
    // The network loads its next video after the close: a second "loaded" may follow.
    ASSERT_GE(actions.size(), 3u);
    // Only the first three reports have a fixed order. "Loaded " ends in a space because its
    // placement is empty.
    actions.resize(3);
    EXPECT_EQ(actions, (std::vector<std::string>{"Loaded ", "Show EXTRA_LUMBERMAN",
                                                 "RewardReceived EXTRA_LUMBERMAN"}));
    // The impression is reported in its own handler; the reward's report waits for the next tick.
    EXPECT_EQ(Events(), (std::vector<std::string>{"ad_impression", "rewarded_ad_watched"}));
}

TEST_F(AdManagerTest, AVideoClosedEarlyPaysNothingAndRestoresTime) {
    sdk::SdkCases c = FastCases();
    // Thirty seconds is beyond the ten-second limit of the waits, so the video cannot finish and
    // pay by itself during the test.
    c.ads.videoSeconds = 30;
    sdk::SdkCases::Use(c);
    StartAndWaitForFill();
    int paid = 0;
    ASSERT_TRUE(AdManager::ShowRV(RewardedAdType::TREASURE_CHEST, [&] { ++paid; }));
    // Both are required: the network has the video up, and the engine has already stopped time.
    // The close then has something to restore.
    ASSERT_TRUE(
        FramesUntil([] { return sdk::AdMediation::Instance().VideoShowing() && Time::timeScale() == 0; }));
    sdk::AdMediation::Instance().CloseVideo();
    ASSERT_TRUE(FramesUntil([&] { return hidden == 1; }));
    Frames(3);
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(AdManagerTest, AFailedShowPaysNothingShowsNoToastAndLeavesTimeAlone) {
    sdk::SdkCases c = FastCases();
    c.ads.showFails = true;
    sdk::SdkCases::Use(c);
    StartAndWaitForFill();
    int paid = 0;
    LogCapture log;
    // ShowRV returns true even though the show fails, because the failure is only reported later
    // through the listener. A true result means that the request was passed on, not that a video
    // ran.
    EXPECT_TRUE(AdManager::ShowRV(RewardedAdType::EXTRA_FILL_BOAT, [&] { ++paid; }));
    ASSERT_TRUE(FramesUntil([&] {
        return log.Contains("[AdManager] RV AdShowFailed: Show Fail - simulated network error Code: 520");
    }));
    Frames(3);
    EXPECT_EQ(paid, 0);
    EXPECT_TRUE(toasts.empty());
    EXPECT_EQ(Time::timeScale(), 1);
    auto ga = AdEvents();
    ASSERT_FALSE(ga.empty());
    // The last report is the one checked, since loading the video is reported before it.
    EXPECT_EQ(ga.back()["action"], "FailedShow");
    EXPECT_EQ(ga.back()["placement"], "EXTRA_FILL_BOAT");
}

struct NoFill {
    const char* name;
    bool online;
    const char* toast;
};
class AdManagerNoFillTest : public AdManagerTest, public ::testing::WithParamInterface<NoFill> {};
// Both cases have a network that never fills and differ only in reachability, which selects the
// toast. ShowRV returns false, and the callback must not be kept for a later video.
TEST_P(AdManagerNoFillTest, WithoutAVideoTheToastSaysWhyAndTheCallbackIsDropped) {
    sdk::SdkCases c = FastCases();
    c.ads.fill = false;
    sdk::SdkCases::Use(c);
    ads->Initialize();
    // Reachability is set after Initialize, so the manager starts up online in both cases.
    Application::SetReachabilityOverride(GetParam().online ? 1 : 0);
    int paid = 0;
    LogCapture log;
    EXPECT_FALSE(AdManager::ShowRV(RewardedAdType::EXTRA_TREE, [&] { ++paid; }));
    EXPECT_TRUE(log.Contains("RV is not loaded."));
    EXPECT_EQ(toasts, (std::vector<std::string>{std::string(GetParam().toast) + " 0.500000 0.500000"}));
    // The condition never holds, so this simply runs frames for a tenth of a second, in which a
    // late payment would appear.
    FramesUntil([] { return false; }, 0.1);
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(shown, 0);
}
// The last argument names each instance. gtest passes it an info object whose `param` member is
// the case, hence the double `param`.
INSTANTIATE_TEST_SUITE_P(Cases, AdManagerNoFillTest,
                         ::testing::Values(NoFill{"Online", true, "Ad is loading. Please try again"},
                                           NoFill{"Offline", false, "There is no internet connection!"}),
                         [](const auto& param) { return std::string(param.param.name); });

// The fields are written directly, as two requests in a row would leave them, and then a single
// reward arrives. Only the newer callback may run.
TEST_F(AdManagerTest, ALaterRequestReplacesTypeAndCallbackAndTheRewardPaysTheNewerOnce) {
    ads->Initialize();
    int first = 0, second = 0;
    ads->rewardedAdType = RewardedAdType::GOLDEN_AXE;
    ads->onRVComplete = [&] { ++first; };
    ads->rewardedAdType = RewardedAdType::EXTRA_TREE;
    ads->onRVComplete = [&] { ++second; };
    AdManager::RewardedVideoListener::OnAdRewarded({});
    Frames(3);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    std::vector<std::string> rewards;
    for (auto& e : AdEvents())
        if (e["action"] == "RewardReceived") rewards.push_back(e["placement"]);
    // The handler was given an empty placement, so the reported name comes from the manager's
    // current reward type.
    EXPECT_EQ(rewards, (std::vector<std::string>{"EXTRA_TREE"}));
}

// Nothing sets a reward type here, so TREASURE_CHEST is the value the manager starts with. An
// empty callback must not stop the report.
TEST_F(AdManagerTest, ARewardWithoutARequestRunsNothingAndReportsTheTreasureChest) {
    ads->Initialize();
    Storage::UserId.SetValue("u-7");
    AdManager::RewardedVideoListener::OnAdRewarded({});
    // The handler only raises the flag; a later tick consumes it and does the work.
    EXPECT_TRUE(ads->RV_RewardReady);
    Frames(2);
    EXPECT_FALSE(ads->RV_RewardReady);
    auto lines = Lines(sdk::EventAnalytics::kFile);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0]["event"], "rewarded_ad_watched");
    EXPECT_EQ(lines[0]["params"]["rewarded_ad_type"], "TREASURE_CHEST");
    EXPECT_EQ(lines[0]["params"]["user_id"], "u-7");
}

// The speed from before the video is not remembered: 5 goes to 0 on opening and to 1 on closing.
// Both handlers act at once, without a frame in between.
TEST_F(AdManagerTest, ACloseUnderTheFastTimeSwitchLeavesTimeAtOne) {
    ads->Initialize();
    Time::SetTimeScale(5);
    AdManager::RewardedVideoListener::OnAdOpened();
    EXPECT_EQ(Time::timeScale(), 0);
    AdManager::RewardedVideoListener::OnAdClosed();
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(AdManagerTest, AnUnavailableVideoSendsNoGameAnalytics) {
    // A network that never fills: no video of its own can load during the frames and report.
    sdk::SdkCases c = FastCases();
    c.ads.fill = false;
    sdk::SdkCases::Use(c);
    ads->Initialize();
    AdManager::RewardedVideoListener::OnAdAvailabilityChanged(false);
    Frames(2);
    EXPECT_TRUE(AdEvents().empty());
}

// The second call must return before any set-up work, which the missing "Initializing AdManager"
// message shows.
TEST_F(AdManagerTest, ASecondInitializeOnlyLogs) {
    ads->Initialize();
    LogCapture log;
    ads->Initialize();
    EXPECT_TRUE(log.Contains("AdManager already initialized [Skipping] (This is a normal behavior)"));
    EXPECT_FALSE(log.Contains("Initializing AdManager"));
}

// ---- the impression fan-out ----

struct ImpressionCase {
    const char* name;
    std::string adUnit;
    // These are optional because a network may not supply them. An empty one is expected as JSON
    // null in the analytics event, and empty revenue as an empty text for the attribution SDK.
    std::optional<double> revenue, lifetime;
    std::optional<int> conversion;
    // The attribution SDK gets a class instead of the unit's name: REWARDED for "rewarded_video"
    // in any of the tested letter cases, OTHER for "interstitial".
    const char* unitClass;
    const char* eventRevenue;
};

class ImpressionTest : public AdManagerTest, public ::testing::WithParamInterface<ImpressionCase> {};

// Initialize is not needed for this path. The two SDK files are checked right after the call
// without a frame, so those reports must be written before the handler returns.
TEST_P(ImpressionTest, FansOutToTheAnalyticsTheAttributionSdkAndTheServer) {
    Storage::UserId.SetValue("u-1");
    Storage::AB_GA_CohortName.SetValue("test4_control");
    Storage::UA_Campaign.SetValue("spring");
    auto i = std::make_shared<sdk::ImpressionData>();
    i->adUnit = GetParam().adUnit;
    i->country = "PL";
    i->placement = "DefaultRewardedVideo";
    i->adNetwork = "unityads";
    i->instanceName = "Bidding";
    i->instanceId = "0";
    i->precision = "BID";
    i->revenue = GetParam().revenue;
    i->lifetimeRevenue = GetParam().lifetime;
    i->conversionValue = GetParam().conversion;
    ads->ImpressionSuccessEvent(i);

    auto events = Lines(sdk::EventAnalytics::kFile);
    ASSERT_EQ(events.size(), 2u); // the event and the flush
    EXPECT_EQ(events[0]["event"], "ad_impression");
    EXPECT_EQ(events[1]["flush"], true);
    const auto& p = events[0]["params"];
    std::vector<std::string> keys;
    for (auto it = p.begin(); it != p.end(); ++it)
        keys.push_back(it.key());
    // nlohmann::json reads keys back sorted; the order is checked on the line's own text below.
    EXPECT_EQ(p["backend_user_id"], "u-1");
    EXPECT_EQ(p["abtest_cohort_name"], "test4_control");
    EXPECT_EQ(p["ua_campaign"], "spring");
    EXPECT_EQ(p["ad_unit"], GetParam().adUnit);
    // The key stays in the event even without a value. That matters here too, since reading a
    // missing key from a const nlohmann::json is undefined.
    EXPECT_EQ(p["revenue"],
              GetParam().revenue ? nlohmann::json(*GetParam().revenue) : nlohmann::json(nullptr));
    EXPECT_EQ(p["lifetime_revenue"],
              GetParam().lifetime ? nlohmann::json(*GetParam().lifetime) : nlohmann::json(nullptr));
    EXPECT_EQ(p["conversion_value"],
              GetParam().conversion ? nlohmann::json(*GetParam().conversion) : nlohmann::json(nullptr));

    auto af = Lines(sdk::AttributionSdk::kFile);
    ASSERT_EQ(af.size(), 1u);
    EXPECT_EQ(af[0]["event"], "af_ad_revenue");
    EXPECT_EQ(af[0]["values"]["ad_unit"], GetParam().unitClass);
    // The revenue is sent as text with up to 15 significant digits, so a third becomes
    // "0.333333333333333".
    EXPECT_EQ(af[0]["values"]["event_revenue"], GetParam().eventRevenue);
    EXPECT_EQ(af[0]["values"]["event_revenue_currency"], "USD");
    EXPECT_EQ(af[0]["values"]["mediation_network"], "ironsource");
    // The segment field carries the impression's placement.
    EXPECT_EQ(af[0]["values"]["segment"], "DefaultRewardedVideo");

    // The server's copy travels over HTTP, so unlike the SDK lines it has to be waited for.
    ASSERT_TRUE(FramesUntil([&] { return server.seen("/v2/adrevenue/").size() == 1; }));
}

INSTANTIATE_TEST_SUITE_P(Cases, ImpressionTest,
                         ::testing::Values(ImpressionCase{"Rewarded", "rewarded_video", 0.0125, 0.5, 3,
                                                          "REWARDED", "0.0125"},
                                           ImpressionCase{"LetterCase", "Rewarded_Video", 1.0 / 3.0, 2, 1,
                                                          "REWARDED", "0.333333333333333"},
                                           ImpressionCase{"Other", "interstitial", 2, 2, 1, "OTHER", "2"},
                                           ImpressionCase{"NoRevenue", "rewarded_video", std::nullopt,
                                                          std::nullopt, std::nullopt, "REWARDED", ""}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(AdManagerTest, TheImpressionEventsKeysComeInTheirOrder) {
    auto i = std::make_shared<sdk::ImpressionData>();
    i->adUnit = "rewarded_video";
    ads->ImpressionSuccessEvent(i);
    // The file is opened directly here instead of through Lines, so what is still buffered has to
    // be written out first.
    sdk::JsonLines::Flush();
    std::ifstream in(data_.path() / "sdk" / sdk::EventAnalytics::kFile);
    std::string line;
    std::getline(in, line);
    // ordered_json keeps the keys as they stand in the text, where the plain json type would sort
    // them and hide a change of order.
    auto j = nlohmann::ordered_json::parse(line);
    std::vector<std::string> keys;
    for (auto it = j["params"].begin(); it != j["params"].end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"backend_user_id", "app_version", "abtest_cohort_name", "ua_usertype",
                                        "ua_media_source", "ua_campaign", "us_installation_date", "revenue",
                                        "lifetime_revenue", "ad_network", "ad_unit", "placement", "precision",
                                        "instance_id", "instance_name", "conversion_value", "country"}));
    sdk::JsonLines::Flush();
    std::ifstream af(data_.path() / "sdk" / sdk::AttributionSdk::kFile);
    std::getline(af, line);
    auto a = nlohmann::ordered_json::parse(line);
    keys.clear();
    for (auto it = a["values"].begin(); it != a["values"].end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"country", "event_revenue_currency", "ad_unit", "segment",
                                              "monetization_network", "event_revenue", "mediation_network"}));
}

// A null impression has to be caught before its fields are read. It leaves one log message and no
// line in either SDK's file.
TEST_F(AdManagerTest, AMissingImpressionIsLoggedAndNothingSent) {
    LogCapture log;
    ads->ImpressionSuccessEvent(nullptr);
    EXPECT_TRUE(log.Contains("Missing impression data"));
    EXPECT_TRUE(Lines(sdk::EventAnalytics::kFile).empty());
    EXPECT_TRUE(Lines(sdk::AttributionSdk::kFile).empty());
}

TEST_F(AdManagerTest, AnImpressionWhileOfflineIsNotSentToTheServer) {
    Application::SetReachabilityOverride(0);
    auto i = std::make_shared<sdk::ImpressionData>();
    ads->ImpressionSuccessEvent(i);
    // The connection returns before the wait, so the empty server log also shows that the report
    // was not queued for a later retry.
    Application::SetReachabilityOverride(1);
    FramesUntil([] { return false; }, 0.3);
    EXPECT_TRUE(server.seen().empty());
    EXPECT_EQ(Lines(sdk::AttributionSdk::kFile).size(), 1u); // the SDKs still hear of it
}

// The attribution SDK's revenue text is printf's "%.15G" of the value.
class GeneralNumberTest : public ::testing::TestWithParam<double> {};
TEST_P(GeneralNumberTest, IsPrintfsGeneralFormWithFifteenDigitsInCapitals) {
    // The longest result, with sign, point, 15 digits and a three-digit exponent, takes 22
    // characters, so the buffer has ample room.
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.15G", GetParam());
    EXPECT_EQ(AdManager::GeneralNumber(GetParam()), expected);
}
// The values sit on both sides of the points where %G changes form. 0.0001 stays plain while
// 0.00001 becomes "1E-05", and 123456789012345 stays plain while 1e15 becomes "1E+15".
// 1234567890123456 has one digit too many and rounds to "1.23456789012346E+15". Negative zero, the
// infinities and NaN must match printf's spelling as well.
INSTANTIATE_TEST_SUITE_P(Values, GeneralNumberTest,
                         ::testing::Values(0.0, -0.0, 0.0125, 0.1, 1.0 / 3.0, 0.0000123456789, 0.00001,
                                           0.0001, 123456789012345.0, 1234567890123456.0, 1e15, 1e16,
                                           -2.5e-300, 1e300, std::numeric_limits<double>::denorm_min(),
                                           std::numeric_limits<double>::max(),
                                           std::numeric_limits<double>::infinity(),
                                           -std::numeric_limits<double>::infinity(),
                                           std::numeric_limits<double>::quiet_NaN()));

} // namespace
} // namespace servicestest
