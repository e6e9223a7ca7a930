#include "framework/ui/ButtonBaseEventTrigger.h"

#include <cmath>

#include "framework/input/Controls.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"

namespace Orvane {

bool InputLocked() {
    const Controls* controls = Controls::Instance().Get();
    return controls && controls->InputLocked;
}

void ButtonBaseEventTrigger::OnPointerDown(engine::PointerEventData& data) {
    if (InputLocked()) return;
    EventCanceled = false;
    EventTrigger::OnPointerDown(data);
}

void ButtonBaseEventTrigger::OnPointerExit(engine::PointerEventData& data) {
    if (InputLocked()) return;
    EventCanceled = true;
    EventTrigger::OnPointerExit(data);
}

void ButtonBaseEventTrigger::OnPointerUp(engine::PointerEventData& data) {
    // A press that left the button is a cancel, whatever the lock and the enable flag say. Only
    // a new press clears the flag, so sliding back on before the release still cancels.
    if (EventCanceled) {
        EventCanceled = false;
        // A cancel action may add to the list: run the ones present now.
        const auto actions = pointerUpCanceled;
        for (const auto& action : actions)
            if (action) action();
        return;
    }
    if (InputLocked() || !ButtonEnabled) return;
    const float t = engine::Time::time() * 1000.0f;
    if (std::fabs(t - previousClickTime) < kClickGuardMs) return;
    previousClickTime = t;
    // The scene's entries (the click) first, then the button's spring-back, in list order.
    EventTrigger::OnPointerUp(data);
}

void ButtonBaseEventTrigger::Describe(engine::TypeBuilder<ButtonBaseEventTrigger>& t) {
    t.Field("ButtonEnabled", &ButtonBaseEventTrigger::ButtonEnabled);
}

} // namespace Orvane
