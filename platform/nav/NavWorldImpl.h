#pragma once

// Internals shared by NavWorld and NavAgentState; not part of the module's interface.

#include <array>
#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "platform/nav/NavTileBuild.h"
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

    // Room for the longest answer of a corridor or straight path query, made once: a query writes
    // here and only the polygons or corners it found are copied out, so planning does not clear
    // thousands of entries every time an agent asks for a path.
    mutable std::vector<dtPolyRef> pathRoom;
    mutable std::vector<glm::vec3> cornerRoom;

    // Tile data of earlier builds on the grid named below, by tile: the kKeptInputs latest inputs
    // each (by their sums), an empty copy for a tile without polygons.
    static constexpr std::size_t kKeptInputs = 4;
    struct KeptTile {
        std::uint64_t hash = 0;
        std::vector<unsigned char> data;
    };
    std::vector<std::array<KeptTile, kKeptInputs>> kept;
    AgentSettings keptAgent;
    VoxelSettings keptVoxels;
    glm::vec3 keptMin{0.0f};
    glm::vec3 keptMax{0.0f};
    int keptX = 0;
    int keptZ = 0;

    ~Impl();
    void Free();

    // Whether the present tiles were built on this grid.
    bool SameGrid(const AgentSettings& a, const VoxelSettings& v, glm::vec3 bmin, glm::vec3 bmax, int tx,
                  int tz) const;
    // Keeps tiles for this grid from now on (those of another grid are dropped).
    void KeepFor(const AgentSettings& a, const VoxelSettings& v, glm::vec3 bmin, glm::vec3 bmax, int tx,
                 int tz);
    // The data of the listed tiles: copies of kept ones whose input is unchanged (counted in
    // `reused`), the others voxelized and kept.
    std::vector<build::TileResult> MakeTiles(const build::Prepared& p, const std::vector<int>& tiles,
                                             int& reused);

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
