// The framework button's event trigger: decides whether a release is a click, a cancelled press
// or nothing. It honours the global input lock (Controls::InputLocked), a per-button enable flag
// and a 200-millisecond guard of game time against double clicks. The clicks themselves are the
// pointer-up entries configured on the trigger in the scene or template.
#pragma once

#include <functional>
#include <vector>

#include "platform/engine/TypesFwd.h"
#include "platform/ui/EventSystem.h"

namespace Orvane {

class ButtonBaseEventTrigger : public engine::EventTrigger {
public:
    // The pointer has left the button since it went down: the coming release is a cancel.
    bool EventCanceled = false;
    // Run on a cancelled release, in order.
    std::vector<std::function<void()>> pointerUpCanceled;
    // When the last accepted click happened, in milliseconds of game time.
    float previousClickTime = 0;
    // A disabled button gives no click and no press effect.
    bool ButtonEnabled = true;

    // Two accepted clicks of one button lie at least this far apart (milliseconds of game time).
    static constexpr float kClickGuardMs = 200;

    static void Describe(engine::TypeBuilder<ButtonBaseEventTrigger>& t);

protected:
    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerExit(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
};

// Whether the game's input is locked: the live Controls says so (none: unlocked).
bool InputLocked();

} // namespace Orvane
