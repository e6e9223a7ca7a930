// The start-up scenes' steps on small scenes of their own, with the scene loads and the display's
// resolution change stood in for, so that slow loads and a display that never confirms can be
// played.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "framework/FrameworkTypes.h"
#include "framework/base/StartupServices.h"
#include "framework/boot/InitialScript.h"
#include "framework/boot/LoadingCanvas.h"
#include "framework/boot/ResolutionScript.h"
#include "framework/boot/StartupHooks.h"
#include "framework/devtools/DeveloperTools.h"
#include "framework/persistence/Storage.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Types.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/NativeAlert.h"
#include "platform/ui/Ui.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace {

using namespace frameworktest;
using Orvane::InitialScript;
using Orvane::LoadingCanvas;
using Orvane::ResolutionScript;
using Orvane::PersistenceStorage::Storage;

// Replaces the two outward steps of the start-up, loading a scene and changing the resolution,
// with hooks that only record the call. A test then plays the engine's part by hand: it sets
// progress on a recorded load or calls Screen::SetSize, and reads the effect from the recorded
// loads, requests and bar values.
class BootTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        engine::RegisterUiTypes();
        engine::RegisterTweenSystem();
        // A store in memory keeps the stored terms, identity and time-out mark off the disk; a
        // leftover time-out mark would make the first scene skip its resolution change.
        storage::PreferenceStore::Instance().OpenInMemory();
        NativeAlert::Reset();
        Screen::SetSize(1280, 720);
        Orvane::StartupHooks::loadSceneAsync = [this](const std::string& name) {
            auto op = std::make_shared<AsyncOperation>();
            // The operation is shared between the script that waits on it and the list, so what a
            // test later writes into it is what the script sees. Nothing else advances it.
            loads.push_back({name, op, Time::time()});
            return op;
        };
        Orvane::StartupHooks::setResolution = [this](int w, int h, bool) {
            asked.push_back({w, h});
            // With displayApplies off the request is recorded but the screen keeps its size, which
            // is how a display that does not confirm is played.
            if (displayApplies) Screen::SetSize(w, h);
        };
        LoadingCanvas::onProgress = [this](float p) { progress.push_back({Time::time(), p}); };
    }
    void TearDown() override {
        // The hooks are static and capture this fixture, so they are cleared before it goes away.
        // The debug and log switches below are static as well and would carry over into the next
        // test.
        Orvane::StartupHooks::loadSceneAsync = nullptr;
        Orvane::StartupHooks::setResolution = nullptr;
        LoadingCanvas::onProgress = nullptr;
        Orvane::StartupServices::attributionInitialized = nullptr;
        Orvane::DeveloperTools::DebugMode = false;
        Debug::logEnabled = true;
        FrameworkTest::TearDown();
    }
    struct Load {
        std::string scene;
        std::shared_ptr<AsyncOperation> op;
        float startedAt;
    };
    struct Progress {
        float time, value;
    };
    // A loading bar and a first scene with its developer object active or not.
    ResolutionScript* FirstScene(bool debug) {
        Build(
            {{"name", "Bar"},
             {"components",
              json::array({{{"type", "Canvas"}}, {{"type", "LoadingCanvas"}, {"fill", "@Fill:Image"}}})},
             {"children",
              json::array({{{"name", "Fill"},
                            {"components", json::array({{{"type", "RectTransform"}},
                                                        {{"type", "Image"}, {"imageType", "Filled"}}})}}})}});
        GameObject* root =
            Build({{"name", "First"},
                   {"children",
                    json::array({{{"name", "Camera"}, {"components", json::array({{{"type", "Camera"}}})}},
                                 {{"name", "Developer"},
                                  {"active", debug},
                                  {"components", json::array({{{"type", "DeveloperTools"}}})}},
                                 {{"name", "Confirm"}},
                                 {{"name", "Script"},
                                  {"components", json::array({{{"type", "ResolutionScript"},
                                                               {"developerGameobject", "@Developer"},
                                                               {"developerConfirmationButton", "@Confirm"},
                                                               {"currentCamera", "@Camera:Camera"}}})}}})}});
        return root->transform()->Find("Script")->gameObject()->GetComponent<ResolutionScript>();
    }
    // Gives -1 while nothing has been reported, a value the bar itself does not take in these
    // tests.
    float LastProgress() const { return progress.empty() ? -1.0f : progress.back().value; }
    // Runs frames until game time reaches `t` (from the start of the test's clock).
    void RunUntil(float t) {
        // Game time is a float summed from frames of 1/60 s and can land a hair below t. The small
        // margin keeps that from costing an extra frame, which matters to the tests that aim at a
        // single frame.
        while (Time::time() < t - 1e-4f)
            Frames(1);
    }

    std::vector<Load> loads;
    std::vector<Vector2> asked;
    std::vector<Progress> progress;
    bool displayApplies = true;
};

