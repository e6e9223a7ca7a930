/*
 * Drives install attribution and ad-revenue reports against a local HTTP server and scripted SDK
 * answers. An attempt reads the advertising id and the install referrer, sends the referrer to
 * /referrer, registers the install under /v2/install/ and stores the fields of the answer.
 * Failures end in one of two ways: giving up sets InstallAttributed with nothing stored, so no
 * retry follows, while a postponed attempt leaves it false and the timer tries again while online.
 * The attribution state is static, so SDK cases, settings and platform must be set before an
 * attempt starts, and ResetForTests plays a new launch.
 */
#include "services/attribution/OrvaneAttribution.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "framework/devtools/DeveloperTools.h"
#include "framework/persistence/Property.h"
#include "framework/persistence/Storage.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/LocalHttpServer.h"

namespace servicestest {
namespace {

using Orvane::OrvaneAttribution;
using Orvane::PersistenceStorage::Storage;
using testsupport::LocalHttpServer;

// The advertising id equals the one the SDK cases deliver, so the log test notices it whether it
// leaks from the request or from the answer.
const char* kAnswer =
    R"({"advertising_id":"ad-id-secret","status":"ok","media_source":"unity","campaign":"Spring ROAS",
 "ua_user_type":"paid","creative_pack":"pack7","user_id":"u-1","extra":"ignored"})";

class AttributionTest : public ServicesTest {
protected:
    // The base set-up runs first and the component is created last, when the server address, the
    // stored ids and the cohort are in place. These values reappear in the install query that the
    // tests expect.
    void SetUp() override {
        ServicesTest::SetUp();
        UseServer(server.base());
        Storage::UserId.SetValue("user 1");
        Storage::USInstallationDate.SetValue("2026-12-29 18:01:43");
        Orvane::OrvaneAB::CACHED_COHORT = "test4_control";
        // The referrer step succeeds by default, so a test only has to script the install answer.
        server.SetAnswer("/referrer", {200, "{}"});
        GameObject::Create("Attribution")->AddComponent<OrvaneAttribution>();
    }
    // Both texts are pasted into the JSON unescaped: base must not contain quotes, and more has to
    // begin with a comma. The 1000 ms limits keep the timeout tests short, and the "Slow" case
    // relies on them.
    void UseServer(const std::string& base, const std::string& more = "") {
        Settings(R"({"SERVER_URL": ")" + base +
                 R"(", "HTTP_TIMEOUT_MS": "1000", "ATTRIBUTION_REFERRER_WAIT_MS": "1000")" + more + "}");
    }
    // Runs an attempt to its end (the start-up's wait); whether it ended.
    bool Attempt() {
        OrvaneAttribution::Initialize();
        // Both flags are needed, since Initialized stays true after an earlier attempt and says
        // nothing about a request still running. The result is false when the wait runs out, so
        // callers wrap it in ASSERT_TRUE.
        return FramesUntil([] {
            return OrvaneAttribution::Initialized && !OrvaneAttribution::IsAttributionRequestInProgress;
        });
    }
    std::vector<nlohmann::json> Crashes() { return Lines(sdk::CrashReport::kFile); }
    // Matches only the start of the text, because rfind with position 0 can find nothing later.
    // Callers can therefore leave out a variable tail.
    bool Crashed(const std::string& textStart) {
        for (auto& c : Crashes())
            if (c["text"].get<std::string>().rfind(textStart, 0) == 0) return true;
        return false;
    }
    // As a member it is built before SetUp runs, so base() is ready there, and every test gets its
    // own server and its own list of requests.
    LocalHttpServer server;
};

