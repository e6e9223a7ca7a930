/*
 * Checks path search, nearest-point lookup and tile reuse of the navigation mesh on small levels
 * whose right answers can be worked out by hand. The mesh tests make worlds of their own instead
 * of sharing the process-wide one, so none depends on what another left behind. Most follow one
 * path: shape a build input, hand it to Build or Rebuild, then ask SamplePosition or FindPath
 * about chosen points. The build statistics and the revision describe the latest state of a world,
 * so they are read before the next build. The last test leaves meshes aside and checks how many
 * threads a build may use, changing the CPU affinity for a moment.
 */
#include "platform/nav/NavWorld.h"

#include <cmath>
#include <string>

#include <sched.h>

#include <gtest/gtest.h>

#include "platform/engine/Threads.h"
#include "platform/nav/NavTileBuild.h"
#include "tests/platform/nav/NavTestLevels.h"

namespace {

using navtest::DistanceOutside;
using navtest::FlatGround;

// Smallest clearance (m) between an obstacle and the straight path, sampled every 5 cm.
float PathClearance(const std::vector<glm::vec3>& corners, const nav::Obstacle& o) {
    // Stays at this huge value when the path has fewer than two corners, which would pass any
    // lower limit, so callers must check the corner count first.
    float clearance = 1e9f;
    for (std::size_t i = 1; i < corners.size(); ++i) {
        const float len = glm::distance(corners[i - 1], corners[i]);
        // At least one step, or two corners closer than 5 cm would give a division by zero below.
        // A leg of 1 m gets about 20 steps.
        const int steps = std::max(1, static_cast<int>(len / 0.05f));
        // Runs to steps inclusive, so both ends of the leg are measured and a corner touching the
        // obstacle is not missed.
        for (int s = 0; s <= steps; ++s) {
            const glm::vec3 p = glm::mix(corners[i - 1], corners[i], static_cast<float>(s) / steps);
            // The distance is horizontal and negative inside the outline, so a path cutting
            // through the obstacle gives a result below zero.
            clearance = std::min(clearance, DistanceOutside(o, p));
        }
    }
    return clearance;
}

TEST(NavWorldTest, BuildRejectsInputWithoutUsableGround) {
    struct Case {
        std::string name;
        nav::BuildInput input;
    };
    // Each bad input is flat ground with one thing spoiled, so a rejection can come from that one
    // fault alone.
    nav::BuildInput badIndex = FlatGround();
    badIndex.indices.back() = 99;
    nav::BuildInput badArea = FlatGround();
    // MaxAreas itself is already out of range; the highest area accepted lies below it.
    badArea.areas[0] = nav::MaxAreas;
    nav::BuildInput badCount = FlatGround();
    // One index short leaves the last triangle incomplete.
    badCount.indices.pop_back();
    nav::BuildInput notFinite = FlatGround();
    notFinite.vertices[0].x = std::nanf("");
    const Case cases[] = {{"no ground", nav::BuildInput{}},
                          {"index out of range", badIndex},
                          {"area out of range", badArea},
                          {"index count not a multiple of 3", badCount},
                          {"vertex not finite", notFinite}};
    for (const Case& c : cases) {
        nav::NavWorld world;
        // A good mesh comes first, so the HasMesh check shows that a failed Build drops the mesh
        // it was meant to replace, not merely that none was made.
        ASSERT_TRUE(world.Build(FlatGround()));
        EXPECT_FALSE(world.Build(c.input)) << c.name;
        EXPECT_FALSE(world.HasMesh()) << c.name;
    }
}

TEST(NavWorldTest, PathGoesAroundObstacleNotThroughIt) {
    // Each shape lies across the line z = 15 that joins start and goal. The unturned box, for
    // example, covers x 14 to 16 and z 9 to 21, so the path must swing at least 6 m aside.
    const nav::Obstacle shapes[] = {
        nav::Obstacle::Box({15.0f, 1.0f, 15.0f}, {1.0f, 1.0f, 6.0f}),
        nav::Obstacle::Box({15.0f, 1.0f, 15.0f}, {1.0f, 1.0f, 6.0f},
                           glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0))),
        nav::Obstacle::Cylinder({15.0f, 1.0f, 15.0f}, 4.0f, 2.0f),
    };
    for (const nav::Obstacle& shape : shapes) {
        nav::BuildInput input = FlatGround();
        input.AddObstacle(shape);
        nav::NavWorld world;
        ASSERT_TRUE(world.Build(input));
        std::vector<glm::vec3> corners;
        ASSERT_EQ(world.FindPath({5.0f, 0.0f, 15.0f}, {25.0f, 0.0f, 15.0f}, corners),
                  nav::PathStatus::Complete);
        // Start, goal and at least one turn between them. It also keeps PathClearance from
        // returning its starting value for an empty path.
        ASSERT_GE(corners.size(), 3u) << "a straight line would cross the obstacle";
        EXPECT_NEAR(corners.front().x, 5.0f, 0.01f);
        EXPECT_NEAR(corners.back().x, 25.0f, 0.01f);
        // The agent radius (0.4 m) is kept, less what simplifying the outline may shave off.
        EXPECT_GT(PathClearance(corners, shape), 0.1f) << "shape " << static_cast<int>(shape.shape);
    }
}

