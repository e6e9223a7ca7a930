#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/nav/NavBuildInput.h"

namespace nav {

// Result of a nearest-point query on the mesh.
struct NavMeshHit {
    glm::vec3 position{0.0f}; // the point found; every component +infinity when nothing was found
    float distance = 0.0f;    // m from the query point; +infinity when nothing was found
    bool hit = false;
};

enum class PathStatus {
    Complete, // the corners end at the requested end point (snapped to the mesh)
    Partial,  // the end cannot be reached; the corners end at the closest reachable point
    Invalid,  // start or end is off the mesh, or there is no mesh
};

// Counts of the most recent Build or Rebuild, for tuning and tests.
struct BuildStats {
    int tilesTotal = 0;    // tiles in the grid over the bounds
    int tilesBuilt = 0;    // tiles whose data was made again
    int tilesReused = 0;   // of those, tiles copied from an earlier build of the same tile input
    int tilesWithMesh = 0; // tiles in the grid that hold polygons after the call
    bool fullBuild = false;
};

// A tiled navigation mesh built at run time from ground triangles and blocking volumes.
// The game uses the one Instance(); tests and tools make their own. Main thread only
// (a full build may fan out tile work to worker threads internally).
class NavWorld {
public:
    NavWorld();
    ~NavWorld();
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    // The navigation mesh of the running game.
    static NavWorld& Instance();

    // Builds every tile from scratch; false (and no mesh) when the input has no ground or is malformed.
    bool Build(const BuildInput& input);
    // Builds again only the tiles whose ground or obstacles changed since the last build; falls
    // back to Build when the settings or bounds changed. Agents keep walking across it.
    bool Rebuild(const BuildInput& input);
    // Drops the mesh; agents stop until a new one is built.
    void Clear();

    bool HasMesh() const;
    // Rises whenever tiles were replaced; agents compare it to know when to plan again.
    std::uint64_t Revision() const;
    const BuildStats& LastBuildStats() const;
    const AgentSettings& Agent() const;

    // Nearest point of the mesh within maxDistance (m) of point, over the areas in areaMask.
    bool SamplePosition(glm::vec3 point, float maxDistance, int areaMask, NavMeshHit& hit) const;
    // Straight path from start to end as corner points, start and end included.
    PathStatus FindPath(glm::vec3 start, glm::vec3 end, std::vector<glm::vec3>& corners,
                        int areaMask = AllAreas) const;

    struct Impl;

private:
    friend class NavAgentState;
    std::unique_ptr<Impl> impl_;
};

} // namespace nav
