/*
 * Forwards the static query to the shared NavWorld, reordering its arguments to suit.
 */
#include "platform/nav/NavMesh.h"

namespace nav {

bool NavMesh::SamplePosition(glm::vec3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask) {
    return NavWorld::Instance().SamplePosition(sourcePosition, maxDistance, areaMask, hit);
}

} // namespace nav