// Four walls close a ring around the goal. The ground inside still carries mesh, so the goal
// itself can be found, but no walkable strip leads to it; that makes the answer Partial and not
// Invalid.
TEST(NavWorldTest, PathIntoEnclosureIsPartialAndEndsOutside) {
    nav::BuildInput input = FlatGround();
    // The walls overlap at the corners: this one covers x 10 to 20 and z 9.5 to 10.5, the one at x
    // = 10 covers x 9.5 to 10.5 and z 10 to 20. A gap there could let the path in.
    input.AddObstacle(nav::Obstacle::Box({15.0f, 1.0f, 10.0f}, {5.0f, 1.0f, 0.5f}));
    input.AddObstacle(nav::Obstacle::Box({15.0f, 1.0f, 20.0f}, {5.0f, 1.0f, 0.5f}));
    input.AddObstacle(nav::Obstacle::Box({10.0f, 1.0f, 15.0f}, {0.5f, 1.0f, 5.0f}));
    input.AddObstacle(nav::Obstacle::Box({20.0f, 1.0f, 15.0f}, {0.5f, 1.0f, 5.0f}));
    nav::NavWorld world;
    ASSERT_TRUE(world.Build(input));
    std::vector<glm::vec3> corners;
    EXPECT_EQ(world.FindPath({3.0f, 0.0f, 3.0f}, {15.0f, 0.0f, 15.0f}, corners), nav::PathStatus::Partial);
    ASSERT_FALSE(corners.empty());
    const glm::vec3 end = corners.back();
    // 10.5 and 19.5 are the inner faces of the walls: centre lines at 10 and 20, half a metre
    // thick to each side.
    EXPECT_FALSE(end.x > 10.5f && end.x < 19.5f && end.z > 10.5f && end.z < 19.5f)
        << "ended inside the walls";
}

TEST(NavWorldTest, PathFromOffTheMeshIsInvalid) {
    nav::NavWorld world;
    std::vector<glm::vec3> corners;
    // Asked before any Build, so a world without a mesh must answer Invalid as well.
    EXPECT_EQ(world.FindPath({5.0f, 0.0f, 5.0f}, {25.0f, 0.0f, 25.0f}, corners), nav::PathStatus::Invalid);
    ASSERT_TRUE(world.Build(FlatGround()));
    // The start hangs 30 m above the ground, too far for the search to snap it to the mesh, though
    // the goal is fine.
    EXPECT_EQ(world.FindPath({5.0f, 30.0f, 5.0f}, {25.0f, 0.0f, 25.0f}, corners), nav::PathStatus::Invalid);
    EXPECT_TRUE(corners.empty());
}

