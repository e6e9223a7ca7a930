/*
 * Gives a button its press feel by hooking into the event trigger on the same object. Awake
 * appends its handlers to the trigger, which then decides whether a release arrives as PointerUp
 * or as PointerUpCancelled. Update is a second way to a release, for presses whose end the trigger
 * does not pass on. The held flag links these paths, and all scaling goes through ScaleGraphic.
 */
#include "framework/ui/ButtonBase.h"

#include "framework/input/Controls.h"
#include "framework/ui/ButtonBaseEventTrigger.h"
#include "platform/engine/Types.h"
#include "platform/tween/DO.h"
#include "platform/ui/Graphic.h"

namespace Orvane {

void ButtonBase::Awake() {
    eventTrigger = GetComponent<ButtonBaseEventTrigger>();
    ButtonBaseEventTrigger* trigger = eventTrigger.Get();
    if (!trigger) return;
    // The handlers hold a Ref rather than a bare pointer and resolve it on each call, so they do
    // nothing once the button has gone.
    engine::Ref<ButtonBase> self(this);
    trigger->pointerUpCanceled.push_back([self] {
        if (ButtonBase* b = self.Get()) b->PointerUpCancelled();
    });
    // After the entries configured in the scene, so that a click runs before the spring-back.
    engine::EventTrigger::Entry down;
    down.eventID = engine::EventTriggerType::PointerDown;
    down.callback.AddListener([self] {
        if (ButtonBase* b = self.Get()) b->PointerDown();
    });
    engine::EventTrigger::Entry up;
    up.eventID = engine::EventTriggerType::PointerUp;
    up.callback.AddListener([self] {
        if (ButtonBase* b = self.Get()) b->PointerUp();
    });
    trigger->triggers.push_back(std::move(down));
    trigger->triggers.push_back(std::move(up));
}

void ButtonBase::SetButtonEnabled(bool enabled) {
    if (ButtonBaseEventTrigger* trigger = eventTrigger.Get()) trigger->ButtonEnabled = enabled;
}

void ButtonBase::ScaleGraphic(float to) {
    engine::GameObject* g = gobToScale.Get();
    if (!scaleOnClick || !g) return;
    engine::Transform* t = g->transform();
    // Running tweens are finished first so that two never drive one axis. A release halfway
    // through the shrink jumps to 0.9 and then grows to 1.
    engine::Tweens::Complete(t);
    engine::DO::ScaleX(t, to, kPressTime).SetEase(engine::Ease::OutSine);
    engine::DO::ScaleY(t, to, kPressTime).SetEase(engine::Ease::OutSine);
}

void ButtonBase::PointerDown() {
    ButtonBaseEventTrigger* trigger = eventTrigger.Get();
    // The trigger forwards presses without reading its enable flag, so this test is what keeps a
    // disabled button from shrinking.
    if (InputLocked() || !trigger || !trigger->ButtonEnabled) return;
    isDown_ = true;
    trigger->EventCanceled = false;
    ScaleGraphic(kPressedScale);
}

// A click entry that disables the button runs before this, and the graphic must still grow back.
void ButtonBase::PointerUp() {
    isDown_ = false;
    if (InputLocked()) return;
    ScaleGraphic(1);
}

void ButtonBase::PointerUpCancelled() {
    isDown_ = false;
    ButtonBaseEventTrigger* trigger = eventTrigger.Get();
    engine::GameObject* g = gobToScale.Get();
    if (!trigger || !trigger->ButtonEnabled || !scaleOnClick || !g) return;
    // Finishing the shrink here matters: left running, it would be completed inside ScaleGraphic
    // and put the scale back to 0.9 after the reset to 1.
    engine::Tweens::Complete(g->transform());
    g->transform()->SetLocalScale(engine::Vector3(1));
    ScaleGraphic(1);
}

void ButtonBase::Update() {
    const Controls* controls = Controls::Instance().Get();
    // The trigger drops a release that falls within its click guard, for example 150 ms after the
    // last click; this still ends the press.
    if (isDown_ && controls && controls->TouchUp) PointerUp();
}

void ButtonBase::ToggleGrey(bool toggle) {
    if (engine::Image* image = imageToGrey.Get())
        image->color = toggle ? engine::Color(1, 1, 1, 1) : engine::Color(0.5f, 0.5f, 0.5f, 1);
}

void ButtonBase::Describe(engine::TypeBuilder<ButtonBase>& t) {
    t.Field("scaleOnClick", &ButtonBase::scaleOnClick)
        .Field("imageToGrey", &ButtonBase::imageToGrey)
        .Field("gobToScale", &ButtonBase::gobToScale);
    t.Method("ToggleGrey", &ButtonBase::ToggleGrey);
}

} // namespace Orvane
