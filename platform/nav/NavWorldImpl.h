#pragma once

// Internals shared by NavWorld and NavAgentState; not part of the module's interface.

#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "platform/nav/NavWorld.h"

namespace nav {

// Polygons in one planned corridor; a walk across a large level stays well below it.
inline constexpr int kMaxPathPolys = 2048;
// Corner points of one straight path.
inline constexpr int kMaxCorners = 512;

// The query filter that lets through the areas whose bits are set in areaMask.
dtQueryFilter MakeFilter(int areaMask);

struct NavWorld::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;

    // What the present tiles were built with; a Rebuild with other values builds everything.
    AgentSettings agent;
    VoxelSettings voxels;
    glm::vec3 boundsMin{0.0f};
    glm::vec3 boundsMax{0.0f};
    int tilesX = 0;
    int tilesZ = 0;
    std::vector<std::uint64_t> tileHashes; // per tile, row by row along x; 0 = must build

    std::uint64_t revision = 0;
    BuildStats stats;

    ~Impl();
    void Free();

    // Half size (m) of the box around a point in which agents and path ends look for the mesh.
    glm::vec3 QueryHalfExtents() const;
    // Nearest polygon of the mesh to point inside the box point +- halfExtents.
    bool FindNearest(glm::vec3 point, glm::vec3 halfExtents, const dtQueryFilter& filter, dtPolyRef& ref,
                     glm::vec3& nearest) const;
    // Polygon corridor from start to end; reachedEnd is end, or the closest reachable point on a Partial.
    PathStatus PlanCorridor(dtPolyRef startRef, glm::vec3 start, dtPolyRef endRef, glm::vec3 end,
                            const dtQueryFilter& filter, std::vector<dtPolyRef>& polys,
                            glm::vec3& reachedEnd) const;
    // Corner points of the straight path through a corridor, start and end included.
    bool StraightPath(glm::vec3 start, glm::vec3 end, const std::vector<dtPolyRef>& polys,
                      std::vector<glm::vec3>& corners) const;
};

} // namespace nav