TEST(NavWorldTest, SamplePositionFindsGroundWithinDistanceOnly) {
    nav::BuildInput input = FlatGround();
    // With the agent radius of 0.4 m the hole in the mesh reaches 1.4 m from the box's centre,
    // which sets the two obstacle cases below.
    input.AddObstacle(nav::Obstacle::Box({20.0f, 1.0f, 20.0f}, {1.0f, 1.0f, 1.0f}));
    nav::NavWorld world;
    ASSERT_TRUE(world.Build(input));
    struct Case {
        const char* name;
        glm::vec3 point;
        float maxDistance;
        bool found;
        glm::vec3 expected; // where found
        float tolerance;
    };
    // The expected results follow from the distance to the mesh edge. From x = -1 to x = 0.4 it is
    // 1.4 m, so a search of 2 m finds it and one of 1 m does not. From z = 20.6 the nearest edge
    // is z = 21.4, 0.8 m away; starting off the centre makes that side the single nearest one.
    const Case cases[] = {
        {"half a metre above the ground", {10.0f, 0.5f, 12.0f}, 1.0f, true, {10.0f, 0.0f, 12.0f}, 0.02f},
        {"three metres above, searching one", {10.0f, 3.0f, 12.0f}, 1.0f, false, {}, 0.0f},
        // The mesh stops one agent radius (0.4 m) inside the ground's edge.
        {"a metre beside the ground", {-1.0f, 0.0f, 12.0f}, 2.0f, true, {0.4f, 0.0f, 12.0f}, 0.25f},
        {"a metre beside the ground, searching one", {-1.0f, 0.0f, 12.0f}, 1.0f, false, {}, 0.0f},
        {"inside an obstacle, searching little", {20.0f, 0.0f, 20.0f}, 0.5f, false, {}, 0.0f},
        {"inside an obstacle, searching far", {20.0f, 0.0f, 20.6f}, 3.0f, true, {20.0f, 0.0f, 21.4f}, 0.3f},
        {"negative distance", {10.0f, 0.0f, 12.0f}, -1.0f, false, {}, 0.0f},
    };
    for (const Case& c : cases) {
        nav::NavMeshHit hit;
        const bool found = world.SamplePosition(c.point, c.maxDistance, nav::AllAreas, hit);
        EXPECT_EQ(found, c.found) << c.name;
        // The flag inside the hit must agree with the return value, since callers may read either.
        EXPECT_EQ(hit.hit, c.found) << c.name;
        if (c.found) {
            EXPECT_LT(glm::distance(hit.position, c.expected), c.tolerance) << c.name;
            // The distance is measured in all three axes, so a point half a metre above the ground
            // reports about 0.5 and not 0.
            EXPECT_NEAR(hit.distance, glm::distance(hit.position, c.point), 1e-4f) << c.name;
            EXPECT_LE(hit.distance, c.maxDistance) << c.name;
        } else {
            // A miss must overwrite the whole position, so a stale or zero point cannot pass for a
            // place on the mesh.
            EXPECT_TRUE(std::isinf(hit.position.x) && std::isinf(hit.position.y) &&
                        std::isinf(hit.position.z))
                << c.name;
            EXPECT_TRUE(std::isinf(hit.distance)) << c.name;
        }
    }
}

TEST(NavWorldTest, SamplePositionKeepsToTheAreasOfTheMask) {
    nav::BuildInput input;
    // The two areas meet at x = 15. The points asked at x = 7 and x = 23 lie 8 m from that border,
    // so a search of 0.5 m cannot reach the other area.
    input.AddGroundRect({0.0f, 0.0f}, {15.0f, 30.0f}, 0.0f, 0);
    input.AddGroundRect({15.0f, 0.0f}, {30.0f, 30.0f}, 0.0f, 3);
    nav::NavWorld world;
    ASSERT_TRUE(world.Build(input));
    struct Case {
        int mask;
        bool onArea0;
        bool onArea3;
    };
    // Bit n of the mask admits area n, so 1 << 3 admits area 3 alone. Bit 1 names an area without
    // ground here, and a mask of 0 admits nothing.
    const Case cases[] = {{nav::AllAreas, true, true},
                          {1 << 0, true, false},
                          {1 << 3, false, true},
                          {1 << 1, false, false},
                          {0, false, false}};
    for (const Case& c : cases) {
        nav::NavMeshHit hit;
        EXPECT_EQ(world.SamplePosition({7.0f, 0.0f, 15.0f}, 0.5f, c.mask, hit), c.onArea0)
            << "mask " << c.mask;
        EXPECT_EQ(world.SamplePosition({23.0f, 0.0f, 15.0f}, 0.5f, c.mask, hit), c.onArea3)
            << "mask " << c.mask;
    }
}

