/*
 * Runs a dialog's entry and exit as two timed sequences, built once on waking and kept paused.
 * Their steps are callbacks that set the canvas group's state and start separate tweens chosen by
 * the animation type. RequestShow hands the dialog to DialogMgr, DialogMgrShow plays the entry,
 * and Hide stops the entry and plays the exit, whose last step reports back to the manager. The
 * flag backButtonHideAvailable opens closing by Escape or background click between the end of the
 * entry and the call to Hide.
 */
#include "framework/ui/BaseDialog.h"

#include "framework/ui/DialogMgr.h"
#include "platform/engine/Types.h"
#include "platform/input/Input.h"
#include "platform/tween/DO.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Orvane {

engine::CanvasGroup* BaseDialog::canvasGroup() const {
    return canvasGroup_.Get();
}
engine::RectTransform* BaseDialog::thisRectTransform() const {
    return thisRectTransform_.Get();
}
void BaseDialog::SetCanvasGroup(engine::CanvasGroup* group) {
    canvasGroup_ = group;
}
void BaseDialog::SetThisRectTransform(engine::RectTransform* rect) {
    thisRectTransform_ = rect;
}

// Names the first component that is missing, so a dialog lacking both reports canvasGroup alone.
std::string BaseDialog::MissingField() const {
    if (!GetComponent<engine::CanvasGroup>()) return "canvasGroup";
    if (!GetComponent<engine::RectTransform>()) return "thisRectTransform";
    return {};
}

void BaseDialog::Awake() {
    thisRectTransform_ = GetComponent<engine::RectTransform>();
    canvasGroup_ = GetComponent<engine::CanvasGroup>();
    if (engine::CanvasGroup* group = canvasGroup_.Get()) {
        group->interactable = true;
        // Until the entry starts, the waiting dialog lets clicks through to what lies behind it.
        group->blocksRaycasts = false;
        group->alpha = GetAnimationType() == DialogAnimationType::FADE ? 0.0f : 1.0f;
    }
    BuildSequences();
    // Flattened after BuildSequences has set both positions. The steps read these fields when they
    // run, so they see the flattened values.
    hidingPosition.z = 0;
    showingPosition.z = 0;
    // Runs last, so a subclass finds the components cached and the sequences built.
    OnAwake();
}

void BaseDialog::BuildSequences() {
    inSequence = engine::DO::Sequence().SetTarget(this);
    inSequence.Pause();
    outSequence = engine::DO::Sequence().SetTarget(this);
    outSequence.Pause();
    // Read once: later changes of the times do not reach the sequences.
    const float tIn = AnimationInTime();
    // The ease types, by contrast, are asked for when the steps run.
    const float tOut = AnimationOutTime();
    engine::Transform* t = transform();
    DialogMgr* mgr = DialogMgr::Instance().Get();
    // Without a manager every point becomes zero, and a moving dialog then enters, stands and
    // leaves at the same place. The pointer is used only during this call; no step keeps it.
    auto pct = [mgr](float x, float y) { return mgr ? mgr->Pct(x, y) : engine::Vector3(0); };

    const DialogAnimationType type = GetAnimationType();
    // Added ahead of the type's own steps at time 0, because it sets the alpha or position from
    // which their tweens start.
    inSequence.InsertCallback(0, [this] { InAnimationStarted(); });
    outSequence.InsertCallback(0, [this] { OutAnimationStarted(); });
    switch (type) {
    case DialogAnimationType::FADE: {
        hidingPosition = showingPosition = engine::Vector3(0);
        auto fade = [this](float to, float time, engine::Ease ease) {
            // The group is fetched anew when the step runs; if it is gone, the fade is skipped.
            engine::CanvasGroup* group = canvasGroup_.Get();
            if (!group) return;
            engine::DO::Float(&group->alpha, to, time, group).SetEase(ease);
        };
        inSequence.InsertCallback(0, [this, fade, tIn] { fade(1, tIn, AnimationInEaseType()); });
        outSequence.InsertCallback(0, [this, fade, tOut] { fade(0, tOut, AnimationOutEaseType()); });
        break;
    }
    case DialogAnimationType::INSTANT_AND_SCALE: {
        hidingPosition = showingPosition = engine::Vector3(0);
        // A small pulse of the default ease: up to 1.02, down to 0.99, back to 1.
        const float pulse = 0.33f * tIn;
        inSequence.InsertCallback(0, [this, t, pulse] {
            t->SetLocalScale(engine::Vector3(1));
            t->SetLocalPosition(showingPosition);
            engine::DO::Scale(t, 1.02f, pulse);
        });
        // With an entry time of 0.3 s each pulse lasts 0.099 s: they start at 0, 0.099 and 0.198
        // and finish at 0.297, just before the end step.
        inSequence.InsertCallback(pulse, [t, pulse] { engine::DO::Scale(t, 0.99f, pulse); });
        inSequence.InsertCallback(0.66f * tIn, [t, pulse] { engine::DO::Scale(t, 1.0f, pulse); });
        // Alpha stays 1 on the way out: the dialog vanishes when it is destroyed.
        outSequence.InsertCallback(
            0, [this, t, tOut] { engine::DO::Scale(t, 1.02f, tOut).SetEase(AnimationOutEaseType()); });
        break;
    }
    case DialogAnimationType::MOVE_BOT:
    case DialogAnimationType::MOVE_FROM_LEFT:
    case DialogAnimationType::MOVE_FROM_TOP: {
        // MOVE_BOT leaves the way it came: y goes from -50 to 50 and back to -50. The other two
        // carry on across: MOVE_FROM_LEFT takes x from -50 through 50 to 150, MOVE_FROM_TOP takes
        // y from 150 through 50 to -50.
        engine::Vector3 exitTo{0};
        if (type == DialogAnimationType::MOVE_BOT) {
            hidingPosition = pct(50, -50);
            showingPosition = pct(50, 50);
            exitTo = hidingPosition;
            // This is a separate copy, which the flattening in Awake does not reach.
            exitTo.z = 0;
        } else if (type == DialogAnimationType::MOVE_FROM_LEFT) {
            hidingPosition = pct(-50, 50);
            showingPosition = pct(50, 50);
            exitTo = pct(150, 50);
            exitTo.z = 0;
        } else {
            hidingPosition = pct(50, 150);
            showingPosition = pct(50, 50);
            exitTo = pct(50, -50); // with the z that the point transform gives
        }
        inSequence.InsertCallback(0, [this, t, tIn] {
            engine::DO::LocalMove(t, showingPosition, tIn).SetEase(AnimationInEaseType());
        });
        // exitTo is a local, so the step holds its value, while the entry step reads
        // showingPosition from the dialog.
        outSequence.InsertCallback(0, [this, t, exitTo, tOut] {
            engine::DO::LocalMove(t, exitTo, tOut).SetEase(AnimationOutEaseType());
        });
        break;
    }
    }
    // The end steps go by the sequence's clock and do not wait for the tweens. They are added
    // last, behind the other steps even when a time is 0.
    inSequence.InsertCallback(tIn, [this] { InAnimationEnded(); });
    outSequence.InsertCallback(tOut, [this] { OutAnimationEnded(); });
}