// The target is 70 % of the width but at least 800, with the height scaled by the same ratio and
// truncated. For 1280 x 720 that is 896 x 504. For 801 x 600 the 70 % would be 560, so the width
// becomes 800 and the height 600 x 800 / 801 = 599.25, cut to 599.
TEST_F(BootTest, TheResolutionAskedOfADisplayFollowsItsWidth) {
    struct Case {
        int w, h, targetW, targetH;
    } cases[] = {
        {900, 999, 800, 888},                           // 630 is raised to 800; 999 x 800 / 900 truncated
        {1200, 800, 840, 560},                          // 70 %
        {1280, 720, 896, 504},                          // the desktop window
        {2560, 1440, 1792, 1008}, {801, 600, 800, 599}, // just above the limit: 800, height truncated
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        ResolutionScript::TargetResolution(c.w, c.h, w, h);
        EXPECT_EQ(w, c.targetW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.targetH) << c.w << "x" << c.h;
    }
}

TEST_F(BootTest, ANarrowDisplayKeepsItsResolutionAndTheBarGoesOnWithoutARace) {
    // 800 is the limit itself: a display this wide is left alone, while 801 in the table above
    // already gets a change.
    Screen::SetSize(800, 1280);
    FirstScene(false);
    Frames(12); // the first step, the 0.1 s wait, the step's end
    EXPECT_TRUE(asked.empty());
    ASSERT_GE(progress.size(), 2u);
    EXPECT_FLOAT_EQ(progress[0].value, 0.1f);
    EXPECT_FLOAT_EQ(progress[1].value, 0.2f);
    Frames(2);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].scene, "Orvane_SecondScene");
    // The load is started with activation held back, so the second scene cannot take over before
    // the script allows it.
    EXPECT_FALSE(loads[0].op->allowSceneActivation);
    EXPECT_FALSE(Orvane::DeveloperTools::DebugMode);
    EXPECT_FALSE(Debug::logEnabled);
}

TEST_F(BootTest, ADisplayThatNeverConfirmsTimesOutOnceAndForGood) {
    displayApplies = false;
    ResolutionScript* script = FirstScene(false);
    // At 1.5 s the request is out but unanswered, so the script still waits: no load, and the bar
    // rests at its first value of 0.1.
    RunUntil(1.5f);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], Vector2(896, 504));
    EXPECT_TRUE(loads.empty());
    EXPECT_FLOAT_EQ(LastProgress(), 0.1f);
    RunUntil(2.3f); // 0.1 s wait + 2 s time-out
    EXPECT_TRUE(script->completed);
    // The time-out is written to the preference store, so that later launches can skip the change.
    EXPECT_TRUE(storage::PreferenceStore::Instance().HasKey("ResolutionAlreadyTimedOut"));
    Frames(3);
    // One load after the time-out, and still one after the late confirmation below: once
    // completed, the step must not run its ending a second time.
    EXPECT_EQ(loads.size(), 1u);
    // The display confirming late changes nothing.
    Screen::SetSize(896, 504);
    Frames(10);
    EXPECT_EQ(loads.size(), 1u);
}

TEST_F(BootTest, AConfirmationInTheFrameOfTheTimeOutLoadsTheNextSceneOnce) {
    displayApplies = false;
    FirstScene(false);
    // The display confirms in the frame in which the 2 s time-out runs out.
    while (asked.empty())
        Frames(1);
    const float askedAt = Time::time();
    // Stops one frame short of the time-out, so the size set next is first seen in the frame in
    // which the 2 s also run out. Confirmation and time-out then compete to finish the step, and
    // only one of them may start the load.
    RunUntil(askedAt + 2.0f - 1.0f / 60.0f);
    Screen::SetSize(896, 504);
    Frames(8);
    EXPECT_EQ(loads.size(), 1u);
}