TEST(NavWorldTest, GroundIsWalkableWhicheverWayItsTrianglesWindButNotWhenSteep) {
    struct Case {
        const char* name;
        std::vector<glm::vec3> corners;
        bool walkable;
    };
    // The first two cases hold the same square in opposite order. The ramps rise 3.64 m and 17.3 m
    // over 10 m, slopes of about 20 and 60 degrees, one on each side of the walkable limit.
    const Case cases[] = {
        {"counter-clockwise from above", {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}}, true},
        {"clockwise from above", {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true},
        {"ramp at 20 degrees", {{0, 0, 0}, {0, 0, 10}, {10, 3.64f, 10}, {10, 3.64f, 0}}, true},
        {"ramp at 60 degrees", {{0, 0, 0}, {0, 0, 10}, {10, 17.3f, 10}, {10, 17.3f, 0}}, false},
    };
    for (const Case& c : cases) {
        nav::BuildInput input;
        const int quad[6] = {0, 1, 2, 0, 2, 3};
        input.AddTriangles(c.corners, quad);
        nav::NavWorld world;
        // Build succeeds for the steep ramp too: ground that is valid but unwalkable is no error,
        // it just yields nothing to stand on.
        ASSERT_TRUE(world.Build(input)) << c.name;
        // Corners 0 and 2 are opposite, so their midpoint lies on the surface itself, at (5, 1.82,
        // 5) for the gentle ramp, and height cannot cause a miss.
        const glm::vec3 middle = (c.corners[0] + c.corners[2]) * 0.5f;
        nav::NavMeshHit hit;
        EXPECT_EQ(world.SamplePosition(middle, 0.5f, nav::AllAreas, hit), c.walkable) << c.name;
    }
}

TEST(NavWorldTest, ObstacleBlocksOnlyWhereItReachesTheAgentsHeight) {
    struct Case {
        const char* name;
        float bottom; // m above the ground
        bool blocks;
    };
    // The agent must fit under the last box and not under the third, so these cases hold for an
    // agent height between 1.5 m and 2.3 m.
    const Case cases[] = {{"standing on the ground", 0.0f, true},
                          {"sunk into the ground", -0.5f, true},
                          {"at head height", 1.5f, true},
                          {"above the agent's head", 2.3f, false}};
    for (const Case& c : cases) {
        nav::BuildInput input = FlatGround();
        // The box is 2 m tall, so its centre sits 1 m above its bottom.
        input.AddObstacle(nav::Obstacle::Box({15.0f, c.bottom + 1.0f, 15.0f}, {2.0f, 1.0f, 2.0f}));
        nav::NavWorld world;
        ASSERT_TRUE(world.Build(input));
        nav::NavMeshHit hit;
        // Asked at the middle of the footprint, 2 m from its sides; a search of 0.3 m cannot reach
        // the mesh around the box and report a false success.
        EXPECT_EQ(world.SamplePosition({15.0f, 0.0f, 15.0f}, 0.3f, nav::AllAreas, hit), !c.blocks) << c.name;
    }
}

