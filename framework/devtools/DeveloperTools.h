// The developer menu: a debug overlay that the first scene keeps for the whole run when its
// developer object is active there (which switches debug mode on). Its entry buttons are made
// from its data-callable methods whose names begin with "Dev_", in the order they are described,
// so adding an entry is adding such a method. Beside the entries it shows the total playtime, a
// panel to choose the player's test cohort before the analytics start, and the log console.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace engine {
class Button;
class EventSystem;
class Image;
class LogConsole;
class RectTransform;
class Scene;
class Text;
} // namespace engine

namespace Orvane {

// The template of an entry button: its label and its clickable button; no behaviour of its own.
class OrvaneDeveloperButton : public engine::Behaviour {
public:
    engine::Ref<engine::Text> text;
    engine::Ref<engine::Button> button;

    static void Describe(engine::TypeBuilder<OrvaneDeveloperButton>& t);
};

class DeveloperTools : public engine::Behaviour {
public:
    // Debug mode, decided once per launch by the first scene; false when the game scene is opened
    // directly.
    static inline bool DebugMode = false;

    // ---- set in the menu's template ----
    // The panel of the entry buttons, shown and hidden by ToggleButtonsWrapper.
    engine::Ref<engine::GameObject> buttonsWrapper;
    // The menu's own UI event system, dropped when the second scene brings the game's.
    engine::Ref<engine::EventSystem> eventSystem;
    engine::Ref<engine::Text> totalPlaytimeText;
    engine::Ref<engine::GameObject> ABPanel;
    // The note shown on the cohort panel once the analytics have started.
    engine::Ref<engine::GameObject> ABPanelAlreadyInitializedText;
    // One per possible cohort, each bound to OnABSelected with its index; backgrounds and labels
    // in the same order.
    std::vector<engine::Ref<engine::GameObject>> ABButtons;
    std::vector<engine::Ref<engine::Image>> ABButtonsBGs;
    std::vector<engine::Ref<engine::Text>> ABButtonsTexts;
    engine::Ref<engine::Text> ABPanelCurrentCohort;
    engine::Ref<engine::LogConsole> logConsole;
    // Where the entry buttons are made, and the template they are made from.
    engine::Ref<engine::RectTransform> buttonsParent;
    engine::Ref<OrvaneDeveloperButton> developerButtonPrefab;

    // ---- the entries, in the order of their buttons ----
    void Dev_Console();
    void Dev_Show_RV();
    void Dev_Integration_Check();
    void Dev_Adapters_Debug();
    void Dev_Time_Scale();
    void Dev_Delete_Preferences();
    void Dev_Next_Level();
    void Dev_Delete_Saves();
    void Dev_iOS_ATT();
    void Dev_TrackInstall();

    // ---- bound to the menu's other buttons ----
    void ShowABPanel();
    void OnABSelected(int index);
    void HideABPanel();
    void ToggleButtonsWrapper();

    // A button's label: the method's name without "Dev_", each "_" a line break.
    static std::string EntryLabel(std::string_view methodName);
    // "AB Cohort:\n" and the stored cohort, or "NOT SET YET" while it is "Default".
    static std::string CohortText();
    // The referrer that the install-registration entry sends: an ad network's tag, "_" and a UUID.
    static constexpr const char* kTestReferrer = "unityads_3f2b8c1e-7d4a-4e9b-a6f0-12c5d8e9b7a4";

    static void Describe(engine::TypeBuilder<DeveloperTools>& t);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void UpdateCohortText();
    void OnSceneLoaded(engine::Scene* scene);
    void BuildEntryButtons();
};

// Registers the developer tools' types; safe to call more than once.
void RegisterDevtoolsTypes();

} // namespace Orvane
