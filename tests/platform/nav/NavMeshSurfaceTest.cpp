/*
 * Builds small scenes from JSON and checks what NavMeshSurface makes of them: what counts as
 * ground, what blocks it, and how later changes are patched in. BuildNavMesh or UpdateNavMesh runs
 * on the surface, then OnMesh asks nav::NavWorld::Instance() about a point. That mesh is
 * process-wide, so a probe reflects the latest build, whichever surface made it. The table-driven
 * tests start a fresh engine and scene per case, and one test inspects the collected BuildInput
 * without building a mesh.
 */
#include "platform/nav/NavMeshSurface.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/nav/NavSceneTestSupport.h"

namespace {

using namespace navscene;

class NavMeshSurfaceTest : public NavSceneTest {
protected:
    NavMeshSurface* Surface(GameObject* level) { return level->GetComponent<NavMeshSurface>(); }
};

struct GroundCase {
    const char* name;
    // Null stands for the shared Level() fixture, a box of ground on layer 12.
    const char* level; // a whole level object
    Vector3 probe;     // a point that must be on the mesh (or off it when no ground)
    bool hasGround;
};

TEST_F(NavMeshSurfaceTest, WalkableGroundComesFromLayersModifiersCollidersAndMeshes) {
    // In the collider case the slab's mesh would end at y = 0.5, while its collider, centred 1 m
    // up and 2 m high, ends at y = 2. The probe at y = 2 reaches 0.3 m, so it tells the two apart.
    // In the other-layer case 4096 is 1 << 12, and the rock sets no layer.
    const std::vector<GroundCase> cases = {
        {"box mesh on a walkable layer", nullptr, {12, 0, 12}, true},
        {"plane marked walkable by a modifier",
         R"({"name": "Level", "components": [{"type": "NavMeshSurface"}], "children": [
            {"name": "Deck", "transform": {"position": [5, 2, 5], "scale": [10, 1, 10]},
             "components": [{"type": "NavMeshModifier", "walkable": true}, {"type": "MeshRenderer", "mesh": "Plane"}]}]})",
         {5, 2, 5},
         true},
        {"a box collider is the ground, not the mesh",
         R"({"name": "Level", "components": [{"type": "NavMeshSurface"}], "children": [
            {"name": "Slab", "transform": {"position": [5, 0, 5], "scale": [10, 1, 10]},
             "components": [{"type": "NavMeshModifier", "walkable": true}, {"type": "MeshRenderer", "mesh": "Box"},
                            {"type": "BoxCollider", "center": [0, 1, 0], "size": [1, 2, 1]}]}]})",
         {5, 2, 5},
         true},
        {"a modifier marks its subtree",
         R"({"name": "Level", "components": [{"type": "NavMeshSurface"}], "children": [
            {"name": "Yard", "components": [{"type": "NavMeshModifier", "walkable": true}], "children": [
              {"name": "Tile", "transform": {"position": [5, 0, 5], "scale": [10, 1, 10]},
               "components": [{"type": "MeshRenderer", "mesh": "Plane"}]}]}]})",
         {5, 0, 5},
         true},
        {"a mesh on another layer is no ground",
         R"({"name": "Level", "components": [{"type": "NavMeshSurface", "walkableLayers": 4096}], "children": [
            {"name": "Rock", "transform": {"position": [5, 0, 5], "scale": [10, 1, 10]},
             "components": [{"type": "MeshRenderer", "mesh": "Plane"}]}]})",
         {5, 0, 5},
         false},
        {"a switched-off renderer is no ground",
         R"({"name": "Level", "components": [{"type": "NavMeshSurface"}], "children": [
            {"name": "Deck", "transform": {"position": [5, 0, 5], "scale": [10, 1, 10]},
             "components": [{"type": "NavMeshModifier", "walkable": true},
                            {"type": "MeshRenderer", "mesh": "Plane", "enabled": false}]}]})",
         {5, 0, 5},
         false},
    };
    for (const GroundCase& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        // Reset alone would leave scene_ pointing at the previous case's scene, so SetUp runs
        // again to create a new one before Build uses it.
        SetUp();
        GameObject* level = Build(c.level ? c.level : Level());
        // Without ground the build must report failure and the probe must miss, even if an earlier
        // case left a mesh in the NavWorld.
        EXPECT_EQ(Surface(level)->BuildNavMesh(), c.hasGround);
        EXPECT_EQ(OnMesh(c.probe), c.hasGround);
    }
}

struct BlockerCase {
    const char* name;
    const char* object; // placed at (12, 1, 12), in the middle of the ground
    bool blocks;
    // Switches the collider off in code once the level is awake, not through the JSON.
    bool switchOffColliders = false;
};