TEST(NavWorldTest, RebuildReplacesOnlyTheTilesWhoseInputChanged) {
    nav::BuildInput input = FlatGround();
    input.AddObstacle(nav::Obstacle::Box({5.0f, 1.0f, 5.0f}, {1.0f, 1.0f, 1.0f}));
    input.AddObstacle(nav::Obstacle::Cylinder({25.0f, 1.0f, 5.0f}, 1.0f, 2.0f));
    nav::NavWorld world;
    ASSERT_TRUE(world.Build(input));
    EXPECT_TRUE(world.LastBuildStats().fullBuild);
    const int total = world.LastBuildStats().tilesTotal;
    // Makes the limit of 4 tiles below mean something: on a smaller mesh even a full build would
    // meet it.
    ASSERT_GT(total, 4);

    const std::uint64_t revision = world.Revision();
    ASSERT_TRUE(world.Rebuild(input));
    EXPECT_EQ(world.LastBuildStats().tilesBuilt, 0) << "nothing changed";
    // The revision must hold still when no tile changed, unlike after a Build, which raises it
    // even for the same input.
    EXPECT_EQ(world.Revision(), revision);

    nav::BuildInput reordered = input;
    std::swap(reordered.obstacles[0], reordered.obstacles[1]);
    ASSERT_TRUE(world.Rebuild(reordered));
    EXPECT_EQ(world.LastBuildStats().tilesBuilt, 0) << "the order of obstacles does not matter";

    nav::BuildInput withHouse = input;
    withHouse.AddObstacle(nav::Obstacle::Box({20.0f, 1.5f, 20.0f}, {1.5f, 1.5f, 1.5f}));
    ASSERT_TRUE(world.Rebuild(withHouse));
    EXPECT_FALSE(world.LastBuildStats().fullBuild);
    EXPECT_GE(world.LastBuildStats().tilesBuilt, 1);
    // The house is 3 m wide and may straddle a tile border along both axes, which touches 2 x 2 =
    // 4 tiles at most.
    EXPECT_LE(world.LastBuildStats().tilesBuilt, 4);
    EXPECT_GT(world.Revision(), revision);
    nav::NavMeshHit hit;
    EXPECT_FALSE(world.SamplePosition({20.0f, 0.0f, 20.0f}, 0.5f, nav::AllAreas, hit)) << "the house blocks";
    EXPECT_TRUE(world.SamplePosition({10.0f, 0.0f, 25.0f}, 0.5f, nav::AllAreas, hit));
    EXPECT_FALSE(world.SamplePosition({5.0f, 0.0f, 5.0f}, 0.5f, nav::AllAreas, hit)) << "old obstacles stay";

    // Rebuild compares with the input last applied, so taking an obstacle away marks its tiles as
    // changed just as adding one does.
    ASSERT_TRUE(world.Rebuild(input));
    EXPECT_LE(world.LastBuildStats().tilesBuilt, 4);
    EXPECT_TRUE(world.SamplePosition({20.0f, 0.0f, 20.0f}, 0.5f, nav::AllAreas, hit)) << "the house is gone";

    nav::BuildInput wider = input;
    wider.agent.radius = 0.8f;
    ASSERT_TRUE(world.Rebuild(wider));
    EXPECT_TRUE(world.LastBuildStats().fullBuild) << "other agent settings need every tile";
}

TEST(NavWorldTest, RebuildPicksUpNewGroundInsideFixedBounds) {
    nav::BuildInput input = FlatGround();
    // The bounds reach 10 m past the ground's edge at x = 30 from the start, so ground added there
    // later falls on the existing tile grid and needs no full build.
    input.boundsMin = {0.0f, -1.0f, 0.0f};
    input.boundsMax = {40.0f, 3.0f, 30.0f};
    nav::NavWorld world;
    ASSERT_TRUE(world.Build(input));
    nav::NavMeshHit hit;
    EXPECT_FALSE(world.SamplePosition({35.0f, 0.0f, 15.0f}, 0.5f, nav::AllAreas, hit));

    input.AddGroundRect({30.0f, 10.0f}, {40.0f, 20.0f}, 0.0f); // a bridge is built
    ASSERT_TRUE(world.Rebuild(input));
    EXPECT_FALSE(world.LastBuildStats().fullBuild);
    EXPECT_LT(world.LastBuildStats().tilesBuilt, world.LastBuildStats().tilesTotal);
    EXPECT_TRUE(world.SamplePosition({35.0f, 0.0f, 15.0f}, 0.5f, nav::AllAreas, hit));
    std::vector<glm::vec3> corners;
    // The path crosses x = 30, so the new ground must be joined to the old mesh and not lie beside
    // it as an island.
    EXPECT_EQ(world.FindPath({5.0f, 0.0f, 15.0f}, {38.0f, 0.0f, 15.0f}, corners), nav::PathStatus::Complete);
}