TEST_F(BootTest, ALaterLaunchAfterATimeOutSkipsTheChangeAndSaysSoInDebugMode) {
    storage::PreferenceStore::Instance().SetInt("ResolutionAlreadyTimedOut", 1);
    // The capture has to exist before the scene is built, because the debug message is logged
    // while the objects wake, before any frame has run.
    LogCapture log;
    ResolutionScript* script = FirstScene(true);
    EXPECT_TRUE(Orvane::DeveloperTools::DebugMode);
    EXPECT_TRUE(log.Contains("Enabling debug mode"));
    Frames(30);
    // Debug mode waits for the developer's tap: the bar stays at 0.1.
    EXPECT_FLOAT_EQ(LastProgress(), 0.1f);
    EXPECT_TRUE(loads.empty());
    // Stands in for the developer's tap. Only after it does the script go on to its resolution
    // step, where the stored time-out makes it log the message and ask the display for nothing.
    script->SetDeveloperConfirmed();
    Frames(12);
    EXPECT_TRUE(log.Contains("No need to change resolution."));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(loads.size(), 1u);
}

TEST_F(BootTest, ASlowSecondSceneLoadHoldsTheBarAtPointFour) {
    FirstScene(false);
    while (loads.empty())
        Frames(1);
    const float start = loads[0].startedAt;
    loads[0].op->progress = 0.5f; // the engine still loading
    RunUntil(start + 2.5f);
    EXPECT_NEAR(LastProgress(), 0.3f, 1e-3f);
    RunUntil(start + 4.5f);
    EXPECT_NEAR(LastProgress(), 0.38f, 1e-3f);
    RunUntil(start + 5.0f);
    EXPECT_NEAR(LastProgress(), 0.4f, 1e-3f);
    RunUntil(start + 8.0f);
    EXPECT_NEAR(LastProgress(), 0.4f, 1e-6f);
    EXPECT_FALSE(loads[0].op->allowSceneActivation);
    // 0.9 is enough to release the scene; the script does not wait for 1 or for isDone, which the
    // recorded operation has not been given.
    loads[0].op->progress = 0.9f;
    Frames(2);
    EXPECT_TRUE(loads[0].op->allowSceneActivation);
}

TEST_F(BootTest, ASlowGameSceneLoadHoldsTheBarAtPointNine) {
    // With the terms accepted beforehand no alert comes up, and the script can reach the load of
    // the game scene without an answer.
    Storage::AreTermsAccepted.SetValue(true);
    Build({{"name", "Bar"}, {"components", json::array({{{"type", "LoadingCanvas"}}})}});
    Build({{"name", "Second"}, {"components", json::array({{{"type", "InitialScript"}}})}});
    while (loads.empty())
        Frames(1);
    EXPECT_EQ(loads[0].scene, "Orvane_MainScene");
    const float start = loads[0].startedAt;
    loads[0].op->progress = 0.3f;
    RunUntil(start + 3.5f);
    // This stretch runs from 0.4 to 0.9 over 7 s, so 3.5 s in, the bar is halfway at 0.65. The
    // load's own progress of 0.3 does not show in it.
    EXPECT_NEAR(LastProgress(), 0.4f + 0.5f * 3.5f / 7.0f, 0.02f);
    RunUntil(start + 7.2f);
    EXPECT_NEAR(LastProgress(), 0.9f, 1e-6f);
    RunUntil(start + 10.0f);
    EXPECT_NEAR(LastProgress(), 0.9f, 1e-6f);
    // Done while the second scene lives on: the bar fills.
    loads[0].op->progress = 1;
    // Both members are set by hand, as the engine would do at the end of a real load; the script
    // then fills the last tenth of the bar.
    loads[0].op->isDone = true;
    Frames(10);
    EXPECT_FLOAT_EQ(LastProgress(), 1.0f);
}

TEST_F(BootTest, AcceptedTermsShowNoAlertAndTheWaitForAttributionHasNoLimit) {
    Storage::AreTermsAccepted.SetValue(true);
    bool attributed = false;
    Orvane::StartupServices::attributionInitialized = [&] { return attributed; };
    Build({{"name", "Second"}, {"components", json::array({{{"type", "InitialScript"}}})}});
    // Thirty seconds of game time at 60 frames a second. A time-out of that length or less would
    // have started the load by now.
    Frames(60 * 30);
    EXPECT_TRUE(NativeAlert::Shown().empty());
    EXPECT_TRUE(loads.empty());
    attributed = true;
    Frames(60);
    EXPECT_EQ(loads.size(), 1u);
}