void BaseDialog::InAnimationStarted() {
    engine::CanvasGroup* group = canvasGroup_.Get();
    if (GetAnimationType() == DialogAnimationType::FADE) {
        if (group) group->alpha = 0;
    } else {
        transform()->SetLocalPosition(hidingPosition);
        if (group) group->alpha = 1;
    }
    // The dialog catches clicks from the first moment but its controls do not answer until the
    // entry ends, so nothing behind it is pressed meanwhile.
    if (group) {
        group->blocksRaycasts = true;
        group->interactable = false;
    }
}

void BaseDialog::InAnimationEnded() {
    if (engine::CanvasGroup* group = canvasGroup_.Get()) group->interactable = true;
    // From here on Escape and background clicks may close the dialog; during the entry they are
    // ignored.
    backButtonHideAvailable = true;
}

void BaseDialog::OutAnimationStarted() {
    if (engine::CanvasGroup* group = canvasGroup_.Get()) {
        group->interactable = false;
        group->blocksRaycasts = false;
    }
}

void BaseDialog::OutAnimationEnded() {
    if (engine::CanvasGroup* group = canvasGroup_.Get()) group->blocksRaycasts = false;
    // The manager is told first, so isActive_ is still true while it handles the closing.
    if (DialogMgr* mgr = DialogMgr::Instance().Get()) mgr->OnDialogClosed(this);
    isActive_ = false;
}

// Without a manager the request is dropped and the dialog stays hidden.
void BaseDialog::RequestShow() {
    if (DialogMgr* mgr = DialogMgr::Instance().Get()) mgr->DialogShowRequested(this);
}

void BaseDialog::DialogMgrShow() {
    OnShow();
    transform()->SetLocalPosition(hidingPosition);
    // The last sibling is drawn over the others under the same parent.
    transform()->SetAsLastSibling();
    // Paused at its start since the dialog woke: playing it starts it from the beginning.
    inSequence.Play();
    isActive_ = true;
}

void BaseDialog::Hide(bool immediate) {
    // Cleared first, so a further Escape or background click during the exit does not call Hide
    // again.
    backButtonHideAvailable = false;
    OnHide();
    // An unfinished entry never reaches its end step; the tweens it started run on.
    inSequence.Kill(false);
    // A handle whose exit already ran is inert, so a second Hide closes nothing twice.
    outSequence.Play();
    // Jumps to the end of the exit instead of letting its time run.
    if (immediate) outSequence.Complete(true);
}

void BaseDialog::ShowImmediatelyIfShowing() {
    // A dialog not yet shown, or one whose entry has finished, is left as it is.
    if (isActive_ && inSequence.IsPlaying()) inSequence.Complete(true);
}

void BaseDialog::OnDialogBackgroundClicked() {
    if (backButtonHideAvailable && HidesOnBackClicked()) Hide(false);
}

void BaseDialog::Update() {
    if (backButtonHideAvailable && engine::Input::GetKeyDown(engine::KeyCode::Escape) && HidesOnBackClicked())
        Hide(false);
}

void BaseDialog::OnDestroy() {
    // The steps hold a pointer to this dialog, so neither sequence may outlive it. Both are
    // dropped where they stand.
    inSequence.Kill(false);
    outSequence.Kill(false);
}

void BaseDialog::Describe(engine::TypeBuilder<BaseDialog>& t) {
    // A close button of a template calls Hide with false.
    t.Method("Hide", &BaseDialog::Hide);
}

} // namespace Orvane
