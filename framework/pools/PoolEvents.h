// The announcements the pools listen to. The game manager raises them; the pools know nothing of
// who does.
#pragma once

#include "platform/engine/Event.h"

namespace Orvane {

struct PoolEvents {
    // Raised at the end of every level, before the old level goes: every pooled copy detaches
    // from the level and goes back to the game pool.
    static inline engine::Event<> BeforeLevelDestroy{};
};

} // namespace Orvane
