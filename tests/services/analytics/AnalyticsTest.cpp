/*
 * Exercises cohort assignment, the game-analytics start, the social SDK start and the event
 * wrapper, reading back what each one stored, logged or recorded. A cohort lives both in the
 * stored AB_GA_CohortName and in the static CACHED_COHORT, and the build label is made from the
 * cached one. Because that state is static, a test that plays a relaunch has to clear the cache
 * and reopen the store itself. Calls that reach an SDK are read back as JSON lines from that SDK's
 * file, in the order they were made.
 */
#include "framework/persistence/Storage.h"
#include "services/analytics/FBMgr.h"
#include "tests/services/ServicesTestSupport.h"

namespace servicestest {
namespace {

using Orvane::OrvaneAB;
using Orvane::OrvaneAppMetrica;
using Orvane::OrvaneGA;
using Orvane::PersistenceStorage::Storage;

// ---- the cohort ----

struct Draw {
    float r;
    const char* cohort;
};
class CohortRollTest : public ::testing::TestWithParam<Draw> {};
// Two cohorts split the range at 0.5. 0.49999997f is the largest float below 0.5 and still gets
// the first, while 0.5 itself is not below the bound and gets the second. 1.0 is below no share,
// so the last cohort has to catch it.
TEST_P(CohortRollTest, TheDrawPicksTheFirstCohortWhoseShareItIsBelow) {
    EXPECT_EQ(OrvaneAB::Roll(OrvaneAB::AVAILABLE_AB_TESTS, GetParam().r), GetParam().cohort);
}
INSTANTIATE_TEST_SUITE_P(Draws, CohortRollTest,
                         ::testing::Values(Draw{0.0f, "test4_control"}, Draw{0.49999997f, "test4_control"},
                                           Draw{0.5f, "test4__banner_799"}, Draw{0.75f, "test4__banner_799"},
                                           Draw{1.0f, "test4__banner_799"}));

TEST(CohortRollTest, AnEmptyListGivesNoCohort) {
    EXPECT_FALSE(OrvaneAB::Roll({}, 0.3f));
    // With three names the bounds are about 0.33, 0.67 and 1, so 0.5 passes "a" and stops at "b".
    EXPECT_EQ(OrvaneAB::Roll({"a", "b", "c"}, 0.5f), "b");
}

class CohortTest : public ServicesTest {};

TEST_F(CohortTest, AFreshInstallRollsOnceAndARelaunchKeepsTheCohortWithoutRolling) {
    Folder prefs("prefs");
    auto& store = storage::PreferenceStore::Instance();
    // A store on disk is needed here, since the cohort has to survive Close and a second Open.
    ASSERT_TRUE(store.Open(prefs.path()));
    std::string first;
    {
        LogCapture log;
        OrvaneAB::Initialize();
        EXPECT_TRUE(log.Contains("AB Cohort not set, rolling new ab cohort for user"));
        first = Storage::AB_GA_CohortName.Value();
        EXPECT_TRUE(first == "test4_control" || first == "test4__banner_799") << first;
        EXPECT_EQ(OrvaneAB::CACHED_COHORT, first);
        EXPECT_TRUE(log.Contains("AB Cohort: " + first));
    }
    store.Close();
    // The next launch: a new process reads the store from disk.
    OrvaneAB::CACHED_COHORT.reset();
    ASSERT_TRUE(store.Open(prefs.path()));
    for (int launch = 0; launch < 3; ++launch) {
        LogCapture log;
        // The seeds are 1, 7920 and 15839. If Initialize rolled again, a different draw could
        // change the cohort and the checks below would show it.
        Random::InitState(static_cast<unsigned>(launch * 7919 + 1)); // a different draw each launch
        OrvaneAB::Initialize();
        EXPECT_FALSE(log.Contains("rolling new ab cohort"));
        EXPECT_TRUE(log.Contains("AB Cohort: " + first));
        EXPECT_EQ(Storage::AB_GA_CohortName.Value(), first);
    }
    store.Close();
    // The store is a singleton, so it goes back to memory and later tests do not keep using this
    // folder.
    store.OpenInMemory();
}

// The test for an unset cohort is case-sensitive: "default" counts as a real name, so it is cached
// unchanged and no roll happens.
TEST_F(CohortTest, AStoredNameThatDiffersFromTheDefaultOnlyInCaseIsACohort) {
    Storage::AB_GA_CohortName.SetValue("default");
    LogCapture log;
    OrvaneAB::Initialize();
    EXPECT_FALSE(log.Contains("rolling"));
    EXPECT_EQ(OrvaneAB::CACHED_COHORT, "default");
}

TEST_F(CohortTest, TheOverrideStoresAndCachesACohortOfTheList) {
    OrvaneAB::OverrideAB(1);
    EXPECT_EQ(Storage::AB_GA_CohortName.Value(), "test4__banner_799");
    EXPECT_EQ(OrvaneAB::CACHED_COHORT, "test4__banner_799");
    EXPECT_FALSE(OrvaneAB::IsControl());
    OrvaneAB::OverrideAB(0);
    EXPECT_TRUE(OrvaneAB::IsControl());
    // The cached value is still the one set by index 0 above, which shows that a bad index neither
    // clears nor replaces it.
    OrvaneAB::OverrideAB(2); // outside the list: nothing changes
    EXPECT_EQ(OrvaneAB::CACHED_COHORT, "test4_control");
}

// ---- the game-analytics start ----

struct LabelCase {
    const char* version;
    // An absent cohort appears in the label as "Default".
    std::optional<std::string> cohort;
    const char* campaign;
    const char* label;
};
class BuildLabelTest : public ::testing::TestWithParam<LabelCase> {};
// The suffix is _roas when the campaign contains "roas" in any case, as in "spring_ROAS_1", and
// _norm otherwise. The letters must be adjacent: "r o a s" gives _norm.
TEST_P(BuildLabelTest, VersionCohortAndTheCampaignsKind) {
    EXPECT_EQ(OrvaneGA::BuildLabel(GetParam().version, GetParam().cohort, GetParam().campaign),
              GetParam().label);
}
INSTANTIATE_TEST_SUITE_P(
    Labels, BuildLabelTest,
    ::testing::Values(LabelCase{"1.2.3", "test4_control", "spring_ROAS_1", "1.2.3 test4_control_roas"},
                      LabelCase{"1.2.3", std::nullopt, "", "1.2.3 Default_norm"},
                      LabelCase{"1.2.3", "test4__banner_799", "roas", "1.2.3 test4__banner_799_roas"},
                      LabelCase{"2.0", "x", "r o a s", "2.0 x_norm"}));

class GameAnalyticsStartTest : public ServicesTest {};

TEST_F(GameAnalyticsStartTest, SetsTheRunningPlatformsBuildCutTo32CharactersAndStarts) {
    Application::version = "1.2.3";
    OrvaneAB::CACHED_COHORT = "a_cohort_name_that_is_long";
    Storage::UA_Campaign.SetValue("ROAS");
    Storage::UserId.SetValue("u-9");
    auto* ga = GameObject::Create("GA")->AddComponent<OrvaneGA>();
    LogCapture log;
    ga->Initialize();
    // Restored straight after the start, because the version is static and the ASSERT below can
    // leave the test early.
    Application::version = "1.0.0";
    EXPECT_TRUE(OrvaneGA::Initialized);
    const auto& s = sdk::GameAnalytics::settings();
    const std::string full = "1.2.3 a_cohort_name_that_is_long_roas"; // 36 characters
    // Version, space and cohort take 5 + 1 + 26 = 32 characters, so the cut removes exactly the
    // _roas suffix.
    EXPECT_EQ(s.builds.at("Android"), full.substr(0, 32));
    EXPECT_EQ(s.builds.at("iPhone"), "1.2.3"); // the other platforms keep the version
    EXPECT_TRUE(s.useManualBuildNumber);
    EXPECT_TRUE(s.impressionForwarding);
    EXPECT_TRUE(log.Contains("Ustawiam build: 1.2.3 a_cohort_name_that_is_long"));
    EXPECT_TRUE(log.Contains("\"" + full.substr(0, 32) + "\""));
    auto lines = Lines(sdk::GameAnalytics::kFile);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["call"], "initialize");
    EXPECT_EQ(lines[0]["customId"], "u-9");
}

TEST_F(GameAnalyticsStartTest, OffThePhonesNoBuildIsLabelled) {
    Application::platform = "LinuxPlayer";
    GameObject::Create("GA")->AddComponent<OrvaneGA>()->Initialize();
    // The plain version in the Android entry shows that no label was written there.
    EXPECT_EQ(sdk::GameAnalytics::settings().builds.at("Android"), Application::version);
}

TEST_F(GameAnalyticsStartTest, TheSocialSdkIsActivatedWithItsThreeSwitches) {
    GameObject::Create("FB")->AddComponent<Orvane::FBMgr>()->Initialize();
    Frames(2);
    std::vector<std::string> calls;
    for (auto& l : Lines(sdk::SocialSdk::kFile))
        calls.push_back(l["call"]);
    // Comparing whole vectors fixes the order and the number of calls, so an extra or repeated
    // call fails too.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"init", "activateApp", "setAdvertiserTrackingEnabled",
                                        "setAutoLogAppEventsEnabled", "setAdvertiserIDCollectionEnabled"}));
}