TEST_F(NavMeshSurfaceTest, OnlySolidStaticCollidersAndObstaclesBlockTheGround) {
    const std::vector<BlockerCase> cases = {
        {"solid box collider", R"("components": [{"type": "BoxCollider", "size": [2, 2, 2]}])", true},
        {"sphere collider", R"("components": [{"type": "SphereCollider", "radius": 1}])", true},
        {"trigger collider",
         R"("components": [{"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true}])", false},
        {"switched-off collider", R"("components": [{"type": "BoxCollider", "size": [2, 2, 2]}])", false,
         true},
        {"inactive object", R"("active": false, "components": [{"type": "BoxCollider", "size": [2, 2, 2]}])",
         false},
        {"collider carried by a rigid body",
         R"("components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider", "size": [2, 2, 2]}])",
         false},
        {"obstacle on a moving body",
         R"("components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "NavMeshObstacle", "size": [2, 2, 2]}])",
         true},
        {"collider of an agent",
         R"("components": [{"type": "NavMeshAgent"}, {"type": "CapsuleCollider", "radius": 1}])", false},
        {"under an ignoring modifier",
         R"("components": [{"type": "NavMeshModifier", "ignoreFromBuild": true}],
            "children": [{"name": "Crate", "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]}])",
         false},
    };
    for (const BlockerCase& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        SetUp();
        // A 2 m box here covers x and z from 11 to 13 and y from 0 to 2. It stands right on the
        // ground, and free ground is farther from its centre than the 0.3 m that OnMesh searches.
        GameObject* level = Build(Level(
            std::string(R"({"name": "Thing", "transform": {"position": [12, 1, 12]}, )") + c.object + "}"));
        if (c.switchOffColliders) Find(level, "Thing")->GetComponent<Collider>()->SetEnabled(false);
        ASSERT_TRUE(Surface(level)->BuildNavMesh());
        EXPECT_EQ(OnMesh({12, 0, 12}), !c.blocks);
        // Ground far from the object stays walkable, so a blocker may cut out its surroundings but
        // not the whole mesh.
        EXPECT_TRUE(OnMesh({3, 0, 3}));
    }
}

