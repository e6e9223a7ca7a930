// The developer menu as the first scene keeps it: its template's buttons are made from the
// "Dev_" entries, each entry does what its row says when its button is pressed through the UI,
// the cohort panel lists the cohorts and overrides the stored one, the playtime readout follows
// the game manager, and the menu outlives scene loads while its own event system gives way to
// the second scene's.
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "framework/devtools/DevToolsHooks.h"
#include "framework/devtools/DeveloperTools.h"
#include "framework/persistence/Storage.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Types.h"
#include "platform/input/Input.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFile.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LogConsole.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace {

using namespace engine;
using Orvane::DeveloperTools;
using Orvane::PersistenceStorage::Storage;
namespace Hooks = Orvane::DevToolsHooks;

// The order matters: the panel's button number is the index passed to overrideCohort, so Cohort1
// stands for the second name.
const std::vector<std::string> kCohorts = {"test4_control", "test4__banner_799"};

// Replaces the services behind the menu with hooks that append a line to calls, so a test can tap
// a button and compare what was requested, in order. Analytics state and playtime come from
// members that a test changes while the menu is running.
class DeveloperToolsTest : public frameworktest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // The UI component types have to be known before MakeMenu() builds the template that uses
        // them.
        RegisterUiTypes();
        // A fixed screen size keeps the layout, and with it the points that Tap() aims at, the
        // same in each run.
        Screen::SetSize(1280, 720);
        // Both stores live in memory, so the entries that delete data cannot touch files on disk.
        storage::PreferenceStore::Instance().OpenInMemory();
        storage::SaveFile::Instance().OpenInMemory();
        calls.clear();
        // The hooks are shared variables that outlive the fixture, and these lambdas capture this;
        // TearDown() has to clear them before the fixture is destroyed.
        Hooks::showRewardedVideo = [this](std::function<void()> onComplete) {
            calls.push_back("video");
            if (onComplete) onComplete(); // the reward the menu asks for changes nothing
        };
        Hooks::adsIntegrationCheck = [this] { calls.push_back("integration check"); };
        Hooks::adsAdaptersDebug = [this] { calls.push_back("adapters debug"); };
        // Joins the arguments into one line, so that a single comparison covers their values and
        // their order.
        Hooks::sendTrackInstall = [this](const std::string& referrer, const std::string& timestamp,
                                         const std::string& id, bool limit) {
            calls.push_back("track install " + referrer + " " + timestamp + " " + id + " " +
                            (limit ? "limited" : "unlimited"));
        };
        Hooks::availableCohorts = [] { return kCohorts; };
        // Stores the name as well as recording the call, since the panel reads the stored cohort
        // when it marks a button. at() throws on an index outside the list.
        Hooks::overrideCohort = [this](int index) {
            calls.push_back("override " + std::to_string(index));
            Storage::AB_GA_CohortName.SetValue(kCohorts.at(static_cast<size_t>(index)));
        };
        // Reads the member at each call, so a test can start the analytics after the menu has been
        // built.
        Hooks::analyticsInitialized = [this] { return analyticsStarted; };
        Hooks::loadNextLevel = [this] { calls.push_back("next level"); };
        Hooks::totalPlaytime = [this] { return playtime; };
    }
    void TearDown() override {
        Hooks::showRewardedVideo = {};
        Hooks::adsIntegrationCheck = {};
        Hooks::adsAdaptersDebug = {};
        Hooks::sendTrackInstall = {};
        Hooks::availableCohorts = {};
        Hooks::overrideCohort = {};
        Hooks::analyticsInitialized = {};
        Hooks::loadNextLevel = {};
        Hooks::totalPlaytime = {};
        // These statics would otherwise carry over to the next test: the entries set
        // quitRequested, MakeMenu() sets DebugMode, and the console keeps its lines.
        DeveloperTools::DebugMode = false;
        Engine::quitRequested = false;
        LogConsole::Clear();
        FrameworkTest::TearDown();
    }

    // The first scene's developer object: the menu's template, active or not.
    GameObject* MakeMenu(bool active = true) {
        GameObject* g =
            Build({{"template", "templates/DeveloperTools"}, {"name", "DeveloperTools"}, {"active", active}});
        // Set after building but before the first frame, so code that runs in that frame sees a
        // flag that matches the object's active state.
        DeveloperTools::DebugMode = active;
        Frames(1);
        return g;
    }
    // Takes a slash-separated path below root and also finds hidden objects, which is how tests
    // reach the entries' panel before it is opened. Returns null when nothing matches.
    static GameObject* Find(GameObject* root, const std::string& path) {
        Transform* t = root->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    }
    static DeveloperTools* Menu(GameObject* root) { return root->GetComponent<DeveloperTools>(); }
    // Presses and releases the mouse on the centre of an object's rect, as a person taps it.
    static void Tap(GameObject* g) {
        // ASSERT leaves only this function, not the calling test, which goes on with its own
        // checks after the failure is recorded.
        ASSERT_NE(g, nullptr);
        ASSERT_TRUE(g->activeInHierarchy()) << g->name << " is not shown";
        const Vector2 at = g->GetComponent<RectTransform>()->GetRectInCanvas().center();
        InputSource::PushMouseMove(at);
        InputSource::PushMouseButton(0, true);
        // The press and the release each get a frame of their own, so the UI sees the button go
        // down and then up.
        Frames(1);
        InputSource::PushMouseButton(0, false);
        Frames(1);
    }
    // Opens the entries' panel with the menu's toggle, then taps one entry.
    void TapEntry(GameObject* menu, const std::string& entry) {
        // The toggle flips the panel, so tapping it while the panel is open would hide the entry.
        // The check lets a test tap several entries on one menu.
        if (!Find(menu, "Canvas/ButtonsWrapper")->activeSelf()) Tap(Find(menu, "Canvas/Toggle"));
        Tap(Find(menu, "Canvas/ButtonsWrapper/Buttons/" + entry));
    }
    static std::string Label(GameObject* g) {
        // The argument includes inactive objects, because labels are also read while the panel is
        // hidden. The placeholder makes a missing label fail a comparison with readable text.
        auto* text = g->GetComponentInChildren<Text>(true);
        return text ? text->text : std::string("<no label>");
    }

    // One line per hook call, oldest first.
    std::vector<std::string> calls;
    bool analyticsStarted = false;
    // Empty stands for no game manager; zero is a real playtime.
    std::optional<double> playtime;
};

