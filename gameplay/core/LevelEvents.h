// The level's announcements. The game manager raises them; every gameplay module may listen
// without knowing the game manager.
#pragma once

#include "platform/engine/Event.h"

namespace Orvane {

struct LevelEvents {
    // Raised by every level load after the new level is built.
    static inline engine::Event<> OnLevelLoaded{};
    // Raised first by every level load, before the old level goes (the pools hear it through
    // PoolEvents::BeforeLevelDestroy, raised right after).
    static inline engine::Event<> BeforeLevelDestroy{};
    // Raised by the extra-tree offer's reward.
    static inline engine::Event<> OnExtraTreeAdded{};
    // Raised by the extra-worker offer's reward.
    static inline engine::Event<> OnExtraLumbermanAdded{};
};

} // namespace Orvane
