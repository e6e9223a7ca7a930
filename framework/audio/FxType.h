// The game's sound effects and the ways a request of one may be throttled.
#pragma once

#include <cstdint>

#include "platform/engine/EnumNames.h"

namespace Orvane {

// Every sound effect of the game. A value's name is also the name of its clip under
// "Sounds/FX/".
enum class FxType : int32_t {
    NONE = 0, // no sound; a request of it is ignored
    SAMPLE_1 = 1,
    STACK_1 = 2,
    STACK_2 = 3,
    STACK_3 = 4,
    STACK_4 = 5,
    WOOD1 = 6, // WOOD1 to WOOD6: the chops RandomWoodChopType draws from
    WOOD2 = 7,
    WOOD3 = 8,
    WOOD4 = 9,
    WOOD5 = 10,
    WOOD6 = 11,
    LEVEL_WIN_1 = 12,
    LEVEL_WIN_2 = 13,
    LEVEL_FAILED = 14,
    BRIDGE_BREAK = 15,
    NEW_PLATFORM_UNLOCKED = 16,
    NEW_PLATFORM_REACHED = 17,
    CHARACTER_HIT = 18,
    COLLECT_COIN = 19,
    LEVEL_COMPLETED_COUNTDOWN = 20,
    LEVEL_COMPLETED_COUNTDOWN_2 = 21,
    GAME_COUNTDOWN = 22,
    STACK_NEW = 23,
    STACK_NEW_2 = 24,
    PICK_HIT = 25,
    UNLOCK_BUILDING = 26,
    FARM_MACHINE = 27,
    APPLE = 28,
    COLLECT = 29, // plays on the collect sound's own source
    WOOD = 30,
    DELIVER = 31, // plays on the deliver sound's own source
    LUMBERMAN_SPAWN = 32,
    PLAYER_JUMP = 33,
    OIL_SPLASH = 34,
    IRIDIUM_BREAK_1 = 35,
    IRIDIUM_BREAK_2 = 36,
    IRIDIUM_BREAK_3 = 37,
    IRIDIUM_BREAK_4 = 38,
    WEAPON_UNLOCKED = 39,
    TREASURE_CHEST_AD = 40,
    TREASURE_CHEST_OPEN = 41,
    TREASURE_CHEST_SPAWN = 42,
    TREASURE_CHEST_POP = 43,
};

// The number of FxType values (NONE included).
inline constexpr int kFxTypeCount = 44;

// How a request is throttled per type.
enum class FxPlayMode : int32_t {
    SINGLE = 0, // refused while the clip of the type's last accepted request would still play
    FRAME = 1,  // at most one accepted request per type per frame
    // Any other value throttles nothing.
};

} // namespace Orvane

WC_ENUM_NAMES(Orvane::FxType, Orvane::FxType::NONE, Orvane::FxType::SAMPLE_1, Orvane::FxType::STACK_1,
              Orvane::FxType::STACK_2, Orvane::FxType::STACK_3, Orvane::FxType::STACK_4,
              Orvane::FxType::WOOD1, Orvane::FxType::WOOD2, Orvane::FxType::WOOD3, Orvane::FxType::WOOD4,
              Orvane::FxType::WOOD5, Orvane::FxType::WOOD6, Orvane::FxType::LEVEL_WIN_1,
              Orvane::FxType::LEVEL_WIN_2, Orvane::FxType::LEVEL_FAILED, Orvane::FxType::BRIDGE_BREAK,
              Orvane::FxType::NEW_PLATFORM_UNLOCKED, Orvane::FxType::NEW_PLATFORM_REACHED,
              Orvane::FxType::CHARACTER_HIT, Orvane::FxType::COLLECT_COIN,
              Orvane::FxType::LEVEL_COMPLETED_COUNTDOWN, Orvane::FxType::LEVEL_COMPLETED_COUNTDOWN_2,
              Orvane::FxType::GAME_COUNTDOWN, Orvane::FxType::STACK_NEW, Orvane::FxType::STACK_NEW_2,
              Orvane::FxType::PICK_HIT, Orvane::FxType::UNLOCK_BUILDING, Orvane::FxType::FARM_MACHINE,
              Orvane::FxType::APPLE, Orvane::FxType::COLLECT, Orvane::FxType::WOOD, Orvane::FxType::DELIVER,
              Orvane::FxType::LUMBERMAN_SPAWN, Orvane::FxType::PLAYER_JUMP, Orvane::FxType::OIL_SPLASH,
              Orvane::FxType::IRIDIUM_BREAK_1, Orvane::FxType::IRIDIUM_BREAK_2,
              Orvane::FxType::IRIDIUM_BREAK_3, Orvane::FxType::IRIDIUM_BREAK_4,
              Orvane::FxType::WEAPON_UNLOCKED, Orvane::FxType::TREASURE_CHEST_AD,
              Orvane::FxType::TREASURE_CHEST_OPEN, Orvane::FxType::TREASURE_CHEST_SPAWN,
              Orvane::FxType::TREASURE_CHEST_POP)
WC_ENUM_NAMES(Orvane::FxPlayMode, Orvane::FxPlayMode::SINGLE, Orvane::FxPlayMode::FRAME)