TEST_F(DeveloperToolsTest, OneButtonPerEntryInOrderLabelledFromTheMethodName) {
    GameObject* menu = MakeMenu();
    GameObject* buttons = Find(menu, "Canvas/ButtonsWrapper/Buttons");
    std::vector<std::string> names, labels;
    // Walks the children in hierarchy order, so the comparison covers the order of the buttons as
    // well as their names.
    for (Transform* child : buttons->transform()->children()) {
        names.push_back(child->gameObject()->name);
        labels.push_back(Label(child->gameObject()));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Dev_Console", "Dev_Show_RV", "Dev_Integration_Check",
                                               "Dev_Adapters_Debug", "Dev_Time_Scale",
                                               "Dev_Delete_Preferences", "Dev_Next_Level", "Dev_Delete_Saves",
                                               "Dev_iOS_ATT", "Dev_TrackInstall"}));
    // The label is the name without "Dev_", with each remaining underscore turned into a line
    // break: Dev_Show_RV gives "Show" over "RV", while Dev_TrackInstall has none left and stays on
    // one line.
    EXPECT_EQ(labels, (std::vector<std::string>{"Console", "Show\nRV", "Integration\nCheck",
                                                "Adapters\nDebug", "Time\nScale", "Delete\nPreferences",
                                                "Next\nLevel", "Delete\nSaves", "iOS\nATT", "TrackInstall"}));
    // No two buttons overlap, so a tap reaches the one it aims at.
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j) {
            Rect a = Find(buttons, names[i])->GetComponent<RectTransform>()->GetRectInCanvas();
            Rect b = Find(buttons, names[j])->GetComponent<RectTransform>()->GetRectInCanvas();
            // Tap() aims at centres, so it is enough that neither centre lies in the other rect.
            // Starting j at i + 1 visits each pair once, 45 pairs for ten buttons.
            EXPECT_FALSE(a.Contains(b.center()) || b.Contains(a.center())) << names[i] << " / " << names[j];
        }
}

TEST_F(DeveloperToolsTest, AnInactiveDeveloperObjectMakesNoMenu) {
    GameObject* menu = MakeMenu(false);
    // The container comes with the template, but its buttons are made at run time, so an inactive
    // menu leaves it empty.
    EXPECT_TRUE(Find(menu, "Canvas/ButtonsWrapper/Buttons")->transform()->children().empty());
    // An inactive menu is not moved to the keep-alive scene and stays with the scene that holds
    // it.
    EXPECT_NE(menu->scene(), Engine::KeepAliveScene());
}

