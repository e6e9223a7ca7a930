// The boat's per-level price table: slots of price lines, one slot per level of a world.
#pragma once

#include <vector>

#include "gameplay/buildings/Unlockable.h"
#include "platform/engine/TypesFwd.h"

namespace Orvane {

// One slot: the price lines of one level.
struct LevelResource {
    std::vector<Unlockable::Resource> resourceList;
    static void Describe(engine::TypeBuilder<LevelResource>& t);
};

struct LevelResourceList {
    std::vector<LevelResource> levelResources;
    static void Describe(engine::TypeBuilder<LevelResourceList>& t);
};

} // namespace Orvane