TEST(NavWorldTest, BrokenRebuildKeepsTheMeshAndClearDropsIt) {
    nav::NavWorld world;
    ASSERT_TRUE(world.Build(FlatGround()));
    nav::BuildInput broken = FlatGround();
    broken.indices.back() = 1000;
    EXPECT_FALSE(world.Rebuild(broken));
    nav::NavMeshHit hit;
    // Bad input must be turned down before the mesh is touched, since agents may still be walking
    // on it.
    EXPECT_TRUE(world.SamplePosition({10.0f, 0.0f, 10.0f}, 0.5f, nav::AllAreas, hit));

    world.Clear();
    EXPECT_FALSE(world.HasMesh());
    EXPECT_FALSE(world.SamplePosition({10.0f, 0.0f, 10.0f}, 0.5f, nav::AllAreas, hit));
    EXPECT_TRUE(world.Rebuild(FlatGround())) << "a rebuild without a mesh builds it";
    EXPECT_TRUE(world.SamplePosition({10.0f, 0.0f, 10.0f}, 0.5f, nav::AllAreas, hit));
}

// What a mesh answers, for comparing two meshes: paths between points across the ground and the
// nearest mesh points to a few spots.
std::vector<glm::vec3> Answers(const nav::NavWorld& world) {
    // The list is compared element by element with exact float equality, so two meshes must agree
    // to the last bit in these answers. Misses compare equal too, because infinity equals
    // infinity.
    std::vector<glm::vec3> out;
    // Spots that react to the levels compared: (20.5, 19) lies inside both the house and the shed,
    // and (26, 4) lies 1.41 m from the cylinder's centre, right at the edge of its 1.4 m hole. The
    // line from the first point to the second passes through the box at (5, 5).
    const glm::vec3 points[] = {{1.0f, 0.0f, 1.0f},
                                {29.0f, 0.0f, 29.0f},
                                {5.0f, 0.0f, 25.0f},
                                {20.5f, 0.0f, 19.0f},
                                {26.0f, 0.0f, 4.0f}};
    std::vector<glm::vec3> corners;
    for (const glm::vec3& a : points)
        for (const glm::vec3& b : points) {
            // The status goes in as a vector ahead of its corners, so a Partial path differs from
            // a Complete one with the same corners. Both directions of each pair are asked, and
            // each point to itself.
            out.push_back(glm::vec3(static_cast<float>(world.FindPath(a, b, corners)), 0, 0));
            out.insert(out.end(), corners.begin(), corners.end());
        }
    for (const glm::vec3& a : points) {
        nav::NavMeshHit hit;
        world.SamplePosition(a, 3.0f, nav::AllAreas, hit);
        out.push_back(hit.position);
    }
    return out;
}