// ---- the event-analytics wrapper ----

class AppMetricaTest : public ServicesTest {};

TEST_F(AppMetricaTest, TheLevelFinishReportsTheWholeSecondsTheLevelTook) {
    Storage::LevelTotal.SetValue(4);
    const float start = Time::time();
    // The start time is captured by value, so it stays put while the ticks below move the game
    // clock on.
    OrvaneAppMetrica::levelStartTime = [start] { return start; };
    // 59.9 seconds of game time (frames of 0.1 s).
    for (int i = 0; i < 599; ++i)
        Engine::Tick(0.1);
    OrvaneAppMetrica::SendLevelFinish();
    auto lines = Lines(sdk::EventAnalytics::kFile);
    ASSERT_EQ(lines.size(), 2u);
    // The 59.9 seconds are cut to 59, not rounded to 60.
    EXPECT_EQ(lines[0]["params"]["time"], 59);
    EXPECT_EQ(lines[0]["params"]["level"], 4);
}

TEST_F(AppMetricaTest, AFailingSdkIsLoggedAndNeverThrown) {
    // Makes the SDK's next call fail with this text, which must then turn up in the log line.
    sdk::EventAnalytics::failNext = "buffer full";
    LogCapture log;
    EXPECT_NO_THROW(OrvaneAppMetrica::SendLevelStart());
    EXPECT_TRUE(log.Contains("AppMetrica event level_start failed: buffer full"));
    sdk::EventAnalytics::failNext.clear();
    // The failed event leaves no record behind.
    EXPECT_TRUE(Lines(sdk::EventAnalytics::kFile).empty());
}

} // namespace
} // namespace servicestest