TEST_F(DeveloperToolsTest, TheToggleShowsAndHidesTheEntries) {
    GameObject* menu = MakeMenu();
    GameObject* wrapper = Find(menu, "Canvas/ButtonsWrapper");
    EXPECT_FALSE(wrapper->activeSelf());
    Tap(Find(menu, "Canvas/Toggle"));
    EXPECT_TRUE(wrapper->activeSelf());
    Tap(Find(menu, "Canvas/Toggle"));
    EXPECT_FALSE(wrapper->activeSelf());
}

// Each entry, pressed through the UI, does what its row says and nothing else.
TEST_F(DeveloperToolsTest, EachEntryDoesWhatItsRowSays) {
    // Expected effects of one entry. An empty calls list means that no hook may be reached.
    struct Row {
        const char* entry;
        std::vector<std::string> calls;
        const char* logLine; // a line the entry writes, or null
    };
    const std::vector<Row> rows = {
        {"Dev_Show_RV", {"video"}, nullptr},
        {"Dev_Integration_Check", {"integration check"}, nullptr},
        {"Dev_Adapters_Debug", {"adapters debug"}, nullptr},
        {"Dev_Next_Level", {"next level"}, nullptr},
        {"Dev_iOS_ATT", {}, "Req idfa"},
    };
    GameObject* menu = MakeMenu();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entry);
        calls.clear();
        // Created anew for each row, so the count below covers only the lines written by that
        // row's tap.
        LogCapture log;
        TapEntry(menu, row.entry);
        EXPECT_EQ(calls, row.calls);
        if (row.logLine) {
            EXPECT_EQ(log.Count(row.logLine), 1u);
        }
        // Checked for each row to show that the tap had no side effect on quitting or on the time
        // scale.
        EXPECT_FALSE(Engine::quitRequested);
        EXPECT_EQ(Time::timeScale(), 1.0f);
    }
}

TEST_F(DeveloperToolsTest, TheConsoleEntryOpensTheLogConsole) {
    GameObject* menu = MakeMenu();
    auto* console = Find(menu, "LogConsole")->GetComponent<LogConsole>();
    EXPECT_FALSE(console->IsVisible());
    TapEntry(menu, "Dev_Console");
    EXPECT_TRUE(console->IsVisible());
    Debug::Log("a line for the console");
    // back() is the newest line, so the message has to arrive as the last one.
    EXPECT_EQ(LogConsole::Lines().back().text, "a line for the console");
}

TEST_F(DeveloperToolsTest, TheInstallEntrySendsTheTestRegistration) {
    GameObject* menu = MakeMenu();
    TapEntry(menu, "Dev_TrackInstall");
    ASSERT_EQ(calls.size(), 1u);
    // The referrer contains an identifier that differs from run to run, so only its shape is
    // checked: "unity", optional lowercase letters, an underscore and hex groups of 8-4-4-4-12.
    // After it come the timestamp "test", the id "test2" and a limit flag of false, written as
    // "unlimited".
    const std::regex form(
        R"(track install unity[a-z]*_[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12} test test2 unlimited)");
    EXPECT_TRUE(std::regex_match(calls[0], form)) << calls[0];
}

TEST_F(DeveloperToolsTest, TheTimeEntryFollowsTheShortcutsRule) {
    // Each pair is the scale before and after one tap. A scale close enough to 1 becomes 5, and
    // the others return to 1: 1.009 is off by 0.009 and counts as 1, while 0.98 is off by 0.02 and
    // does not.
    const std::vector<std::pair<float, float>> rows = {{0, 1}, {5, 1}, {1, 5}, {1.009f, 5}, {0.98f, 1}};
    GameObject* menu = MakeMenu();
    for (auto [before, after] : rows) {
        SCOPED_TRACE(before);
        // In the first row the scale is 0 while the tap's frames run, so the menu has to answer
        // input even when game time stands still.
        Time::SetTimeScale(before);
        TapEntry(menu, "Dev_Time_Scale");
        EXPECT_FLOAT_EQ(Time::timeScale(), after);
    }
}