TEST_F(AttributionTest, AnInstallIsReportedRegisteredAndItsAnswerKept) {
    server.SetAnswer("/v2/install/com.orvane.woodcutter", {200, kAnswer});
    ASSERT_TRUE(Attempt());
    EXPECT_TRUE(OrvaneAttribution::InstallAttributed().Value());
    EXPECT_EQ(Storage::UA_MediaSource.Value(), "unity");
    EXPECT_EQ(Storage::UA_Campaign.Value(), "Spring ROAS");
    EXPECT_EQ(Storage::UA_UserType.Value(), "paid");
    EXPECT_EQ(Storage::UA_CreativePack.Value(), "pack7");
    EXPECT_EQ(Storage::AdvertisingId.Value(), "ad-id-secret");

    auto referrer = server.seen("/referrer");
    ASSERT_EQ(referrer.size(), 1u);
    EXPECT_EQ(referrer[0].body,
              R"({"advertising_id":"ad-id-secret","referrer":"utm_source=google-play&utm_medium=organic"})");
    EXPECT_EQ(referrer[0].contentType, "application/json; charset=utf-8");

    auto install = server.seen("/v2/install/");
    ASSERT_EQ(install.size(), 1u);
    EXPECT_EQ(install[0].contentType, "text/plain; charset=utf-8");
    // The install carries its data in the query alone; the body stays empty.
    EXPECT_EQ(install[0].body, "");
    // Keys in their order, every value escaped as a URI data string.
    EXPECT_EQ(install[0].target,
              "/v2/install/com.orvane.woodcutter?advertising_id=ad-id-secret&limit_tracking=False"
              "&install_timestamp=1767000031&install_referrer=organic&user_id=user%201"
              "&app_version=1.0.0&ab_cohort_name=test4_control"
              "&us_installation_date=2026-12-29%2018%3A01%3A43&android_id_md5=device-md5");
}

TEST_F(AttributionTest, NothingIsLoggedOfTheAdvertisingIdOrTheAppKey) {
    server.SetAnswer("/v2/install/com.orvane.woodcutter", {200, kAnswer});
    LogCapture log;
    ASSERT_TRUE(Attempt());
    // The two lines that could carry the values must have been written, or the search below would
    // pass on a log that never mentioned them.
    ASSERT_TRUE(log.Contains("MAM INSTALL RESPONSE: advertising_id: <hidden>, status: ok"));
    ASSERT_TRUE(log.Contains("Install URL: "));
    for (const auto& line : log.lines) {
        EXPECT_EQ(line.find("ad-id-secret"), std::string::npos) << line;
        EXPECT_EQ(line.find("1a2b3c4d5"), std::string::npos) << line;
    }
}

TEST_F(AttributionTest, LimitedTrackingAndAUnityReferrerGoAsTheirTexts) {
    auto c = FastCases();
    c.advertising.limitTracking = true;
    c.referrer.referrer = "unityads_1b4e28ba-2fa1-11d2-883f-0016d3cca427";
    // The cases have to be in place before the attempt, which reads the advertising id and the
    // referrer from them.
    sdk::SdkCases::Use(c);
    server.SetAnswer("/v2/install/com.orvane.woodcutter", {200, kAnswer});
    ASSERT_TRUE(Attempt());
    auto install = server.seen("/v2/install/");
    ASSERT_EQ(install.size(), 1u);
    EXPECT_EQ(install[0].params.find("limit_tracking")->second, "True");
    EXPECT_EQ(install[0].params.find("install_referrer")->second, "unity");
}

TEST_F(AttributionTest, AnAnswerWithoutCampaignStoresTheEmptyText) {
    // An old value is stored first, to show that a missing field overwrites it with the empty text
    // and does not leave it standing.
    Storage::UA_Campaign.SetValue("old");
    server.SetAnswer("/v2/install/com.orvane.woodcutter", {200, R"({"media_source":"organic"})"});
    ASSERT_TRUE(Attempt());
    EXPECT_EQ(Storage::UA_Campaign.Value(), "");
    EXPECT_EQ(Storage::UA_MediaSource.Value(), "organic");
}