TEST_F(BootTest, TheNeutralButtonReopensTheAlertEveryTimeAndNeverEndsTheWait) {
    Application::openedUrls.clear();
    Build({{"name", "Second"}, {"components", json::array({{{"type", "InitialScript"}}})}});
    Frames(20);
    ASSERT_TRUE(NativeAlert::IsShowing());
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(NativeAlert::Answer(AlertButton::Neutral));
        // Checked before a frame has run: the alert is open again as soon as the answer has been
        // handled, so the player is not left without it.
        EXPECT_TRUE(NativeAlert::IsShowing()) << i;
        Frames(5);
    }
    // The first alert plus one reopening for each of the four presses. Each press also opened one
    // page, hence four addresses.
    EXPECT_EQ(NativeAlert::Shown().size(), 5u);
    EXPECT_EQ(Application::openedUrls.size(), 4u);
    EXPECT_FALSE(Storage::AreTermsAccepted.Value());
    EXPECT_TRUE(Storage::UserId.Value().empty()); // the identity waits for the terms
    // A back press does not close it.
    EXPECT_FALSE(NativeAlert::Cancel());
    ASSERT_TRUE(NativeAlert::Answer(AlertButton::Positive));
    Frames(60);
    EXPECT_TRUE(Storage::AreTermsAccepted.Value());
    EXPECT_TRUE(InitialScript::IsGuid(Storage::UserId.Value()));
    EXPECT_EQ(loads.size(), 1u);
}

// The text carries no morning or afternoon mark: 15:04:05 is written as 03:04:05, and midnight as
// 12:00:00. What FormatInstallDate writes has to pass IsInstallDate, or the next launch would warn
// about a date of the game's own making.
TEST_F(BootTest, TheInstallDateIsUtcOnTheTwelveHourClock) {
    using namespace std::chrono;
    struct Case {
        int h, m, s;
        const char* text;
    } cases[] = {
        {15, 4, 5, "2026-03-07 03:04:05"},
        {0, 0, 0, "2026-03-07 12:00:00"},
        {12, 30, 59, "2026-03-07 12:30:59"},
        {23, 59, 59, "2026-03-07 11:59:59"},
    };
    for (const Case& c : cases) {
        const auto t = sys_days(year(2026) / 3 / 7) + hours(c.h) + minutes(c.m) + seconds(c.s);
        EXPECT_EQ(InitialScript::FormatInstallDate(t), c.text);
        EXPECT_TRUE(InitialScript::IsInstallDate(c.text)) << c.text;
    }
}

// The identity is checked but not repaired: a value that does not read is logged and stays as
// stored. User id and date are checked separately, so the last row, with an id one digit short and
// a date that is no date, gives two warnings.
TEST_F(BootTest, AStoredIdentityIsKeptAndOneThatDoesNotReadIsLoggedOnce) {
    struct Case {
        std::string userId, date;
        size_t warnings;
    } cases[] = {
        {"0f8c2a34-5b6d-4e7f-8a9b-0c1d2e3f4a5b", "2026-03-07 03:04:05", 0},
        {"not-a-guid", "2026-03-07 03:04:05", 1},
        {"0f8c2a34-5b6d-4e7f-8a9b-0c1d2e3f4a5b", "2026-03-07 15:04:05", 1}, // hour past 12
        {"0f8c2a34-5b6d-4e7f-8a9b-0c1d2e3f4a5", "yesterday", 2},
    };
    for (const Case& c : cases) {
        Storage::UserId.SetValue(c.userId);
        Storage::USInstallationDate.SetValue(c.date);
        GameObject* g =
            Build({{"name", "Second"}, {"components", json::array({{{"type", "InitialScript"}}})}});
        // Opened after the object is built, so that only the messages of the direct Preinitialize
        // call below are counted.
        LogCapture log;
        g->GetComponent<InitialScript>()->Preinitialize();
        EXPECT_EQ(Storage::UserId.Value(), c.userId);
        EXPECT_EQ(Storage::USInstallationDate.Value(), c.date);
        size_t warnings = log.Count("is not a GUID") + log.Count("is not of the form");
        EXPECT_EQ(warnings, c.warnings) << c.userId << " / " << c.date;
        // Removes the object and lets the frame finish, so the next row does not run beside an
        // earlier script.
        Destroy(g);
        Frames(1);
    }
}

