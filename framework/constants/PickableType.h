// The resource kinds of the game; NONE means "any kind" where a filter takes a kind.
#pragma once

#include "platform/engine/EnumNames.h"

namespace Orvane {

// Values are stored in save records and index the constants' icon array: never renumber.
enum class PickableType : int {
    NONE = 0,
    WOOD = 1,
    BRICK = 2,
    CORN = 3,
    STONE = 4,
    BREAD = 5,
    TITANIUM = 6,
    OIL = 7,
    IRIDIUM = 8,
};

} // namespace Orvane

WC_ENUM_NAMES(Orvane::PickableType, Orvane::PickableType::NONE, Orvane::PickableType::WOOD,
              Orvane::PickableType::BRICK, Orvane::PickableType::CORN, Orvane::PickableType::STONE,
              Orvane::PickableType::BREAD, Orvane::PickableType::TITANIUM, Orvane::PickableType::OIL,
              Orvane::PickableType::IRIDIUM)
