// The services in the whole game: every analytics event of the catalogue lands in its SDK's file
// with its exact name and keys, the level's own reports reach them, and on a phone an offer's
// rewarded video stops game time and sound, pays on the main thread and extends the playtime.
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "framework/devtools/DeveloperTools.h"
#include "framework/dialogs/DialogCalls.h"
#include "framework/persistence/Storage.h"
#include "gameplay/core/Requests.h"
#include "gameplay/game/GMgr.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Dispatcher.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/sdk/AdMediation.h"
#include "platform/sdk/JsonLines.h"
#include "platform/sdk/SdkCases.h"
#include "platform/sdk/Telemetry.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "services/ServicesTypes.h"
#include "services/ads/AdManager.h"
#include "services/analytics/FBMgr.h"
#include "services/analytics/OrvaneAB.h"
#include "services/analytics/OrvaneAppMetrica.h"
#include "services/attribution/OrvaneAttribution.h"
#include "tests/e2e/support/GameSession.h"
#include "tests/e2e/support/ScratchDir.h"

namespace {

using Orvane::AdManager;
using Orvane::GMgr;
using Orvane::RewardedAdType;
using Orvane::PersistenceStorage::Storage;
namespace Requests = Orvane::Requests;

// Every record of one SDK file, keys in the order they were written.
std::vector<nlohmann::ordered_json> Records(const std::filesystem::path& folder, const char* file) {
    // Flushing first puts pending records on disk before the stream opens the file. A missing file
    // gives an empty result rather than an error, so callers see "no records"; a line that is not
    // valid JSON throws out of parse.
    sdk::JsonLines::Flush();
    std::vector<nlohmann::ordered_json> out;
    std::ifstream in(folder / file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(nlohmann::ordered_json::parse(line));
    return out;
}

// The ordered JSON type keeps insertion order, so comparing this list with an expected one checks
// the order of the keys as well as their names.
std::vector<std::string> Keys(const nlohmann::ordered_json& o) {
    std::vector<std::string> keys;
    for (auto it = o.begin(); it != o.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// Prepares scripted SDKs that write into a scratch folder. The game itself is not started here:
// each test calls StartGame, which leaves room to change the SDK cases first, as the test without
// fill does.
class ServicesInGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        sdk::JsonLines::SetFolder(dir.path() / "sdk");
        sdk::SdkCases c;
        // Initialising and loading take no simulated time, but the video keeps 0.4 s: long enough
        // for a test to catch the stopped clock between frames and to measure what is added to the
        // playtime.
        c.ads.initSeconds = 0;
        c.ads.loadSeconds = 0;
        c.ads.videoSeconds = 0.4;
        c.deviceId = "device";
        sdk::SdkCases::Use(c);
        engine::Application::SetReachabilityOverride(0); // nothing goes to a server from here
    }
    void TearDown() override {
        // The session goes before the SDKs it talks to are shut down and reset. Everything below
        // is process-wide state that would otherwise leak into the next test.
        session.reset();
        sdk::AdMediation::Instance().Shutdown();
        sdk::AdMediation::Instance().listener = {};
        Orvane::OrvaneAttribution::ResetForTests();
        AdManager::RewardedVideoListener::adManager = {};
        sdk::GameAnalytics::ResetForTests();
        sdk::SocialSdk::ResetForTests();
        sdk::JsonLines::SetFolder({});
        sdk::SdkCases::Use({});
        engine::Application::SetReachabilityOverride(-1);
        engine::Application::platform = "LinuxPlayer";
        // A test's observer captures locals of its body by reference, so it must not stay
        // installed for the next test.
        Requests::observer = nullptr;
    }
    // The SDK cases must be set before this call. Tests that play a phone switch the platform only
    // after it returns, then call EnsureServiceObjects and run a frame before they use the ad
    // manager.
    void StartGame() {
        session = std::make_unique<e2e::GameSession>(dir.path());
        session->Run(2); // the level has loaded
    }
    // Frames with a short sleep, while the ad network's thread works.
    bool FramesUntil(const std::function<bool()>& done, double seconds = 10) {
        // The deadline runs on the wall clock because a playing video sets the time scale to 0,
        // and a limit in game time might then never arrive.
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < until) {
            session->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The condition is asked once more after the loop, so success in the very last frame still
        // counts and a timeout returns false. A predicate therefore runs again after it has first
        // returned true and must tolerate that.
        return done();
    }
    std::filesystem::path Sdk() const { return dir.path() / "sdk"; }

    // Declared before the session, so it is destroyed after it: the folder outlasts the game that
    // writes into it.
    e2e::ScratchDir dir{"services"};
    std::unique_ptr<e2e::GameSession> session;
};

// One row sends one event and describes the record it must leave: in `file`, a record whose
// `nameKey` member equals `eventName`, with exactly `keys` in that order.
struct CatalogueRow {
    const char* name;
    std::function<void()> send;
    const char* file;
    const char* nameKey;   // the record's member that names the event
    const char* eventName; // its value
    // Empty when the record has no nested parameters; the keys of the record itself are then
    // compared.
    const char* paramsKey; // the member that holds the parameters
    std::vector<std::string> keys;
};

TEST_F(ServicesInGameTest, EveryEventOfTheCatalogueLandsInItsSinkWithItsNameAndKeys) {
    StartGame();
    engine::Application::platform = "Android";
    Orvane::EnsureServiceObjects();
    session->Frame();
    auto* ads = AdManager::Instance().Get();
    ASSERT_TRUE(ads);
    ads->Initialize();
    // Shared by two rows, because one impression is reported to both the event analytics and the
    // attribution SDK, under different names and with different keys.
    auto impression = std::make_shared<sdk::ImpressionData>();
    impression->adUnit = "rewarded_video";
    impression->revenue = 0.01;
    using L = AdManager::RewardedVideoListener;
    // The five ad rows of the game analytics file differ only in their action, so they share one
    // key list.
    const std::vector<std::string> adKeys = {"call", "action", "adType", "adSdkName", "placement"};
    // A trigger that reports to two sinks has a row for each: OnAdRewarded must leave
    // rewarded_ad_watched in the event file and RewardReceived in the game analytics file.
    const std::vector<CatalogueRow> rows = {
        {"level_start",
         [] { Requests::SendLevelStart(); },
         sdk::EventAnalytics::kFile,
         "event",
         "level_start",
         "params",
         {"level"}},
        {"level_finish",
         [] { Requests::SendLevelFinish(); },
         sdk::EventAnalytics::kFile,
         "event",
         "level_finish",
         "params",
         {"level", "time"}},
        {"tutorial",
         [] { Requests::SendTutorialStep("cut_trees_1"); },
         sdk::EventAnalytics::kFile,
         "event",
         "tutorial",
         "params",
         {"step_name", "level"}},
        {"rate_us",
         [] {
             Orvane::OrvaneAppMetrica::SendEvent("rate_us",
                                                 {{"show_reason", "after_tutorial"}, {"rate_result", 5}});
         },
         sdk::EventAnalytics::kFile,
         "event",
         "rate_us",
         "params",
         {"show_reason", "rate_result"}},
        {"rate_us from the rating dialog",
         [] {
             // The same event as the row above by the dialogs' route; both must arrive with the
             // same name and key order.
             Orvane::DialogCalls::SendEvent(
                 "rate_us", {{"show_reason", std::string("after_tutorial")}, {"rate_result", 4}});
         },
         sdk::EventAnalytics::kFile,
         "event",
         "rate_us",
         "params",
         {"show_reason", "rate_result"}},
        {"rewarded_ad_watched",
         [] { L::OnAdRewarded({}); },
         sdk::EventAnalytics::kFile,
         "event",
         "rewarded_ad_watched",
         "params",
         {"user_id", "rewarded_ad_type"}},
        {"ad_impression",
         [&] { ads->ImpressionSuccessEvent(impression); },
         sdk::EventAnalytics::kFile,
         "event",
         "ad_impression",
         "params",
         {"backend_user_id", "app_version", "abtest_cohort_name", "ua_usertype", "ua_media_source",
          "ua_campaign", "us_installation_date", "revenue", "lifetime_revenue", "ad_network", "ad_unit",
          "placement", "precision", "instance_id", "instance_name", "conversion_value", "country"}},
        {"af_ad_revenue",
         [&] { ads->ImpressionSuccessEvent(impression); },
         sdk::AttributionSdk::kFile,
         "event",
         "af_ad_revenue",
         "values",
         {"country", "event_revenue_currency", "ad_unit", "segment", "monetization_network", "event_revenue",
          "mediation_network"}},
        {"progression start",
         [] { Requests::SendProgressionStart(0); },
         sdk::GameAnalytics::kFile,
         "status",
         "Start",
         "",
         {"call", "status", "progression01", "progression02", "progression03"}},
        {"progression complete",
         [] { Requests::SendProgressionComplete(0); },
         sdk::GameAnalytics::kFile,
         "status",
         "Complete",
         "",
         {"call", "status", "progression01", "progression02", "progression03"}},
        {"ad show", [] { L::OnAdOpened(); }, sdk::GameAnalytics::kFile, "action", "Show", "", adKeys},
        {"ad loaded", [] { L::OnAdAvailabilityChanged(true); }, sdk::GameAnalytics::kFile, "action", "Loaded",
         "", adKeys},
        {"ad reward received", [] { L::OnAdRewarded({}); }, sdk::GameAnalytics::kFile, "action",
         "RewardReceived", "", adKeys},
        {"ad failed show",
         [] {
             L::OnAdShowFailed({1, "x"});
         },
         sdk::GameAnalytics::kFile, "action", "FailedShow", "", adKeys},
        {"ad clicked", [] { L::OnAdClicked({}); }, sdk::GameAnalytics::kFile, "action", "Clicked", "",
         adKeys},
        {"social activation",
         [] { Orvane::FBMgr::Instance()->Initialize(); },
         sdk::SocialSdk::kFile,
         "call",
         "activateApp",
         "",
         {"call"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Emptying the folder for each row proves that a record found came from this row's send.
        // Without it the second rate_us row could pass on the record of the first.
        std::filesystem::remove_all(Sdk());
        row.send();
        // Two frames give work that the callbacks leave for the main thread a chance to run before
        // the file is read.
        session->Frame();
        session->Frame();
        // The "ad show" row opens a video that no row closes, so game time and volume are put back
        // by hand for the rows that follow.
        engine::Time::SetTimeScale(1);
        engine::AudioListener::SetVolume(1);
        bool found = false;
        for (const auto& r : Records(Sdk(), row.file)) {
            // The file may hold other records too, and those are skipped. Each match is checked,
            // not just the first.
            if (!r.contains(row.nameKey) || r[row.nameKey] != row.eventName) continue;
            found = true;
            // An empty `paramsKey` starts with the terminating zero, which selects the whole
            // record: the progression rows compare call, status and the three progression members,
            // while level_start compares only what is inside params.
            EXPECT_EQ(Keys(*row.paramsKey ? r[row.paramsKey] : r), row.keys);
        }
        EXPECT_TRUE(found);
    }
    // The event analytics flush after every event.
    std::filesystem::remove_all(Sdk());
    // No frame runs between the send and the read, so both the event and its flush record must be
    // written within the call itself.
    Requests::SendLevelStart();
    auto lines = Records(Sdk(), sdk::EventAnalytics::kFile);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["flush"], true);
}

TEST_F(ServicesInGameTest, TheFirstLevelsOwnReportsCarryTheRawLevelCounter) {
    StartGame();
    auto events = Records(Sdk(), sdk::EventAnalytics::kFile);
    bool start = false, tutorial = false;
    for (const auto& e : events) {
        // Records without an event member, such as the flush ones, read as an empty name and are
        // passed over. The flag is assigned, so the last level_start decides.
        if (e.value("event", "") == "level_start") start = e["params"]["level"] == 0;
        if (e.value("event", "") == "tutorial")
            tutorial = e["params"]["step_name"] == "cut_trees_1" && e["params"]["level"] == 0;
    }
    EXPECT_TRUE(start);
    EXPECT_TRUE(tutorial);
    // Here one matching record is enough. The level is the string "0" in this sink, where the
    // event parameters above carry the number 0.
    bool progression = false;
    for (const auto& g : Records(Sdk(), sdk::GameAnalytics::kFile))
        progression |= g.value("status", "") == "Start" && g["progression03"] == "0";
    EXPECT_TRUE(progression);
}

TEST_F(ServicesInGameTest, OnAPhoneAnOffersVideoStopsTimeAndSoundPaysNextFrameAndExtendsThePlaytime) {
    StartGame();
    engine::Application::platform = "Android";
    Orvane::EnsureServiceObjects();
    session->Frame();
    AdManager::Instance()->Initialize();
    // The offer is made only once a video is loaded; with none available the request would end in
    // a toast, as the test without fill shows.
    ASSERT_TRUE(FramesUntil([] { return Requests::IsRewardedVideoLoaded(); }));
    GMgr* gm = GMgr::Instance().Get();
    ASSERT_TRUE(gm);
    const double playtimeBefore = gm->TotalPlaytimeCached;
    int paid = 0;
    bool sawStopped = false;
    const auto wallStart = std::chrono::steady_clock::now();
    Requests::ShowRewardedVideo(static_cast<int>(RewardedAdType::EXTRA_TREE), [&] {
        ++paid;
        EXPECT_EQ(engine::Time::timeScale(), 1); // paid after the close restored time
    });
    // Sampled once per frame, and both must be zero in the same frame. The flag keeps the
    // sighting, since time and sound are back by the time the reward is paid.
    ASSERT_TRUE(FramesUntil([&] {
        sawStopped |= engine::Time::timeScale() == 0 && engine::AudioListener::volume() == 0;
        return paid > 0;
    }));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    // These extra frames would expose a second payment and let the playtime settle before it is
    // read.
    session->Run(0.2);
    EXPECT_TRUE(sawStopped);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(engine::AudioListener::volume(), 1);
    // The video's wall-clock length went to the playtime (and some game time ran since).
    EXPECT_GE(gm->TotalPlaytimeCached - playtimeBefore, 0.4 - 0.05);
    // The upper bound allows for the 0.2 s run after the payment plus some slack: a measured wall
    // time of 0.45 s permits at most 0.95 s of added playtime.
    EXPECT_LE(gm->TotalPlaytimeCached - playtimeBefore, wall + 0.5);
}

TEST_F(ServicesInGameTest, OnAPhoneWithoutFillTheOfferGetsTheToastAndNoReward) {
    // Copying the current cases keeps the timings and device id from SetUp and changes only the
    // fill. It has to happen before the game starts.
    sdk::SdkCases c = sdk::SdkCases::Current();
    c.ads.fill = false;
    sdk::SdkCases::Use(c);
    StartGame();
    engine::Application::platform = "Android";
    Orvane::EnsureServiceObjects();
    session->Frame();
    AdManager::Instance()->Initialize();
    std::vector<std::string> seen;
    // Installed after the level has loaded, so requests made during loading do not count towards
    // the two lines expected below.
    Requests::observer = [&](const std::string& line) { seen.push_back(line); };
    int paid = 0;
    Requests::ShowRewardedVideo(static_cast<int>(RewardedAdType::GOLDEN_AXE), [&] { ++paid; });
    session->Run(0.5);
    EXPECT_EQ(paid, 0);
    ASSERT_EQ(seen.size(), 2u);
    // The number is the ad type as passed, cast to int. In the toast line the two 0.5 values are
    // its relative screen position.
    EXPECT_EQ(seen[0], "rewarded video 2");
    EXPECT_EQ(seen[1], "toast There is no internet connection! 0.5 0.5");
}

// The developer menu in the game: its entries reach the live game manager and the services.
class DeveloperMenuInGameTest : public ServicesInGameTest {
protected:
    void TearDown() override {
        Orvane::DeveloperTools::DebugMode = false;
        ServicesInGameTest::TearDown();
    }
    engine::GameObject* OpenMenu() {
        // Debug mode is on before the menu is created. The tap on the toggle then unfolds the
        // menu, which TapEntry relies on because Tap refuses targets that are not active in the
        // hierarchy.
        Orvane::DeveloperTools::DebugMode = true;
        engine::GameObject* menu =
            engine::Engine::Instantiate(*engine::Resources::LoadTemplate("templates/DeveloperTools"));
        session->Frame();
        Tap(menu, "Canvas/Toggle");
        return menu;
    }
    // Goes through the real input path: the pointer moves to the centre of the target, and press
    // and release fall in separate frames so the UI sees both states. A failed assertion leaves
    // only this helper; the calling test carries on with the failure recorded.
    void Tap(engine::GameObject* menu, const std::string& path) {
        engine::Transform* t = menu->transform()->Find(path);
        ASSERT_TRUE(t && t->gameObject()->activeInHierarchy()) << path;
        const engine::Vector2 at =
            t->gameObject()->GetComponent<engine::RectTransform>()->GetRectInCanvas().center();
        engine::InputSource::PushMouseMove(at);
        engine::InputSource::PushMouseButton(0, true);
        session->Frame();
        engine::InputSource::PushMouseButton(0, false);
        session->Frame();
    }
    void TapEntry(engine::GameObject* menu, const std::string& entry) {
        Tap(menu, "Canvas/ButtonsWrapper/Buttons/" + entry);
    }
};

TEST_F(DeveloperMenuInGameTest, TheNextLevelEntryLoadsTheNextLevelAndThePlaytimeIsShown) {
    StartGame();
    engine::GameObject* menu = OpenMenu();
    const int level = Storage::LevelTotal.Value();
    TapEntry(menu, "Dev_Next_Level");
    session->Run(1);
    EXPECT_EQ(Storage::LevelTotal.Value(), level + 1);
    GMgr* gm = GMgr::Instance().Get();
    ASSERT_TRUE(gm);
    auto* text = menu->transform()->Find("Canvas/Playtime/Label")->gameObject()->GetComponent<engine::Text>();
    // One more frame refreshes the label, and none runs before the comparison. The cast drops the
    // fraction, so 3.9 s of playtime must read as "3 s".
    session->Frame();
    EXPECT_EQ(text->text,
              "Playtime:\n" + std::to_string(static_cast<long long>(gm->TotalPlaytimeCached)) + " s");
}

TEST_F(DeveloperMenuInGameTest, OnAPhoneTheVideoEntryPlaysAVideoWhoseRewardChangesNothing) {
    StartGame();
    engine::Application::platform = "Android";
    Orvane::EnsureServiceObjects();
    session->Frame();
    AdManager::Instance()->Initialize();
    ASSERT_TRUE(FramesUntil([] { return Requests::IsRewardedVideoLoaded(); }));
    engine::GameObject* menu = OpenMenu();
    const int level = Storage::LevelTotal.Value();
    // Set to a different type beforehand, so that TREASURE_CHEST afterwards can only come from the
    // menu entry.
    AdManager::Instance()->rewardedAdType = RewardedAdType::EXTRA_TREE;
    TapEntry(menu, "Dev_Show_RV");
    EXPECT_EQ(AdManager::Instance()->rewardedAdType, RewardedAdType::TREASURE_CHEST);
    bool sawStopped = false;
    ASSERT_TRUE(FramesUntil([&] {
        sawStopped |= engine::Time::timeScale() == 0;
        // Before the video starts nothing is showing and time runs at 1, which looks the same as
        // after it closes; requiring a stopped frame first tells the two apart.
        return sawStopped && !sdk::AdMediation::Instance().VideoShowing() && engine::Time::timeScale() == 1;
    }));
    EXPECT_EQ(Storage::LevelTotal.Value(), level);
}

TEST_F(DeveloperMenuInGameTest, TheCohortPanelOffersTheGamesCohortsAndStoresTheChoice) {
    StartGame();
    engine::GameObject* menu = OpenMenu();
    Tap(menu, "Canvas/ButtonsWrapper/ABTest");
    const auto& cohorts = Orvane::OrvaneAB::AVAILABLE_AB_TESTS;
    // The panel has three slots and those beyond the number of cohorts must be hidden: with two
    // cohorts, Cohort0 and Cohort1 are active and Cohort2 is not.
    for (size_t j = 0; j < 3; ++j) {
        engine::Transform* b = menu->transform()->Find("Canvas/ABPanel/Cohort" + std::to_string(j));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->gameObject()->activeSelf(), j < cohorts.size()) << j;
    }
    Tap(menu, "Canvas/ABPanel/Cohort1");
    // The choice must reach both the stored value and the cached copy, so the two agree without a
    // restart.
    EXPECT_EQ(Storage::AB_GA_CohortName.Value(), cohorts[1]);
    EXPECT_EQ(Orvane::OrvaneAB::CACHED_COHORT, cohorts[1]);
}

} // namespace
