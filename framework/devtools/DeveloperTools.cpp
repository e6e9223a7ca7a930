/*
 * Runs a developer menu that outlives scene loads and turns registered methods into buttons. On
 * waking, it walks its own type description and makes a button for each method whose name starts
 * with "Dev_"; a press calls that method back by name. Most entries, the cohort panel and the
 * playtime text reach outside services through DevToolsHooks, testing each hook before the call,
 * so an absent service leaves them without effect. RegisterDevtoolsTypes has to run before the
 * menu wakes, because the buttons come from the type registry.
 */
#include "framework/devtools/DeveloperTools.h"

#include <cmath>

#include "framework/base/Logs.h"
#include "framework/devtools/DevToolsHooks.h"
#include "framework/persistence/Storage.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFile.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LogConsole.h"
#include "platform/ui/RectTransform.h"

namespace Orvane {

using namespace engine;
using PersistenceStorage::Storage;

namespace {
// Serves both as the filter in BuildEntryButtons and as the part EntryLabel cuts off. A method
// described without it, such as ShowABPanel, gets no entry button.
constexpr std::string_view kEntryPrefix = "Dev_";
// The scene whose load drops the menu's own event system (the start-up's second scene).
constexpr std::string_view kSecondSceneName = "Orvane_SecondScene";
const Color kCohortChosen{0, 1, 0, 1};
const Color kCohortOther{0.5f, 0.5f, 0.5f, 1};
// The entry buttons' grid: columns, and the pixels between two buttons.
constexpr int kColumns = 2;
constexpr float kGap = 8;

// The hook is tested first because calling an empty std::function throws. A missing hook counts as
// "not started", so the cohort stays selectable.
bool AnalyticsStarted() {
    return DevToolsHooks::analyticsInitialized && DevToolsHooks::analyticsInitialized();
}
} // namespace

void OrvaneDeveloperButton::Describe(TypeBuilder<OrvaneDeveloperButton>& t) {
    t.Field("text", &OrvaneDeveloperButton::text).Field("button", &OrvaneDeveloperButton::button);
}

// Drops the prefix and turns each remaining underscore into a line break: "Dev_Show_RV" becomes
// "Show" above "RV". A name without the prefix keeps all its parts.
std::string DeveloperTools::EntryLabel(std::string_view methodName) {
    if (methodName.starts_with(kEntryPrefix)) methodName.remove_prefix(kEntryPrefix.size());
    std::string label(methodName);
    for (char& c : label)
        if (c == '_') c = '\n';
    return label;
}

// A stored value of "Default" is shown as no cohort chosen yet; any other value is shown as it is.
std::string DeveloperTools::CohortText() {
    const std::string cohort = Storage::AB_GA_CohortName.Value();
    return "AB Cohort:\n" + (cohort == "Default" ? std::string("NOT SET YET") : cohort);
}

void DeveloperTools::Awake() {
    DontDestroyOnLoad(gameObject());
    // Through a handle: an engine started over without destroying the menu leaves only a handler
    // that finds no menu.
    const Ref<DeveloperTools> self(this);
    // `this` is only the key under which OnDestroy removes the handler; the handler itself reaches
    // the menu through the handle.
    SceneManager::sceneLoaded.Add(this, [self](Scene* scene) {
        if (auto* menu = self.Get()) menu->OnSceneLoaded(scene);
    });
    // Once the analytics have started, the text is left alone here and is first written when
    // ShowABPanel opens the panel.
    if (!AnalyticsStarted()) UpdateCohortText();
    BuildEntryButtons();
}

void DeveloperTools::OnDestroy() {
    SceneManager::sceneLoaded.Remove(this);
}

// One button per "Dev_" method, in the order the methods are described.
void DeveloperTools::BuildEntryButtons() {
    // The lookup gives null when the type was not registered, which ends in the warning below and
    // a menu without entry buttons.
    const TypeDesc* type = TypeRegistry::Find(typeid(DeveloperTools));
    OrvaneDeveloperButton* prefab = developerButtonPrefab.Get();
    RectTransform* parent = buttonsParent.Get();
    if (!type || !prefab || !parent) {
        Debug::LogWarning("DeveloperTools: no button template or no place for the entry buttons");
        return;
    }
    const Ref<DeveloperTools> self(this);
    // Counts the buttons made, not the methods visited, so skipped methods and failed copies leave
    // no gap in the grid.
    int index = 0;
    for (const MethodDesc& m : type->methods) {
        if (!std::string_view(m.name).starts_with(kEntryPrefix)) continue;
        OrvaneDeveloperButton* copy = Engine::Instantiate(*prefab, parent->transform());
        if (!copy) continue;
        copy->gameObject()->name = m.name;
        // Two columns, filled row by row from the panel's top-left corner.
        if (auto* r = copy->gameObject()->GetComponent<RectTransform>()) {
            // With buttons of 100 by 40, index 3 is column 1 (3 % 2) and row 1 (3 / 2), so it sits
            // at (108, -48). Y is negative because rows grow downwards.
            const Vector2 size = r->sizeDelta;
            r->SetAnchoredPosition({static_cast<float>(index % kColumns) * (size.x + kGap),
                                    -static_cast<float>(index / kColumns) * (size.y + kGap)});
        }
        ++index;
        if (auto* label = copy->text.Get()) label->text = EntryLabel(m.name);
        if (auto* button = copy->button.Get()) {
            // The listener owns its copy of the name and checks the handle at each press, so it
            // depends on neither the registry's string nor a living menu. The empty json stands
            // for no arguments, as the entries take none.
            const std::string method = m.name;
            button->onClick.AddListener([self, method] {
                if (auto* menu = self.Get()) InvokeMethod(*menu, method, json());
            });
        }
    }
}

void DeveloperTools::Update() {
    if (!DevToolsHooks::totalPlaytime) return;
    // The fraction is cut off, not rounded: 59.9 shows as 59 s.
    const std::optional<double> playtime = DevToolsHooks::totalPlaytime();
    if (!playtime) return; // before the game scene the text keeps what the scene gave it
    if (auto* text = totalPlaytimeText.Get())
        text->text = "Playtime:\n" + std::to_string(static_cast<long long>(std::trunc(*playtime))) + " s";
}

void DeveloperTools::OnSceneLoaded(Scene* scene) {
    if (!scene || scene->name != kSecondSceneName || !DebugMode) return;
    if (auto* system = eventSystem.Get()) Destroy(system->gameObject());
}

void DeveloperTools::UpdateCohortText() {
    if (auto* text = ABPanelCurrentCohort.Get()) text->text = CohortText();
}

// ---- the entries ----

void DeveloperTools::Dev_Console() {
    if (auto* console = logConsole.Get()) console->Show();
}

// The completion callback is empty, so watching the video from here pays nothing out.
void DeveloperTools::Dev_Show_RV() {
    if (DevToolsHooks::showRewardedVideo) DevToolsHooks::showRewardedVideo([] {});
}

void DeveloperTools::Dev_Integration_Check() {
    if (DevToolsHooks::adsIntegrationCheck) DevToolsHooks::adsIntegrationCheck();
}

void DeveloperTools::Dev_Adapters_Debug() {
    if (DevToolsHooks::adsAdaptersDebug) DevToolsHooks::adsAdaptersDebug();
}

// The same rule as the time shortcut of the HUD: about 1 becomes 5, anything else 1.
void DeveloperTools::Dev_Time_Scale() {
    // The tolerance absorbs float error: 1.005 becomes 5, while 5, and also a stopped 0, becomes
    // 1.
    Time::SetTimeScale(std::fabs(Time::timeScale() - 1.0f) <= 0.01f ? 5.0f : 1.0f);
}

void DeveloperTools::Dev_Delete_Preferences() {
    Debug::Log("Dev_Delete_Preferences");
    auto& prefs = storage::PreferenceStore::Instance();
    // The deletion is saved before quitting so that it reaches the store. The save file is left in
    // place, unlike in Dev_Delete_Saves.
    prefs.DeleteAll();
    prefs.Save();
    Application::Quit();
}

void DeveloperTools::Dev_Next_Level() {
    if (DevToolsHooks::loadNextLevel) DevToolsHooks::loadNextLevel();
}

// Every persistent value reads as its default from now on; objects in memory keep their state.
void DeveloperTools::Dev_Delete_Saves() {
    // Clears both the preferences and the save file, and lets the application run on.
    auto& prefs = storage::PreferenceStore::Instance();
    prefs.DeleteAll();
    prefs.Save();
    storage::SaveFile::Instance().DeleteFile();
}

void DeveloperTools::Dev_iOS_ATT() {
    Debug::Log("Req idfa");
}

void DeveloperTools::Dev_TrackInstall() {
    if (DevToolsHooks::sendTrackInstall)
        DevToolsHooks::sendTrackInstall(kTestReferrer, "test", "test2", false);
}

// ---- the cohort panel and the entries' panel ----

void DeveloperTools::ShowABPanel() {
    // Read once, so that the note and the buttons below agree on the same state.
    const bool started = AnalyticsStarted();
    if (auto* panel = ABPanel.Get()) panel->SetActive(true);
    if (auto* note = ABPanelAlreadyInitializedText.Get()) note->SetActive(started);
    UpdateCohortText();
    // From here on the cohort is fixed for the run, so the choice buttons are hidden and the list
    // is not asked for.
    if (started) {
        for (auto& b : ABButtons)
            if (auto* g = b.Get()) g->SetActive(false);
        return;
    }
    // Without the hook the list is empty, and the loop then hides every button.
    const std::vector<std::string> cohorts =
        DevToolsHooks::availableCohorts ? DevToolsHooks::availableCohorts() : std::vector<std::string>{};
    const std::string stored = Storage::AB_GA_CohortName.Value();
    // The button, label and background arrays run in parallel by cohort index. With four buttons
    // and three cohorts, buttons 0 to 2 are filled and button 3 is hidden. The label and
    // background arrays may be shorter, hence their own bounds checks.
    for (size_t j = 0; j < ABButtons.size(); ++j) {
        GameObject* b = ABButtons[j].Get();
        if (!b) continue;
        if (j >= cohorts.size()) {
            b->SetActive(false);
            continue;
        }
        // Needed because an earlier opening may have hidden this button.
        b->SetActive(true);
        if (j < ABButtonsTexts.size())
            if (auto* label = ABButtonsTexts[j].Get()) label->text = cohorts[j];
        if (j < ABButtonsBGs.size())
            if (auto* bg = ABButtonsBGs[j].Get())
                bg->color = cohorts[j] == stored ? kCohortChosen : kCohortOther;
    }
}

// `index` counts in the order of availableCohorts, the order in which ShowABPanel fills the
// buttons. The panel closes even without a hook, and the next ShowABPanel reads the stored cohort
// again.
void DeveloperTools::OnABSelected(int index) {
    if (DevToolsHooks::overrideCohort) DevToolsHooks::overrideCohort(index);
    HideABPanel();
}

void DeveloperTools::HideABPanel() {
    if (auto* panel = ABPanel.Get()) panel->SetActive(false);
}

void DeveloperTools::ToggleButtonsWrapper() {
    if (auto* wrapper = buttonsWrapper.Get()) wrapper->SetActive(!wrapper->activeSelf());
}

void DeveloperTools::Describe(TypeBuilder<DeveloperTools>& t) {
    t.Field("buttonsWrapper", &DeveloperTools::buttonsWrapper)
        .Field("eventSystem", &DeveloperTools::eventSystem)
        .Field("totalPlaytimeText", &DeveloperTools::totalPlaytimeText)
        .Field("ABPanel", &DeveloperTools::ABPanel)
        .Field("ABPanelAlreadyInitializedText", &DeveloperTools::ABPanelAlreadyInitializedText)
        .Field("ABButtons", &DeveloperTools::ABButtons)
        .Field("ABButtonsBGs", &DeveloperTools::ABButtonsBGs)
        .Field("ABButtonsTexts", &DeveloperTools::ABButtonsTexts)
        .Field("ABPanelCurrentCohort", &DeveloperTools::ABPanelCurrentCohort)
        .Field("logConsole", &DeveloperTools::logConsole)
        .Field("buttonsParent", &DeveloperTools::buttonsParent)
        .Field("developerButtonPrefab", &DeveloperTools::developerButtonPrefab);
    // The entries, in the order of their buttons (the menu makes one per "Dev_" method).
    t.Method("Dev_Console", &DeveloperTools::Dev_Console)
        .Method("Dev_Show_RV", &DeveloperTools::Dev_Show_RV)
        .Method("Dev_Integration_Check", &DeveloperTools::Dev_Integration_Check)
        .Method("Dev_Adapters_Debug", &DeveloperTools::Dev_Adapters_Debug)
        .Method("Dev_Time_Scale", &DeveloperTools::Dev_Time_Scale)
        .Method("Dev_Delete_Preferences", &DeveloperTools::Dev_Delete_Preferences)
        .Method("Dev_Next_Level", &DeveloperTools::Dev_Next_Level)
        .Method("Dev_Delete_Saves", &DeveloperTools::Dev_Delete_Saves)
        .Method("Dev_iOS_ATT", &DeveloperTools::Dev_iOS_ATT)
        .Method("Dev_TrackInstall", &DeveloperTools::Dev_TrackInstall);
    // Registered so that they can be called by name, but without the prefix, so BuildEntryButtons
    // passes over them.
    t.Method("ShowABPanel", &DeveloperTools::ShowABPanel)
        .Method("OnABSelected", &DeveloperTools::OnABSelected)
        .Method("HideABPanel", &DeveloperTools::HideABPanel)
        .Method("ToggleButtonsWrapper", &DeveloperTools::ToggleButtonsWrapper);
}

void RegisterDevtoolsTypes() {
    RegisterType<OrvaneDeveloperButton, Behaviour>("OrvaneDeveloperButton");
    RegisterType<DeveloperTools, Behaviour>("DeveloperTools");
}

} // namespace Orvane
