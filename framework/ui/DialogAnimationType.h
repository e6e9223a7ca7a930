// The five motions by which a dialog enters and leaves the screen (BaseDialog builds them).
#pragma once

#include "platform/engine/EnumNames.h"

namespace Orvane {

enum class DialogAnimationType {
    FADE = 0,              // alpha 0 to 1 in place, and back
    MOVE_BOT = 1,          // rises from below the screen, leaves downward
    INSTANT_AND_SCALE = 2, // appears in place with a small scale pulse, leaves by growing a little
    MOVE_FROM_LEFT = 3,    // enters from the left, leaves to the right
    MOVE_FROM_TOP = 4,     // enters from above, leaves downward
};

} // namespace Orvane

WC_ENUM_NAMES(Orvane::DialogAnimationType, Orvane::DialogAnimationType::FADE,
              Orvane::DialogAnimationType::MOVE_BOT, Orvane::DialogAnimationType::INSTANT_AND_SCALE,
              Orvane::DialogAnimationType::MOVE_FROM_LEFT, Orvane::DialogAnimationType::MOVE_FROM_TOP)