// Upright round shapes become cylinders, while boxes and lying capsules become boxes. The
// transform's scale is already worked into the sizes.
TEST_F(NavMeshSurfaceTest, CollidersBecomeBoxesOrUprightCylinders) {
    GameObject* level = Build(Level(R"(
        {"name": "Crate", "transform": {"position": [4, 1, 4], "rotation": [0, 30, 0], "scale": [2, 1, 1]},
         "components": [{"type": "BoxCollider", "size": [1, 2, 3]}]},
        {"name": "Ball", "transform": {"position": [8, 1, 8], "scale": [2, 2, 2]},
         "components": [{"type": "SphereCollider", "radius": 0.5}]},
        {"name": "Post", "transform": {"position": [12, 1, 12]},
         "components": [{"type": "CapsuleCollider", "radius": 0.5, "height": 3}]},
        {"name": "Log", "transform": {"position": [16, 1, 16]},
         "components": [{"type": "CapsuleCollider", "radius": 0.5, "height": 4, "direction": 0}]},
        {"name": "Pillar", "transform": {"position": [20, 1, 20]},
         "components": [{"type": "NavMeshObstacle", "shape": "Capsule", "radius": 0.7, "height": 5}]})"));
    const nav::BuildInput input = Surface(level)->CollectBuildInput();
    // Five means that the ground box is not collected as an obstacle. The indices below follow the
    // order of the children in the JSON.
    ASSERT_EQ(input.obstacles.size(), 5u);

    const nav::Obstacle& crate = input.obstacles[0];
    EXPECT_EQ(crate.shape, nav::ObstacleShape::Box);
    // Size (1, 2, 3) times scale (2, 1, 1) is (2, 2, 3), and half of that is (1, 1, 1.5).
    EXPECT_NEAR(glm::distance(crate.halfExtents, Vector3(1, 1, 1.5f)), 0, 1e-4f);
    EXPECT_LT(Quat::Angle(crate.rotation, Find(level, "Crate")->transform()->rotation()), 0.01f);

    const nav::Obstacle& ball = input.obstacles[1];
    EXPECT_EQ(ball.shape, nav::ObstacleShape::Cylinder);
    // Radius 0.5 at scale 2 is 1 m, and the height is the sphere's diameter, 2 m.
    EXPECT_FLOAT_EQ(ball.radius, 1);
    EXPECT_FLOAT_EQ(ball.height, 2);

    const nav::Obstacle& post = input.obstacles[2];
    EXPECT_EQ(post.shape, nav::ObstacleShape::Cylinder);
    EXPECT_FLOAT_EQ(post.radius, 0.5f);
    EXPECT_FLOAT_EQ(post.height, 3);

    const nav::Obstacle& log = input.obstacles[3];
    EXPECT_EQ(log.shape, nav::ObstacleShape::Box);
    // Direction 0 lays the capsule along x, so the box reaches 4 / 2 = 2 m that way and one radius
    // along y and z.
    EXPECT_NEAR(glm::distance(log.halfExtents, Vector3(2, 0.5f, 0.5f)), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(log.center, Vector3(16, 1, 16)), 0, 1e-4f);

    const nav::Obstacle& pillar = input.obstacles[4];
    EXPECT_EQ(pillar.shape, nav::ObstacleShape::Cylinder);
    EXPECT_FLOAT_EQ(pillar.radius, 0.7f);
    EXPECT_NEAR(pillar.height, 5, 1e-4f);
}

TEST_F(NavMeshSurfaceTest, CollectAllReadsTheWholeSceneAndChildrenOnlyItsSubtree) {
    GameObject* level = Build(Level());
    // Built as a second root in the same scene, not as a child of the level.
    Build(R"({"name": "Boulder", "transform": {"position": [12, 1, 12]},
              "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]})");
    NavMeshSurface* surface = Surface(level);

    ASSERT_TRUE(surface->BuildNavMesh());
    EXPECT_TRUE(OnMesh({12, 0, 12})) << "the boulder stands outside the surface's subtree";

    surface->collectObjects = CollectObjects::All;
    ASSERT_TRUE(surface->BuildNavMesh());
    EXPECT_FALSE(OnMesh({12, 0, 12}));
}

TEST_F(NavMeshSurfaceTest, UpdateRebuildsOnlyTheTilesAroundAChange) {
    GameObject* level = Build(Level(R"({"name": "Shed", "active": false, "transform": {"position": [4, 1, 4]},
                                         "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]})"));
    NavMeshSurface* surface = Surface(level);
    ASSERT_TRUE(surface->BuildNavMesh());
    // Held by reference and read again after each update, so it has to show the latest build and
    // not a copy of the first.
    const auto& stats = nav::NavWorld::Instance().LastBuildStats();
    // 24 m of ground in 8 m tiles makes 3 x 3 tiles.
    ASSERT_EQ(stats.tilesTotal, 9);
    EXPECT_TRUE(OnMesh({4, 0, 4}));

    // The shed covers x and z from 3 to 5, inside the corner tile from 0 to 8. The probe at (20,
    // 0, 20) lies in the opposite corner tile and must keep its mesh.
    Find(level, "Shed")->SetActive(true);
    ASSERT_TRUE(surface->UpdateNavMesh());
    EXPECT_FALSE(stats.fullBuild);
    EXPECT_GE(stats.tilesBuilt, 1);
    EXPECT_LT(stats.tilesBuilt, stats.tilesTotal);
    EXPECT_FALSE(OnMesh({4, 0, 4}));
    EXPECT_TRUE(OnMesh({20, 0, 20}));

    // An update has to notice a blocker that disappeared as well as one that appeared.
    Find(level, "Shed")->SetActive(false);
    ASSERT_TRUE(surface->UpdateNavMesh());
    EXPECT_LT(stats.tilesBuilt, stats.tilesTotal);
    EXPECT_TRUE(OnMesh({4, 0, 4}));

    ASSERT_TRUE(surface->UpdateNavMesh());
    EXPECT_EQ(stats.tilesBuilt, 0) << "nothing changed";
}

// Field covers x from 0 to 16 and Meadow from 16 to 24. With bounds taken from the ground,
// switching Meadow on widens them and forces a full build. Fixed bounds, 24 m around x = 12, span
// 0 to 24 from the start, so the new ground fits and tiles can be patched.
TEST_F(NavMeshSurfaceTest, FixedBoundsLetNewGroundPatchTilesInsteadOfRebuildingAll) {
    for (bool fixedBounds : {false, true}) {
        SCOPED_TRACE(fixedBounds ? "fixed bounds" : "bounds around the ground");
        Engine::Reset();
        SetUp();
        // Starts with a comma because it is pasted straight after the walkableLayers number; the
        // empty string leaves valid JSON too.
        const std::string bounds =
            fixedBounds ? R"(, "boundsCenter": [12, 0, 12], "boundsSize": [24, 10, 24])" : std::string();
        GameObject* level =
            Build(R"({"name": "Level", "components": [{"type": "NavMeshSurface", "walkableLayers": )" +
                  std::to_string(kGroundMask) + bounds + R"(}], "children": [
            {"name": "Field", "layer": 12, "transform": {"position": [8, -0.1, 12], "scale": [16, 0.2, 24]},
             "components": [{"type": "MeshRenderer", "mesh": "Box"}]},
            {"name": "Meadow", "layer": 12, "active": false, "transform": {"position": [20, -0.1, 12], "scale": [8, 0.2, 24]},
             "components": [{"type": "MeshRenderer", "mesh": "Box"}]}]})");
        NavMeshSurface* surface = Surface(level);
        ASSERT_TRUE(surface->BuildNavMesh());
        EXPECT_FALSE(OnMesh({21, 0, 12}));

        Find(level, "Meadow")->SetActive(true);
        ASSERT_TRUE(surface->UpdateNavMesh());
        EXPECT_EQ(nav::NavWorld::Instance().LastBuildStats().fullBuild, !fixedBounds);
        EXPECT_TRUE(OnMesh({21, 0, 12}));
    }
}

} // namespace
