// The platform's alert as the desktop host draws it: a modal box over the game with its title,
// message and buttons, on a canvas above every other. While it is up the game gets no pointer or
// key input; a click on a button or Enter (the preferred button) answers it.
#pragma once

#include <optional>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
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
    static void Clear();
};

} // namespace engine
