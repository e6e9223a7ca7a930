#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace nav {

// Every area bit set: queries that pass it accept any walkable area.
inline constexpr int AllAreas = -1;
// Areas are numbered 0..MaxAreas-1; area 0 is plain walkable ground.
inline constexpr int MaxAreas = 16;

// The walking figure the mesh is built for. Lengths in metres, the slope in degrees.
struct AgentSettings {
    float radius = 0.4f;   // the mesh keeps this far from every wall and obstacle
    float height = 2.0f;   // clearance the agent needs overhead
    float maxClimb = 0.4f; // highest step it walks up
    float maxSlope = 45.0f;

    bool operator==(const AgentSettings&) const = default;
};

// Resolution of the voxel grid the mesh is built from and the tile size of the tiled mesh.
struct VoxelSettings {
    float cellSize = 0.2f;   // m, horizontal voxel size
    float cellHeight = 0.1f; // m, vertical voxel size
    int tileSize = 40;       // cells along each side of a tile (8 m at the default cell size)

    bool operator==(const VoxelSettings&) const = default;
};

enum class ObstacleShape { Box, Cylinder };

// A volume the agents cannot enter: a building, a tree trunk, a rock.
struct Obstacle {
    ObstacleShape shape = ObstacleShape::Box;
    glm::vec3 center{0.0f};         // world position of the volume's centre
    glm::vec3 halfExtents{0.5f};    // box: half sizes along the box's own axes
    glm::quat rotation{1, 0, 0, 0}; // box: orientation in the world
    float radius = 0.5f;            // cylinder: radius around the upright axis
    float height = 1.0f;            // cylinder: full height, centred on center

    // An oriented box; pass no rotation for an axis-aligned one.
    static Obstacle Box(glm::vec3 center, glm::vec3 halfExtents, glm::quat rotation = glm::quat(1, 0, 0, 0));
    // An upright cylinder centred on center.
    static Obstacle Cylinder(glm::vec3 center, float radius, float height);
};

// Everything a build reads: the ground to walk on, the volumes that block it and the settings.
// Ground triangles are double-sided; triangles steeper than maxSlope are not walked on but
// still block (a wall given as triangles works).
struct BuildInput {
    AgentSettings agent;
    VoxelSettings voxels;

    // World box covered by the tiles. Left empty (min above max) it is the box around the ground.
    glm::vec3 boundsMin{1.0f};
    glm::vec3 boundsMax{-1.0f};

    std::vector<glm::vec3> vertices; // world positions
    std::vector<int> indices;        // three per triangle, into vertices
    std::vector<std::uint8_t> areas; // one per triangle, 0..MaxAreas-1

    std::vector<Obstacle> obstacles;

    // Adds a mesh's triangles, moved into the world by toWorld, all in one area.
    void AddTriangles(std::span<const glm::vec3> meshVertices, std::span<const int> meshIndices,
                      const glm::mat4& toWorld = glm::mat4(1.0f), int area = 0);
    // Adds a flat rectangle of ground at height y spanning min..max on x and z.
    void AddGroundRect(glm::vec2 min, glm::vec2 max, float y, int area = 0);
    // Adds an obstacle and returns its index in obstacles.
    std::size_t AddObstacle(const Obstacle& obstacle);

    bool HasBounds() const { return boundsMin.x <= boundsMax.x && boundsMin.z <= boundsMax.z; }
};

} // namespace nav