TEST_F(AttributionTest, AnErrorAnswerIsRetriedOnTheTimerUntilItIsAttributed) {
    server.SetAnswer("/v2/install/com.orvane.woodcutter", {500, "busy"});
    ASSERT_TRUE(Attempt());
    EXPECT_FALSE(OrvaneAttribution::InstallAttributed().Value());
    // The attempt counts as finished even though it failed, so whatever waits for Initialized is
    // not held up by a server error.
    EXPECT_TRUE(OrvaneAttribution::Initialized);
    EXPECT_TRUE(
        Crashed("onSendTrackInstallResponse error status code: InternalServerError Body:busy ReasonPhrase: "
                "Internal Server Error"));
    EXPECT_EQ(server.seen("/v2/install/").size(), 1u);

    // Nothing before the timer's 30 seconds of game time; then a whole new attempt.
    server.SetAnswer("/v2/install/com.orvane.woodcutter", {200, kAnswer});
    // 20 seconds stay below the timer's 30, and the further 11 make 31 and pass it.
    Advance(20);
    EXPECT_EQ(server.seen("/v2/install/").size(), 1u);
    Advance(11);
    // Advancing game time only triggers the retry; the request itself still needs frames until its
    // answer has been handled.
    ASSERT_TRUE(FramesUntil([] { return OrvaneAttribution::InstallAttributed().Value(); }));
    // A second referrer request shows that the retry repeats the whole sequence and not just the
    // failed registration.
    EXPECT_EQ(server.seen("/referrer").size(), 2u);
    EXPECT_EQ(server.seen("/v2/install/").size(), 2u);
    EXPECT_EQ(Storage::UA_Campaign.Value(), "Spring ROAS");

    // Attributed: the timer sends nothing more, nor does a later launch.
    Advance(61);
    // A condition that is never true simply runs frames for a while, giving an unwanted request
    // the chance to reach the server before the count is checked.
    FramesUntil([] { return false; }, 0.2);
    EXPECT_EQ(server.seen("/v2/install/").size(), 2u);
    // Resets the run's state but not the stored InstallAttributed, so the next attempt ends
    // without sending anything.
    OrvaneAttribution::ResetForTests();
    ASSERT_TRUE(Attempt());
    EXPECT_EQ(server.seen("/v2/install/").size(), 2u);
}

