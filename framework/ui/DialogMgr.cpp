/*
 * Runs the life of a dialog from template to destruction. FindPrefab picks a checked template from
 * the constants, CreateFrom copies it under the canvas, and a later show request either opens the
 * copy or queues it. ShowDialog puts it on screen, and when its exit ends OnDialogClosed destroys
 * it and shows the next one. The active flag stays true across that handover, so requests made in
 * between join the queue.
 */
#include "framework/ui/DialogMgr.h"

#include <algorithm>

#include "framework/constants/Const.h"
#include "framework/ui/DialogBackground.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Types.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Orvane {

namespace {

std::string ConstFile() {
    return (engine::Resources::DataRoot() / "const.json").string();
}

std::string TemplateFile(const engine::TemplateRef& ref) {
    return (engine::Resources::DataRoot() / (ref.Path() + ".json")).string();
}

std::string SceneFile(const engine::GameObject& g) {
    const engine::Scene* scene = g.scene();
    return (engine::Resources::DataRoot() / "scenes" / ((scene ? scene->name : std::string("?")) + ".json"))
        .string();
}

} // namespace

void DialogMgr::Awake() {
    SceneSingleton<DialogMgr>::Awake();
    // The scene wires the canvas, its raycaster and the dimmer; without them no dialog can show.
    const char* missing = !currentCanvas             ? "currentCanvas"
                          : !currentGraphicRaycaster ? "currentGraphicRaycaster"
                          : !dialogBackground        ? "dialogBackground"
                                                     : nullptr;
    if (missing)
        throw engine::LoadError(SceneFile(*gameObject()) + ": object \"" + gameObject()->Path() +
                                "\": field \"" + missing + "\": is not set");
}

// Scales the percentages to pixels, projects that point onto the canvas plane and converts it to
// canvas space. On a 1080 by 1920 screen (50, -50) becomes pixel (540, -960). With no canvas, or
// no point on the plane, the result is the zero vector.
engine::Vector3 DialogMgr::Pct(float x, float y) const {
    engine::Canvas* canvas = currentCanvas.Get();
    if (!canvas) return engine::Vector3(0);
    const engine::Vector2 screen(static_cast<float>(engine::Screen::width()) * x / 100.0f,
                                 static_cast<float>(engine::Screen::height()) * y / 100.0f);
    // The conversion below reads the canvas's placement, so that is brought up to date first.
    canvas->UpdatePlacement();
    const std::optional<engine::Vector3> onPlane = canvas->ScreenToPlane(screen);
    if (!onPlane) return engine::Vector3(0);
    return canvas->transform()->InverseTransformPoint(*onPlane);
}

// Walks the list from index 0 and returns the first template that passed its check and satisfies
// the test. A broken template is skipped, so a later one of the same class can still serve.
BaseDialog* DialogMgr::FindPrefab(DialogTest isA) {
    Constants::Generated::Dialogs* holder = Constants::Const::Dialogs();
    if (!holder) return nullptr;
    for (size_t i = 0; i < holder->dialogs.size(); ++i) {
        const engine::TemplateRef& ref = holder->dialogs[i];
        // A template that does not build has logged why (its file, object and field).
        engine::GameObject* root = ref.Get();
        if (!root) continue;
        BaseDialog* dialog = root->GetComponent<BaseDialog>();
        // The instance id is the key under which the check result is remembered across calls.
        const int id = root->GetInstanceID();
        auto seen =
            std::find_if(checked_.begin(), checked_.end(), [id](const auto& c) { return c.first == id; });
        if (seen == checked_.end()) {
            // Each template is checked once, when first looked at.
            bool ok = true;
            if (!dialog) {
                ok = false;
                engine::Debug::LogError(ConstFile() + ": object \"Const/dialogs\": field \"dialogs[" +
                                        std::to_string(i) + "]\": template \"" + ref.Path() +
                                        "\" carries no dialog");
            } else if (std::string field = dialog->MissingField(); !field.empty()) {
                ok = false;
                engine::Debug::LogError(TemplateFile(ref) + ": object \"" + root->Path() + "\": field \"" +
                                        field + "\": names no object; the dialog is left out");
            }
            // Failures are remembered as well, so a bad template logs its error once and is passed
            // over quietly afterwards.
            checked_.emplace_back(id, ok);
            seen = checked_.end() - 1;
        }
        // A template without a dialog never passes its check, so the test is not called with null.
        if (seen->second && isA(dialog)) return dialog;
    }
    return nullptr;
}

