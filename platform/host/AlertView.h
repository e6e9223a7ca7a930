// The platform's alert as the desktop host draws it: a modal box over the game with its title,
// message and buttons, on a canvas above every other. While it is up the game gets no pointer or
// key input; a click on a button or Enter (the preferred button) answers it.
#pragma once

#include <optional>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/input/Input.h"
#include "platform/ui/NativeAlert.h"

namespace engine {

class GameObject;

class AlertView {
public:
    // Builds, rebuilds or removes the box so that it shows the alert up now (call once a frame,
    // after the frame's updates).
    static void Sync();
    // A click at a screen point (pixels from the bottom-left): the button under it, if any.
    static std::optional<AlertButton> ButtonAt(Vector2 screen);
    // Whether the box is up and takes the input.
    static bool IsUp();
    // A left click at a screen point: taps the button under it; true when one was tapped.
    static bool Click(Vector2 screen);
    // A key going down while the box is up: Enter taps the preferred button, Escape (the back
    // key) closes a cancelable alert; true when the alert was answered.
    static bool Key(KeyCode key);
    static void Clear();
};

} // namespace engine