struct FailedAnswer {
    const char* name;
    LocalHttpServer::Answer answer;
    bool givesUp; // an answer that cannot be read gives up; one that never came is retried
    // Only the beginning of the expected crash text, compared through Crashed.
    const char* crash;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one the fixture already has.
class AttributionFailureTest : public AttributionTest, public ::testing::WithParamInterface<FailedAnswer> {};

TEST_P(AttributionFailureTest, EndsTheAttemptAsTheFailureSaysAndStoresNothing) {
    server.SetAnswer("/v2/install/com.orvane.woodcutter", GetParam().answer);
    LogCapture log;
    ASSERT_TRUE(Attempt());
    // Giving up is stored as "attributed" although no data arrived, and that is what stops the
    // timer from trying again.
    EXPECT_EQ(OrvaneAttribution::InstallAttributed().Value(), GetParam().givesUp);
    EXPECT_EQ(Storage::UA_MediaSource.Value(), "");
    EXPECT_EQ(Storage::UA_Campaign.Value(), "");
    EXPECT_TRUE(Crashed(GetParam().crash)) << Crashes().size();
    size_t errors = 0;
    // Each line adds 0 or 1, so a line containing both wordings still counts once.
    for (const auto& l : log.lines)
        errors += l.find("failed") != std::string::npos || l.find("not attributing") != std::string::npos;
    EXPECT_EQ(errors, 1u); // one line says what went wrong
}

// The first three arrive with status 200 but are no JSON object: plain text, a cut-off object and
// an array. "Slow" answers after 1500 ms, past the 1000 ms timeout, so it is reported with code 0
// like a connection that failed. The names become part of the test names, so they may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Answers, AttributionFailureTest,
    ::testing::Values(
        FailedAnswer{"Garbage", {200, "<html>oops</html>"}, true, "the install answer is not a JSON record"},
        FailedAnswer{
            "Truncated", {200, R"({"media_source":"uni)"}, true, "the install answer is not a JSON record"},
        FailedAnswer{
            "NotARecord", {200, R"(["media_source"])"}, true, "the install answer is not a JSON record"},
        FailedAnswer{
            "NotFound", {404, "no"}, false, "onSendTrackInstallResponse error status code: NotFound"},
        FailedAnswer{"Slow", {200, "{}", 1500}, false, "onSendTrackInstallResponse error status code: 0"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(AttributionTest, ARefusedConnectionIsNotAttributedAndRetried) {
    // The address is read once per run, so it has to be replaced before the attempt first asks for
    // it.
    UseServer("http://127.0.0.1:" + std::to_string(testsupport::ClosedPort()));
    LogCapture log;
    ASSERT_TRUE(Attempt());
    EXPECT_FALSE(OrvaneAttribution::InstallAttributed().Value());
    EXPECT_EQ(Storage::UA_MediaSource.Value(), "");
    size_t errors = 0;
    for (const auto& l : log.lines)
        errors += l.find("failed") != std::string::npos || l.find("not attributing") != std::string::npos;
    EXPECT_EQ(errors, 1u) << ::testing::PrintToString(log.lines);
    // Without any HTTP answer the code is 0, and both the body and the reason are empty.
    EXPECT_TRUE(Crashed("onSendTrackInstallResponse error status code: 0 Body: ReasonPhrase: "));
}

TEST_F(AttributionTest, AReferrerThatNeverAnswersEndsTheAttemptAfterItsBound) {
    auto c = FastCases();
    c.referrer.never = true;
    sdk::SdkCases::Use(c);
    LogCapture log;
    OrvaneAttribution::Initialize();
    EXPECT_FALSE(OrvaneAttribution::Initialized);
    // The limit of 5 leaves room beyond the 1000 ms that the settings allow for the referrer.
    ASSERT_TRUE(FramesUntil([] { return OrvaneAttribution::Initialized; }, 5));
    EXPECT_FALSE(OrvaneAttribution::IsAttributionRequestInProgress);
    EXPECT_FALSE(OrvaneAttribution::InstallAttributed().Value());
    EXPECT_TRUE(log.Contains("Install referrer did not answer, attribution postponed"));
    // Not even /referrer was called, so the wait ends the attempt before its first request.
    EXPECT_TRUE(server.seen().empty());
}

// An error code, unlike silence, does not stop the registration. Two reports result, one for the
// lookup and one for the referrer that cannot be classed, and the install goes out as organic. The
// timestamp key stays in the query with an empty value.
TEST_F(AttributionTest, AFailedReferrerLookupRegistersAnOrganicInstallAndReportsTheError) {
    auto c = FastCases();
    c.referrer.errorCode = 2;
    c.referrer.errorException = "SERVICE_UNAVAILABLE";
    sdk::SdkCases::Use(c);
    server.SetAnswer("/v2/install/com.orvane.woodcutter", {200, kAnswer});
    ASSERT_TRUE(Attempt());
    EXPECT_TRUE(Crashed("Error while retrieving install referrer: 2"));
    EXPECT_TRUE(Crashed("Unknown install referrer format"));
    auto install = server.seen("/v2/install/");
    ASSERT_EQ(install.size(), 1u);
    EXPECT_EQ(install[0].params.find("install_referrer")->second, "organic");
    EXPECT_EQ(install[0].params.find("install_timestamp")->second, "");
}

struct GiveUpCase {
    const char* name;
    // Changes a copy of the fast cases, so each case states only what differs from a working
    // device.
    std::function<void(sdk::SdkCases&)> make;
};
class AttributionGiveUpTest : public AttributionTest, public ::testing::WithParamInterface<GiveUpCase> {};
TEST_P(AttributionGiveUpTest, GivesUpForGoodAndSendsNothing) {
    auto c = FastCases();
    GetParam().make(c);
    sdk::SdkCases::Use(c);
    ASSERT_TRUE(Attempt());
    // Marked as attributed although the server saw nothing: these failures are final, unlike a
    // silent referrer, which is only postponed.
    EXPECT_TRUE(OrvaneAttribution::InstallAttributed().Value());
    EXPECT_TRUE(server.seen().empty());
    EXPECT_FALSE(Crashes().empty());
}
INSTANTIATE_TEST_SUITE_P(Cases, AttributionGiveUpTest,
                         ::testing::Values(GiveUpCase{"NoAdvertisingService",
                                                      [](sdk::SdkCases& c) { c.advertising.fails = true; }},
                                           GiveUpCase{
                                               "UnreadableDetails",
                                               [](sdk::SdkCases& c) { c.referrer.detailsThrow = true; }}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(AttributionTest, OfflineTheRegistrationIsPostponedWithoutAttributing) {
    // 0 means no connection. The attempt must still end, or a start without a network would wait
    // on it.
    Application::SetReachabilityOverride(0);
    ASSERT_TRUE(Attempt());
    EXPECT_FALSE(OrvaneAttribution::InstallAttributed().Value());
    EXPECT_TRUE(server.seen().empty());
    // The timer does not try while offline.
    Advance(31);
    FramesUntil([] { return false; }, 0.2);
    EXPECT_TRUE(server.seen().empty());
}

TEST_F(AttributionTest, OffAndroidTheAttemptFinishesAtOnceAndIsNeverRetried) {
    Application::platform = "LinuxPlayer";
    OrvaneAttribution::Initialize();
    // Checked without running a frame, because off Android Initialize finishes within the call
    // itself.
    EXPECT_TRUE(OrvaneAttribution::Initialized);
    // The flag stays false, so it is not what keeps the timer quiet below.
    EXPECT_FALSE(OrvaneAttribution::InstallAttributed().Value());
    Advance(31);
    FramesUntil([] { return false; }, 0.2);
    EXPECT_TRUE(server.seen().empty());
}

TEST_F(AttributionTest, ASecondAttemptWhileOneRunsOnlySaysSo) {
    auto c = FastCases();
    // A referrer that never answers keeps the first attempt in progress while the second one is
    // made.
    c.referrer.never = true;
    sdk::SdkCases::Use(c);
    OrvaneAttribution::Initialize();
    // Capturing starts after the first call, so the message can only come from the second.
    LogCapture log;
    OrvaneAttribution::Initialize();
    EXPECT_TRUE(log.Contains("Trying to attribute twice, Attribution in progress, skipping"));
    EXPECT_TRUE(Crashed("Trying to attribute install twice"));
}

TEST_F(AttributionTest, TheEnvironmentOverridesTheServerSetting) {
    UseServer("https://attribution.example/");
    // Checks that the trailing slash is removed and also fixes the address for this run, which is
    // why the reset below is needed before the environment can take effect.
    EXPECT_EQ(OrvaneAttribution::SERVER_URL(), "https://attribution.example");
    ::setenv("WC_ATTRIBUTION_SERVER_URL", server.base().c_str(), 1);
    OrvaneAttribution::ResetForTests(); // the address is read once per run: a new run
    EXPECT_EQ(OrvaneAttribution::SERVER_URL(), server.base());
    ::unsetenv("WC_ATTRIBUTION_SERVER_URL");
}

struct ReferrerClass {
    const char* referrer;
    const char* cls;
    // Whether classing this referrer must also file a crash report. The check works both ways, so
    // a known referrer that is reported fails as well.
    bool unknown;
};
class ReferrerClassTest : public ServicesTest, public ::testing::WithParamInterface<ReferrerClass> {};
TEST_P(ReferrerClassTest, ClassesTheReferrer) {
    EXPECT_EQ(OrvaneAttribution::ClassifyReferrer(GetParam().referrer), GetParam().cls);
    bool reported = false;
    for (auto& c : Lines(sdk::CrashReport::kFile))
        reported |= c["text"] == "Unknown install referrer format";
    EXPECT_EQ(reported, GetParam().unknown);
}
// Matching ignores case, and organic wins over unity: "unity_and_organic" is organic. A text with
// neither word falls back to organic but is reported, as "utm_source=google" shows.
INSTANTIATE_TEST_SUITE_P(Cases, ReferrerClassTest,
                         ::testing::Values(ReferrerClass{"utm_medium=ORGANIC", "organic", false},
                                           ReferrerClass{"UnityAds_x", "unity", false},
                                           // the developer menu's test registration
                                           ReferrerClass{Orvane::DeveloperTools::kTestReferrer, "unity",
                                                         false},
                                           ReferrerClass{"unity_and_organic", "organic", false},
                                           ReferrerClass{"", "organic", true},
                                           ReferrerClass{"utm_source=google", "organic", true}));

// ---- ad revenue ----

sdk::ImpressionData Impression(std::optional<double> revenue, std::optional<double> lifetime,
                               std::optional<int> cv) {
    sdk::ImpressionData i;
    i.adUnit = "Rewarded_Video";
    i.placement = "Default Placement";
    // The ampersand is deliberate: unescaped it would end the ad_network value, so the report must
    // send unity%26co.
    i.adNetwork = "unity&co";
    i.precision = "BID";
    i.instanceId = "7";
    i.revenue = revenue;
    i.lifetimeRevenue = lifetime;
    i.conversionValue = cv;
    return i;
}

struct RevenueCase {
    const char* name;
    sdk::ImpressionData impression;
    // The expected query texts, compared as strings because the number format is part of what is
    // checked.
    const char *revenue, *lifetime, *conversion;
};
class AdRevenueTest : public AttributionTest, public ::testing::WithParamInterface<RevenueCase> {};
TEST_P(AdRevenueTest, ReportsTheImpressionInItsNumberFormats) {
    Storage::AdvertisingId.SetValue("ad-id-secret");
    OrvaneAttribution::SendAdRevenue(GetParam().impression);
    // The report is sent in the background, so frames have to run until the server has seen it.
    ASSERT_TRUE(FramesUntil([&] { return server.seen("/v2/adrevenue/").size() == 1; }));
    auto r = server.seen("/v2/adrevenue/")[0];
    EXPECT_EQ(r.path, "/v2/adrevenue/com.orvane.woodcutter");
    std::string expected =
        std::string("/v2/adrevenue/com.orvane.woodcutter?advertising_id=ad-id-secret&revenue=") +
        GetParam().revenue + "&lifetime_revenue=" + GetParam().lifetime +
        "&ad_network=unity%26co&ad_unit=Rewarded_Video&placement=Default%20Placement&precision=BID"
        "&instance_id=7&conversion_value=" +
        GetParam().conversion + "&android_id_md5=device-md5";
    EXPECT_EQ(r.target, expected);
}
// A missing revenue is written as a bare "0", while a revenue that is present and zero gets nine
// decimals. A missing conversion value is empty, and the integer 3 becomes "3.000000000". In
// "Tiny", 0.0000123456789 rounds up to 0.000012346.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdRevenueTest,
    ::testing::Values(
        RevenueCase{"Full", Impression(0.5, 1.25, 3), "0.500000000", "1.250000000", "3.000000000"},
        RevenueCase{"Nothing", Impression(std::nullopt, std::nullopt, std::nullopt), "0", "0", ""},
        RevenueCase{"Tiny", Impression(0.0000123456789, 0, 0), "0.000012346", "0.000000000", "0.000000000"}),
    [](const auto& param) { return std::string(param.param.name); });

// The revenue report's numbers are printf's "%.9f" of the value, cut to 63 characters.
class NineDecimalsTest : public ::testing::TestWithParam<double> {};
TEST_P(NineDecimalsTest, IsPrintfsFixedPointWithNineDecimals) {
    // 64 bytes leave 63 characters and the terminator, so snprintf itself makes the expected cut.
    // 1e53 prints 54 digits, a point and nine decimals, 64 characters in all, and loses its last
    // one.
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.9f", GetParam());
    EXPECT_EQ(OrvaneAttribution::NineDecimals(GetParam()), expected);
}
// Values such as 0.0000000005 look like ties at the ninth decimal, but their rounding depends on
// the exact binary value. Negative zero must keep its sign, 1e60 and beyond are cut inside the
// number, and infinity and NaN have no decimals at all.
INSTANTIATE_TEST_SUITE_P(Values, NineDecimalsTest,
                         ::testing::Values(0.0, -0.0, 0.0125, 0.5, 1.25, 0.0000123456789, 0.0000000005,
                                           0.0000000015, 0.0000000025, 1.0000000005, 2.675, -3.14159265358979,
                                           123456789.123456789, 1e20, 1e53, 1e60, 1e300, -1e300,
                                           std::numeric_limits<double>::denorm_min(),
                                           std::numeric_limits<double>::infinity(),
                                           std::numeric_limits<double>::quiet_NaN()));

TEST_F(AttributionTest, AnAdRevenueReportWhileOfflineIsNeverSent) {
    Application::SetReachabilityOverride(0);
    OrvaneAttribution::SendAdRevenue(Impression(0.5, 0.5, 1));
    // Going back online before the wait shows that the report was dropped and not queued for
    // later.
    Application::SetReachabilityOverride(1);
    FramesUntil([] { return false; }, 0.3);
    EXPECT_TRUE(server.seen().empty());
}

TEST_F(AttributionTest, AnAdRevenueErrorAnswerIsReportedAndNotRetried) {
    server.SetAnswer("*", {503, "later"});
    OrvaneAttribution::SendAdRevenue(Impression(0.5, 0.5, 1));
    ASSERT_TRUE(FramesUntil([&] { return Crashed("Ad Revenue response error message:ServiceUnavailable"); }));
    // Keeps frames running after the error, so a retry would show up as a second request in the
    // count below.
    FramesUntil([] { return false; }, 0.3);
    EXPECT_EQ(server.seen("/v2/adrevenue/").size(), 1u);
    for (auto& c : Crashes())
        if (c["text"] == "Ad Revenue response error message:ServiceUnavailable") {
            // The answer's body travels in the extras, while the crash text names only the status.
            EXPECT_EQ(c["extras"]["message"], "later");
        }
}

} // namespace
} // namespace servicestest
