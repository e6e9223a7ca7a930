// The engine's navigation-mesh surface: it gathers the walkable ground and the blocking volumes of
// the active objects it covers and builds the game's navigation mesh (nav::NavWorld::Instance())
// from them. NavMeshModifier marks ground or leaves objects out; NavMeshObstacle adds a blocking
// volume of its own.
#pragma once

#include "platform/engine/EnumNames.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"
#include "platform/nav/NavBuildInput.h"

namespace engine {

// Which objects a surface reads.
enum class CollectObjects {
    Children, // the surface's own object and everything under it
    All,      // every object of the surface's scene
};

// Marks an object and its subtree (down to the next modifier) as walkable ground, or leaves it out
// of every build. Objects without a modifier are ground when their layer is among the surface's
// walkableLayers.
class NavMeshModifier : public Behaviour {
public:
    bool ignoreFromBuild = false; // neither ground nor obstacle, with everything under it
    bool walkable = false;        // its box collider or box/plane mesh is ground
    int area = 0;                 // area of that ground, 0 to nav::MaxAreas - 1

    static void Describe(TypeBuilder<NavMeshModifier>& t);
};

enum class NavMeshObstacleShape { Box, Capsule };

// A volume that blocks the mesh whether or not the object has a collider or a rigid body (a
// moving carrier's parking spot, a decoration without physics). Lengths are in the object's local
// units and scale with its transform.
class NavMeshObstacle : public Behaviour {
public:
    NavMeshObstacleShape shape = NavMeshObstacleShape::Box;
    Vector3 center{0};
    Vector3 size{1, 1, 1}; // box: full size along the local axes
    float radius = 0.5f;   // capsule: radius around the local up axis
    float height = 2.0f;   // capsule: full height

    // The blocking volume as placed now in the world.
    nav::Obstacle WorldObstacle() const;

    static void Describe(TypeBuilder<NavMeshObstacle>& t);
};

// Builds the navigation mesh from the objects it covers.
//
// Ground: the box collider of a walkable object (the top face of its box), else its mesh
// renderer's Box (top face of the unit cube) or Plane (the unit square on x/z), transformed into
// the world. Blocking: every enabled, solid (non-trigger) collider that no rigid body carries
// (bodies move, so they do not carve the mesh; give them a NavMeshObstacle to make them block),
// as an oriented box (box colliders, lying capsules) or an upright cylinder (spheres, standing
// capsules), and every enabled NavMeshObstacle. Inactive objects, objects that carry a
// NavMeshAgent (with their subtrees) and subtrees under an ignoring modifier are left out.
class NavMeshSurface : public Behaviour {
public:
    CollectObjects collectObjects = CollectObjects::Children;
    int walkableLayers = 0; // layer mask of objects that are ground without a modifier

    // The walking figure and the voxel grid (m, degrees), as in nav::AgentSettings/VoxelSettings.
    float agentRadius = 0.4f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;
    float agentSlope = 45.0f;
    float voxelSize = 0.2f;
    int tileSize = 40;

    // Fixed world box of the tiles, centred on the surface's position + boundsCenter; a zero size
    // takes the box around the ground. Fix it when ground appears during play, so that new ground
    // rebuilds the tiles it touches instead of the whole mesh.
    Vector3 boundsCenter{0};
    Vector3 boundsSize{0};

    // Builds the mesh anew from what the surface covers now; false when there is no ground.
    bool BuildNavMesh();
    // Builds again only the tiles whose ground or obstacles changed since the last build (the
    // whole mesh when the bounds or settings changed); false when there is no ground.
    bool UpdateNavMesh();
    // What a build would read now (tests and tools).
    nav::BuildInput CollectBuildInput() const;

    static void Describe(TypeBuilder<NavMeshSurface>& t);
};

// Registers the navigation components (NavMeshSurface, NavMeshModifier, NavMeshObstacle,
// NavMeshAgent) and hooks the agents' movement into the frame. Call once at start-up, after the
// physics types.
void RegisterNavTypes();

} // namespace engine

WC_ENUM_NAMES(engine::CollectObjects, engine::CollectObjects::Children, engine::CollectObjects::All)
WC_ENUM_NAMES(engine::NavMeshObstacleShape, engine::NavMeshObstacleShape::Box,
              engine::NavMeshObstacleShape::Capsule)