TEST_F(BootTest, NewUserIdsAreLowercaseVersionFourGuids) {
    const std::string a = InitialScript::NewGuid(), b = InitialScript::NewGuid();
    EXPECT_NE(a, b);
    for (const std::string& id : {a, b}) {
        ASSERT_TRUE(InitialScript::IsGuid(id)) << id;
        // Index 14 is the first digit of the third group, after 8 digits, a hyphen, 4 digits and
        // another hyphen. In a GUID that digit holds the version.
        EXPECT_EQ(id[14], '4') << id;
        for (char ch : id)
            EXPECT_TRUE(ch == '-' || (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f')) << id;
    }
}

// Each round leaves out one of the three references. Building the scene must throw, and the
// message must give both the field and the path of the object, so that a broken scene file can be
// mended from the log alone.
TEST_F(BootTest, AFirstSceneWithoutItsReferencesFailsNamingTheField) {
    for (const char* field : {"developerGameobject", "developerConfirmationButton", "currentCamera"}) {
        json script = {{"type", "ResolutionScript"},
                       {"developerGameobject", "@Developer"},
                       {"developerConfirmationButton", "@Developer"},
                       {"currentCamera", "@Camera:Camera"}};
        script.erase(field);
        try {
            Build({{"name", "First"},
                   {"children",
                    json::array({{{"name", "Camera"}, {"components", json::array({{{"type", "Camera"}}})}},
                                 {{"name", "Developer"}},
                                 {{"name", "Script"}, {"components", json::array({script})}}})}});
            // Reached only if the build did not throw, which would otherwise let the round pass
            // unnoticed.
            ADD_FAILURE() << field << " missing loaded";
        } catch (const LoadError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(std::string("field \"") + field + "\""), std::string::npos) << what;
            EXPECT_NE(what.find("First/Script"), std::string::npos) << what;
        }
    }
}

TEST_F(BootTest, TheBarFollowsItsCallsWithALagAndFillsAtOnceNearOne) {
    GameObject* bar =
        Build({{"name", "Bar"},
               {"components", json::array({{{"type", "LoadingCanvas"}, {"fill", "@Fill:Image"}}})},
               {"children",
                json::array({{{"name", "Fill"}, {"components", json::array({{{"type", "Image"}}})}}})}});
    Image* fill = bar->transform()->Find("Fill")->gameObject()->GetComponent<Image>();
    EXPECT_FLOAT_EQ(fill->fillAmount, 0);
    LoadingCanvas::SetProgress(0.5f);
    Frames(6); // 0.1 s of the 0.2 s move
    EXPECT_GT(fill->fillAmount, 0.0f);
    EXPECT_LT(fill->fillAmount, 0.5f);
    // Twelve more frames make 0.3 s in all, past the 0.2 s move, so the fill has settled on the
    // value asked for.
    Frames(12);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.5f);
    LoadingCanvas::SetProgress(0.995f);
    // No frame runs between the call and this check: a value this close to 1 skips the move and is
    // rounded up to a full bar.
    EXPECT_FLOAT_EQ(fill->fillAmount, 1.0f);
    // A lower value runs the bar back.
    LoadingCanvas::SetProgress(0.2f);
    Frames(15);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.2f);
    // The bar outlives the scene it was made in.
    EXPECT_TRUE(bar->scene()->isKeepAlive());
    Destroy(bar);
    Frames(1);
    // SetProgress is static and can be called when no bar exists, as here after the bar's object
    // has been destroyed; the call has to pass without touching it.
    LoadingCanvas::SetProgress(0.7f); // no bar: nothing
}

TEST_F(BootTest, AKeptAliveObjectOutlivesTheLoadThatReplacesItsScene) {
    GameObject* kept = Build({{"name", "Kept"}, {"components", json::array({{{"type", "DDOL"}}})}});
    // Handles are used because the load destroys one of the objects: a handle yields null once its
    // object is gone, where a plain pointer would dangle.
    Ref<GameObject> keptRef(kept), plain(Build({{"name", "Plain"}}));
    EXPECT_TRUE(kept->scene()->isKeepAlive());
    Orvane::StartupHooks::loadSceneAsync = nullptr;
    // A scene of its own replaces the test's scene: only the kept object is left.
    TempDataDir data;
    data.Write("scenes/Next.json", R"({"objects": [{"name": "Other"}]})");
    // Points the resource lookup at a temporary folder holding the one small scene, so the real
    // scene loading runs here instead of the recorded hook.
    Resources::SetDataRoot(data.path());
    SceneManager::LoadSceneAsync("Next");
    Frames(3);
    EXPECT_EQ(SceneManager::GetActiveScene()->name, "Next");
    EXPECT_NE(keptRef.Get(), nullptr);
    EXPECT_EQ(plain.Get(), nullptr);
}

} // namespace
