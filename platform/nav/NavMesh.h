#pragma once

#include <glm/glm.hpp>

#include "platform/nav/NavWorld.h"

namespace nav {

// The game's static entry to the running game's navigation mesh (NavWorld::Instance()).
class NavMesh {
public:
    static constexpr int AllAreas = nav::AllAreas;

    // Nearest mesh point within maxDistance (m) of sourcePosition over the areas of areaMask.
    // On a miss hit.hit is false and hit.position is +infinity: callers that use it anyway get a
    // point no agent accepts as a destination.
    static bool SamplePosition(glm::vec3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask);
};

} // namespace nav
