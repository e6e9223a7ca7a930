// The base of every modal dialog. A dialog is made from its class's template by DialogMgr,
// shown one at a time over the dimmer, animated in and out by its DialogAnimationType and
// destroyed when its exit ends. The entry and exit are sequences of timed steps built once when
// the dialog wakes; every step and tween runs on game time.
#pragma once

#include <string>

#include "framework/ui/DialogAnimationType.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"
#include "platform/tween/Tween.h"

namespace engine {
class CanvasGroup;
class RectTransform;
} // namespace engine

namespace Orvane {

class BaseDialog : public engine::Behaviour {
public:
    // The dialog's own canvas group and rect transform, taken when it wakes.
    engine::CanvasGroup* canvasGroup() const;
    void SetCanvasGroup(engine::CanvasGroup* group);
    engine::RectTransform* thisRectTransform() const;
    void SetThisRectTransform(engine::RectTransform* rect);

    // The entry and exit sequences, built when the dialog wakes and paused until used.
    engine::Sequence inSequence;
    engine::Sequence outSequence;
    // Local positions in the dialog canvas: where the dialog rests while shown, and where it is
    // put when it starts to show.
    engine::Vector3 showingPosition{0};
    engine::Vector3 hidingPosition{0};
    // True from the moment the dialog is shown until its exit ends.
    bool IsActive() const { return isActive_; }
    void SetIsActive(bool active) { isActive_ = active; }
    // The back key and taps on the dimmer may close the dialog (set when the entry ends).
    bool backButtonHideAvailable = false;

    // Just before the manager activates the dialog's object.
    virtual void OnBeforeActivation() {}
    virtual DialogAnimationType GetAnimationType() const = 0;
    // Whether the dimmer fades in while this dialog shows.
    virtual bool ShouldShowBackgrund() const { return true; }
    // Whether the back key and taps on the dimmer close the dialog.
    virtual bool HidesOnBackClicked() const { return false; }

    // Asks the manager to show the dialog: at once when nothing is up, else after the queue.
    void RequestShow();
    // The manager's show: OnShow, the hiding position, drawn on top, the entry from its start.
    void DialogMgrShow();
    // Stops the entry, starts the exit; `immediate` runs the whole exit within the call.
    void Hide(bool immediate);
    // Runs the rest of a playing entry at once (nothing calls it).
    void ShowImmediatelyIfShowing();
    // A tap on the dimmer: closes the dialog when both the entry has ended and it allows it.
    void OnDialogBackgroundClicked();

    // The template check: the first authored field that this dialog needs and that names
    // nothing (with its index for a list), or empty when every one is set. The manager does not
    // show a dialog whose template fails it.
    virtual std::string MissingField() const;

    // The entry and exit times and eases of the base (seconds; Penner's expo curves).
    static constexpr float kDefaultAnimationTime = 0.6f;

    static void Describe(engine::TypeBuilder<BaseDialog>& t);

protected:
    // When the dialog is shown, before it is placed.
    virtual void OnShow() {}
    // First thing in Hide.
    virtual void OnHide() {}
    // Last thing when the dialog wakes, after the sequences are built.
    virtual void OnAwake() {}
    // The steps at the start and end of the entry and of the exit. Overrides run these first.
    virtual void InAnimationStarted();
    virtual void InAnimationEnded();
    virtual void OutAnimationStarted();
    virtual void OutAnimationEnded();
    virtual float AnimationInTime() const { return kDefaultAnimationTime; }
    virtual float AnimationOutTime() const { return kDefaultAnimationTime; }
    virtual engine::Ease AnimationInEaseType() const { return engine::Ease::OutExpo; }
    virtual engine::Ease AnimationOutEaseType() const { return engine::Ease::InExpo; }

    // Takes its components, builds both sequences and places its positions; then OnAwake.
    void Awake() override;
    // The back key closes the dialog under the same conditions as a tap on the dimmer.
    void Update() override;
    // Both sequences stop; their steps that have not run are dropped.
    void OnDestroy() override;

private:
    void BuildSequences();
    engine::Ref<engine::CanvasGroup> canvasGroup_;
    engine::Ref<engine::RectTransform> thisRectTransform_;
    bool isActive_ = false;
};

} // namespace Orvane