// Deleting preferences quits and leaves the save file; deleting saves goes on running.
TEST_F(DeveloperToolsTest, TheDeleteEntriesWipeTheirStoresAndOnlyOneQuits) {
    struct Row {
        const char* entry;
        bool saveFileKept;
        bool quits;
    };
    // Each round fills the stores again, clears the quit flag and builds a new menu, because the
    // previous entry wiped the data and may have asked to quit.
    for (const Row& row :
         {Row{"Dev_Delete_Preferences", true, true}, Row{"Dev_Delete_Saves", false, false}}) {
        SCOPED_TRACE(row.entry);
        auto& prefs = storage::PreferenceStore::Instance();
        auto& save = storage::SaveFile::Instance();
        prefs.SetInt("ResolutionAlreadyTimedOut", 1);
        Storage::AB_GA_CohortName.SetValue(kCohorts[1]);
        save.Save("player_data", "{}");
        Engine::quitRequested = false;
        GameObject* menu = MakeMenu();
        LogCapture log;
        TapEntry(menu, row.entry);
        EXPECT_FALSE(prefs.HasKey("ResolutionAlreadyTimedOut"));
        // Both entries clear the preferences, so the stored cohort reads as its default after
        // either one. The rows differ in whether player_data survives and whether a quit is
        // requested.
        EXPECT_EQ(Storage::AB_GA_CohortName.Value(), "Default");
        EXPECT_EQ(save.KeyExists("player_data"), row.saveFileKept);
        EXPECT_EQ(Engine::quitRequested, row.quits);
        EXPECT_EQ(log.Count("Dev_Delete_Preferences"), row.quits ? 1u : 0u);
        Destroy(menu);
        // Lets the destruction take effect before the next round builds its own menu.
        Frames(1);
    }
}