TEST(NavWorldTest, ABuildCopiesTheTilesWhoseInputItSawBeforeAndMakesTheSameMesh) {
    nav::BuildInput level = FlatGround();
    level.AddObstacle(nav::Obstacle::Box({5.0f, 1.0f, 5.0f}, {1.0f, 1.0f, 1.0f}));
    level.AddObstacle(nav::Obstacle::Cylinder({25.0f, 1.0f, 5.0f}, 1.0f, 2.0f));
    nav::BuildInput withHouse = level;
    withHouse.AddObstacle(nav::Obstacle::Box({20.0f, 1.5f, 20.0f}, {1.5f, 1.5f, 1.5f}));
    nav::BuildInput withShed = level; // on the tiles the house stands on
    withShed.AddObstacle(nav::Obstacle::Box({20.5f, 1.0f, 19.5f}, {1.0f, 1.0f, 1.0f}));
    // A shift of 0.3 m changes only the tiles near this one obstacle, so the others can still be
    // copied.
    nav::BuildInput moved = level;
    moved.obstacles[0].center.x += 0.3f;
    nav::BuildInput wider = level;
    wider.agent.radius = 0.6f;

    struct Case {
        const char* name;
        const nav::BuildInput* input;
        bool allReused;  // every tile copied
        // Tells a partly copied build from a fresh one; both have allReused false.
        bool someReused; // at least one tile copied
    };
    // One world builds them in this order; each is checked against a world that builds it fresh.
    const Case cases[] = {
        {"the first build", &level, false, false},
        {"the same input again", &level, true, true},
        {"a house on a few tiles", &withHouse, false, true},
        {"back to the first input", &level, true, true},
        {"the house again", &withHouse, true, true},
        {"a shed where the house stood", &withShed, false, true},
        {"the first input after the house and the shed", &level, true, true},
        {"the house after the shed", &withHouse, true, true},
        {"an obstacle moved", &moved, false, true},
        {"other agent settings", &wider, false, false},
        {"the first input after other settings", &level, false, false},
    };
    // The order of the cases matters, since each expectation rests on what this world built
    // before. Going back to the house after the shed is a full copy, so more than one version of a
    // tile is kept. After the change of agent radius even the first input is built anew.
    nav::NavWorld world;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t revision = world.Revision();
        ASSERT_TRUE(world.Build(*c.input));
        const nav::BuildStats stats = world.LastBuildStats();
        EXPECT_GT(world.Revision(), revision) << "agents plan again after every build";
        EXPECT_EQ(stats.tilesReused == stats.tilesTotal, c.allReused);
        EXPECT_EQ(stats.tilesReused > 0, c.someReused);
        nav::NavWorld fresh;
        ASSERT_TRUE(fresh.Build(*c.input));
        // A new world copies nothing, so tiles are not shared between worlds and this mesh is a
        // true reference.
        EXPECT_EQ(fresh.LastBuildStats().tilesReused, 0);
        EXPECT_EQ(Answers(world), Answers(fresh));
    }
    // Clear must drop the kept tiles along with the mesh; otherwise this build, whose input was
    // seen before, would copy them.
    world.Clear();
    ASSERT_TRUE(world.Build(level));
    EXPECT_EQ(world.LastBuildStats().tilesReused, 0) << "a cleared world keeps no tiles";
}

TEST(NavWorldTest, BuildThreadsFollowTheCpusTheProcessMayUse) {
    // The mask is saved first because the change below outlives the test if it is not undone. A
    // pid of 0 means the calling thread.
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof(saved), &saved), 0);
    int first = 0;
    // Ends without a bound check, since a running thread has at least one CPU in its mask. CPU 0
    // may be missing from it, so the first allowed one is looked up.
    while (!CPU_ISSET(first, &saved))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    // EXPECT and not ASSERT: a failure here must not return before the mask is restored, or later
    // tests would stay on one CPU.
    EXPECT_EQ(engine::UsableCpus(), 1u);
    ASSERT_EQ(sched_setaffinity(0, sizeof(saved), &saved), 0);
    // The count must follow the mask back up, so UsableCpus cannot keep the value from an earlier
    // call.
    EXPECT_EQ(engine::UsableCpus(), static_cast<std::size_t>(CPU_COUNT(&saved)));

    struct Case {
        std::size_t tiles, cpus, workers;
    };
    // From 8 tiles on, the expected count is the smaller of the CPUs and half the tiles: 100 tiles
    // on 64 CPUs give 50, 30 on 15 give 15. With 7 tiles one worker does it all, though half would
    // be 3.
    const Case cases[] = {{100, 1, 1}, {100, 4, 4}, {100, 64, 50}, {7, 8, 1}, {8, 8, 4}, {30, 15, 15}};
    for (const Case& c : cases)
        EXPECT_EQ(nav::build::WorkersFor(c.tiles, c.cpus), c.workers)
            << c.tiles << " tiles, " << c.cpus << " cpus";
}

} // namespace
