// The screen aspect classes of PlatformUtils::GetAspectRatio (height over width of the view).
#pragma once

#include "platform/engine/EnumNames.h"

namespace Orvane {

// RATIO_2_2 is the class of every view that matches no other.
enum class AspectRatio : int {
    RATIO_9_16 = 0,
    RATIO_3_5 = 1,
    RATIO_3_4 = 2,
    RATIO_2_3 = 3,
    RATIO_5_8 = 4,
    RATIO_2_2 = 5,
    RATIO_19x5_9 = 6,
    RATIO_IPADPRO11 = 7,
    RATIO_20_9 = 8,
};

} // namespace Orvane

WC_ENUM_NAMES(Orvane::AspectRatio, Orvane::AspectRatio::RATIO_9_16, Orvane::AspectRatio::RATIO_3_5,
              Orvane::AspectRatio::RATIO_3_4, Orvane::AspectRatio::RATIO_2_3, Orvane::AspectRatio::RATIO_5_8,
              Orvane::AspectRatio::RATIO_2_2, Orvane::AspectRatio::RATIO_19x5_9,
              Orvane::AspectRatio::RATIO_IPADPRO11, Orvane::AspectRatio::RATIO_20_9)