// Before the services and the game manager exist, every entry changes nothing.
TEST_F(DeveloperToolsTest, EntriesWithoutTheirServicesChangeNothing) {
    // SetUp() has filled the hooks, so they are emptied here. Calling an empty std::function
    // throws, so each entry has to test its hook first.
    Hooks::showRewardedVideo = {};
    Hooks::adsIntegrationCheck = {};
    Hooks::adsAdaptersDebug = {};
    Hooks::sendTrackInstall = {};
    Hooks::loadNextLevel = {};
    Hooks::totalPlaytime = {};
    GameObject* menu = MakeMenu();
    for (const char* entry : {"Dev_Show_RV", "Dev_Integration_Check", "Dev_Adapters_Debug", "Dev_Next_Level",
                              "Dev_TrackInstall"}) {
        SCOPED_TRACE(entry);
        TapEntry(menu, entry);
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(Engine::quitRequested);
}

TEST_F(DeveloperToolsTest, TheCohortPanelListsTheCohortsAndOverridesTheStoredOne) {
    GameObject* menu = MakeMenu();
    auto* current = Find(menu, "Canvas/ABPanel/CurrentCohort")->GetComponent<Text>();
    // With nothing stored, the panel shows this placeholder and not a cohort name.
    EXPECT_EQ(current->text, "AB Cohort:\nNOT SET YET");
    Tap(Find(menu, "Canvas/Toggle"));
    // ABTest sits beside the Buttons container, not in it, so TapEntry() cannot reach it and the
    // test opens the panel step by step.
    Tap(Find(menu, "Canvas/ButtonsWrapper/ABTest"));
    GameObject* panel = Find(menu, "Canvas/ABPanel");
    ASSERT_TRUE(panel->activeSelf());
    EXPECT_FALSE(Find(panel, "AlreadyInitialized")->activeSelf());
    // Two cohorts, three buttons: the extra one is hidden; none is the stored one yet.
    EXPECT_EQ(Label(Find(panel, "Cohort0")), kCohorts[0]);
    EXPECT_EQ(Label(Find(panel, "Cohort1")), kCohorts[1]);
    EXPECT_FALSE(Find(panel, "Cohort2")->activeSelf());
    for (const char* b : {"Cohort0", "Cohort1"})
        EXPECT_EQ(Find(panel, b)->GetComponent<Image>()->color, Color(0.5f, 0.5f, 0.5f, 1));

    // The second button has to pass index 1, which the hook turns into kCohorts[1]. Choosing a
    // cohort also closes the panel.
    Tap(Find(panel, "Cohort1"));
    EXPECT_EQ(calls, (std::vector<std::string>{"override 1"}));
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(Storage::AB_GA_CohortName.Value(), kCohorts[1]);

    // The entries' panel is still open after a choice, so the toggle is not tapped again; that
    // would hide this button.
    Tap(Find(menu, "Canvas/ButtonsWrapper/ABTest"));
    EXPECT_EQ(current->text, "AB Cohort:\n" + kCohorts[1]);
    // Green marks the stored cohort and grey the others, so reopening the panel has to recompute
    // both colours.
    EXPECT_EQ(Find(panel, "Cohort1")->GetComponent<Image>()->color, Color(0, 1, 0, 1));
    EXPECT_EQ(Find(panel, "Cohort0")->GetComponent<Image>()->color, Color(0.5f, 0.5f, 0.5f, 1));
    Tap(Find(panel, "Close"));
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(DeveloperToolsTest, OnceTheAnalyticsStartedThePanelOffersNoCohort) {
    Storage::AB_GA_CohortName.SetValue(kCohorts[0]);
    GameObject* menu = MakeMenu();
    // Set after the menu is built, so the panel passes only if it asks the hook later and not once
    // at creation.
    analyticsStarted = true;
    Tap(Find(menu, "Canvas/Toggle"));
    Tap(Find(menu, "Canvas/ButtonsWrapper/ABTest"));
    GameObject* panel = Find(menu, "Canvas/ABPanel");
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(Find(panel, "AlreadyInitialized")->activeSelf());
    // The stored cohort stays readable even though it can no longer be changed.
    EXPECT_EQ(Find(panel, "CurrentCohort")->GetComponent<Text>()->text, "AB Cohort:\n" + kCohorts[0]);
    for (const char* b : {"Cohort0", "Cohort1", "Cohort2"})
        EXPECT_FALSE(Find(panel, b)->activeSelf()) << b;
}

TEST_F(DeveloperToolsTest, ThePlaytimeShowsWholeSecondsOnceAGameManagerLives) {
    GameObject* menu = MakeMenu();
    auto* text = Find(menu, "Canvas/Playtime/Label")->GetComponent<Text>();
    // Remembers the template's own text, so the test does not depend on its wording.
    const std::string before = text->text;
    Frames(2);
    EXPECT_EQ(text->text, before); // no game manager yet: the scene's text stays
    // Fractions are cut off, not rounded: 59.9 shows 59. Zero is shown like other values, and
    // 3600.5 stays in seconds as 3600 without turning into hours.
    for (auto [seconds, shown] : std::vector<std::pair<double, const char*>>{
             {59.9, "Playtime:\n59 s"}, {0, "Playtime:\n0 s"}, {3600.5, "Playtime:\n3600 s"}}) {
        playtime = seconds;
        Frames(1);
        EXPECT_EQ(text->text, shown);
    }
}

TEST_F(DeveloperToolsTest, TheMenuOutlivesSceneLoadsAndItsEventSystemGivesWayInTheSecondScene) {
    GameObject* menu = MakeMenu();
    EXPECT_EQ(menu->scene(), Engine::KeepAliveScene());
    GameObject* events = Find(menu, "EventSystem");
    ASSERT_NE(events, nullptr);
    Orvane::DeveloperTools* tools = Menu(menu);
    // Reads as false once the object is destroyed, where the raw pointer would dangle.
    Ref<GameObject> eventsRef(events);

    Scene* other = Engine::CreateScene("Orvane_MainScene");
    // The event is raised by hand, so the menu's listener reacts to the scene's name without a
    // real scene load.
    SceneManager::sceneLoaded.Raise(other);
    Frames(1);
    EXPECT_TRUE(eventsRef) << "a scene other than the second keeps the menu's event system";

    Scene* second = Engine::CreateScene("Orvane_SecondScene");
    SceneManager::sceneLoaded.Raise(second);
    Frames(1);
    // Only the arrival of the scene with this name removes the menu's event system.
    EXPECT_FALSE(eventsRef);
    // The menu itself has to survive the removal before its members are read.
    ASSERT_TRUE(Ref<DeveloperTools>(tools));
    EXPECT_EQ(Menu(menu)->eventSystem.Get(), nullptr);

    // Gone with its menu, the menu stops listening.
    const size_t listening = SceneManager::sceneLoaded.Count();
    Destroy(menu);
    Frames(1);
    // Exactly one listener must go with the menu. One left behind would be called on a destroyed
    // object at the next scene load.
    EXPECT_EQ(SceneManager::sceneLoaded.Count(), listening - 1);
}

} // namespace
