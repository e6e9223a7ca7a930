// The dialog manager of the game scene: makes dialogs from the templates of the constants asset
// (Const::Dialogs), shows them one at a time in first-in, first-out order over the dimmer, and
// tells the rest of the game whether a dialog is up.
#pragma once

#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "framework/base/SceneSingleton.h"
#include "framework/ui/BaseDialog.h"
#include "platform/engine/TypesFwd.h"

namespace engine {
class Canvas;
class GraphicRaycaster;
} // namespace engine

namespace Orvane {

class DialogBackground;

class DialogMgr : public SceneSingleton<DialogMgr> {
public:
    // The parent of every dialog; its transform defines the dialogs' local positions.
    engine::Ref<engine::Canvas> currentCanvas;
    // The canvas's raycaster, switched on whenever a dialog is shown (never off here).
    engine::Ref<engine::GraphicRaycaster> currentGraphicRaycaster;
    // The dimmer behind the dialogs.
    engine::Ref<DialogBackground> dialogBackground;
    // True from the first show until the last queued dialog has closed.
    bool AreThereActiveDialogs = false;
    // Dialogs waiting to be shown, oldest first.
    std::vector<engine::Ref<BaseDialog>> dialogQueue;
    // The dialog shown last; not cleared when it closes (a destroyed one counts as absent).
    engine::Ref<BaseDialog> currentDialog;

    // A new dialog of class T from its template, inactive under the dialog canvas at scale 1 and
    // the canvas's origin; null (and an error naming the constants file, the holder and the
    // field) when the constants hold no usable template of T. Shown only on RequestShow.
    template <typename T>
    T* Create() {
        BaseDialog* prefab =
            FindPrefab([](const BaseDialog* d) { return dynamic_cast<const T*>(d) != nullptr; });
        return dynamic_cast<T*>(CreateFrom(prefab, typeid(T)));
    }
    // The template of the first element of the constants' dialog list, from index 0, whose
    // dialog is a T or derives from it; null when none is.
    template <typename T>
    BaseDialog* GetPrefab() {
        return FindPrefab([](const BaseDialog* d) { return dynamic_cast<const T*>(d) != nullptr; });
    }

    // Shows the dialog at once when nothing is up and nothing waits; otherwise queues it.
    void DialogShowRequested(BaseDialog* dialog);
    // Called by a dialog's exit-ended step: destroys it, then shows the next queued one or
    // brings the manager back to idle.
    void OnDialogClosed(BaseDialog* dialog);
    // Forwards a tap on the dimmer to the current dialog when it is live.
    void OnDialogBackgroundClicked();
    // Closes every queued dialog at once, leaving the shown one and the dimmer as they are
    // (nothing calls it).
    void ClearQueue();
    // Does nothing (nothing calls it).
    void OnDialogOpened(BaseDialog*) {}
    // Fades the dimmer out at once (nothing calls it).
    void HideDialogBackground();

    // The point x % across and y % up the screen (values beyond 0..100 lie off it) on the dialog
    // canvas's plane, in the canvas's local space: (50, 50) is the screen's centre, (50, -50)
    // one whole screen height below it.
    engine::Vector3 Pct(float x, float y) const;

    // The dimmer's fades when a dialog shows and when the last one closes (seconds).
    static constexpr float kBackgroundFadeTime = 0.35f;

    static void Describe(engine::TypeBuilder<DialogMgr>& t);

protected:
    // Checks the scene wiring (canvas, raycaster, dimmer): a missing one fails the load.
    void Awake() override;

private:
    using DialogTest = bool (*)(const BaseDialog*);
    BaseDialog* FindPrefab(DialogTest isA);
    BaseDialog* CreateFrom(BaseDialog* prefab, std::type_index type);
    void ShowDialog(BaseDialog* dialog);
    // Template roots already checked, by instance id: whether each passed.
    std::vector<std::pair<int, bool>> checked_;
};

} // namespace Orvane