// The type serves only to name the wanted dialog in the error; the copy is made from the prefab
// alone.
BaseDialog* DialogMgr::CreateFrom(BaseDialog* prefab, std::type_index type) {
    engine::Canvas* canvas = currentCanvas.Get();
    if (!prefab || !canvas) {
        const engine::TypeDesc* desc = engine::TypeRegistry::Find(type);
        engine::Debug::LogError(ConstFile() +
                                ": object \"Const/dialogs\": field \"dialogs\": no template of " +
                                (desc ? desc->name : std::string("that dialog")) + "; no dialog opens");
        return nullptr;
    }
    engine::GameObject* copy = engine::Instantiate(*prefab->gameObject(), canvas->transform());
    if (!copy) return nullptr;
    // The copy stays inactive until ShowDialog activates it, so creating a dialog does not put it
    // on screen.
    copy->SetActive(false);
    copy->transform()->SetLocalScale(engine::Vector3(1));
    copy->transform()->SetLocalPosition(engine::Vector3(0));
    return copy->GetComponent<BaseDialog>();
}

void DialogMgr::DialogShowRequested(BaseDialog* dialog) {
    if (!dialog) return;
    // An empty queue is required too, so that a newcomer cannot overtake dialogs already waiting.
    if (!AreThereActiveDialogs && dialogQueue.empty())
        ShowDialog(dialog);
    else
        dialogQueue.emplace_back(dialog);
}

void DialogMgr::ShowDialog(BaseDialog* dialog) {
    // Set before any of the dialog's own code runs, so a request made from its hooks is queued
    // instead of opening a second dialog on top.
    AreThereActiveDialogs = true;
    if (engine::GraphicRaycaster* raycaster = currentGraphicRaycaster.Get()) raycaster->SetEnabled(true);
    if (DialogBackground* background = dialogBackground.Get()) {
        if (dialog->ShouldShowBackgrund())
            background->FadeIn(kBackgroundFadeTime);
        else
            background->FadeOut(kBackgroundFadeTime);
    }
    // Must precede the dialog's hooks and its show, since OnDialogClosed compares against it to
    // tell the shown dialog from a queued one.
    currentDialog = dialog;
    dialog->OnBeforeActivation();
    dialog->gameObject()->SetActive(true);
    if (engine::RectTransform* rect = dialog->GetComponent<engine::RectTransform>()) {
        // Zero offsets make the rectangle's edges meet its anchors. This comes before
        // DialogMgrShow, which then moves the dialog to its hiding position.
        rect->SetOffsetMin(engine::Vector2(0));
        rect->SetOffsetMax(engine::Vector2(0));
    }
    dialog->DialogMgrShow();
}

void DialogMgr::OnDialogClosed(BaseDialog* dialog) {
    if (!dialog) return;
    // Taken before the object is destroyed, because a Ref to a destroyed dialog counts as absent
    // and would no longer match.
    const bool wasCurrent = currentDialog.Get() == dialog;
    engine::GameObject* g = dialog->gameObject();
    g->SetActive(false);
    g->transform()->SetParent(nullptr);
    engine::Destroy(g);
    // A queued dialog closed before its turn (ClearQueue) leaves the shown one and the queue be.
    if (!wasCurrent) return;
    // Drop queued dialogs that have gone meanwhile.
    while (!dialogQueue.empty() && !dialogQueue.front().Get())
        dialogQueue.erase(dialogQueue.begin());
    // Nothing is waiting: the manager goes idle and the dimmer fades out. Otherwise the flag stays
    // set and ShowDialog decides the dimmer's state for the next dialog.
    if (dialogQueue.empty()) {
        AreThereActiveDialogs = false;
        if (DialogBackground* background = dialogBackground.Get()) background->FadeOut(kBackgroundFadeTime);
        return;
    }
    BaseDialog* next = dialogQueue.front().Get();
    // Removed before it is shown, so the queue holds only dialogs still waiting when the next
    // one's hooks run.
    dialogQueue.erase(dialogQueue.begin());
    ShowDialog(next);
}

void DialogMgr::OnDialogBackgroundClicked() {
    if (BaseDialog* dialog = currentDialog.Get()) dialog->OnDialogBackgroundClicked();
}

void DialogMgr::ClearQueue() {
    std::vector<engine::Ref<BaseDialog>> queued;
    // The queue is emptied into a local list first, so closing a dialog cannot change the list
    // being walked.
    queued.swap(dialogQueue);
    for (auto& ref : queued)
        if (BaseDialog* dialog = ref.Get()) dialog->Hide(true);
    AreThereActiveDialogs = false;
}

void DialogMgr::HideDialogBackground() {
    if (DialogBackground* background = dialogBackground.Get()) background->FadeOut(0);
}

void DialogMgr::Describe(engine::TypeBuilder<DialogMgr>& t) {
    t.Field("currentCanvas", &DialogMgr::currentCanvas)
        .Field("currentGraphicRaycaster", &DialogMgr::currentGraphicRaycaster)
        .Field("dialogBackground", &DialogMgr::dialogBackground);
}

} // namespace Orvane
