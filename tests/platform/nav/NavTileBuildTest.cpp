#include "platform/nav/NavTileBuild.h"

#include <cmath>
#include <cstring>
#include <random>

#include <DetourAlloc.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "tests/platform/nav/NavTestLevels.h"

namespace {

// 40 x 40 m of ground with a jittered grid of houses, turned crates and trunks, as a level
// carries them.
nav::BuildInput Woods() {
    nav::BuildInput input;
    input.AddGroundRect({0.0f, 0.0f}, {40.0f, 40.0f}, 0.0f);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> jitter(-1.5f, 1.5f);
    std::uniform_real_distribution<float> half(0.3f, 1.5f);
    std::uniform_real_distribution<float> yaw(0.0f, 3.14159f);
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            const glm::vec3 c(4.0f + 8.0f * i + jitter(rng), 1.0f, 4.0f + 8.0f * j + jitter(rng));
            if ((i + j) % 3 == 0)
                input.AddObstacle(nav::Obstacle::Cylinder(c, half(rng), 2.0f));
            else if ((i + j) % 3 == 1)
                input.AddObstacle(nav::Obstacle::Box(c, {half(rng), 1.0f, half(rng)},
                                                     glm::angleAxis(yaw(rng), glm::vec3(0, 1, 0))));
            else
                input.AddObstacle(nav::Obstacle::Box(c, {half(rng), 1.0f, half(rng)}));
        }
    }
    return input;
}

// Patches of ground at one height: overlapping, with a hole, a thin strip, odd edges and a
// second area.
nav::BuildInput Patches() {
    nav::BuildInput input;
    input.AddGroundRect({0.0f, 0.0f}, {12.0f, 9.0f}, 1.0f);
    input.AddGroundRect({10.0f, 3.0f}, {20.05f, 7.0f}, 1.0f);
    input.AddGroundRect({0.0f, 11.0f}, {20.0f, 20.0f}, 1.0f, 2);
    input.AddGroundRect({4.13f, 9.0f}, {4.77f, 11.0f}, 1.0f);   // a plank over the gap
    input.AddGroundRect({15.0f, 9.0f}, {15.3f, 11.0f}, 1.0f);   // too narrow to walk
    input.AddGroundRect({6.0f, 13.0f}, {9.0f, 16.0f}, 1.0f, 5); // a second area inside the first
    input.AddObstacle(nav::Obstacle::Box({3.0f, 2.0f, 3.0f}, {0.5f, 1.0f, 0.5f}));
    return input;
}

// Ground that is not one floor: a low step, a ramp and a wall of steep triangles.
nav::BuildInput Steps() {
    nav::BuildInput input = navtest::FlatGround();
    input.AddGroundRect({5.0f, 5.0f}, {10.0f, 10.0f}, 0.3f);
    const glm::vec3 ramp[4] = {{15, 0, 5}, {20, 2, 5}, {20, 2, 10}, {15, 0, 10}};
    const int quad[6] = {0, 2, 1, 0, 3, 2};
    input.AddTriangles(ramp, quad);
    const glm::vec3 wall[4] = {{5, 0, 20}, {25, 0, 20}, {25, 3, 20.1f}, {5, 3, 20.1f}};
    input.AddTriangles(wall, quad);
    return input;
}

// Flat ground whose edges cross the cells at every angle: a turned square and a round clearing
// made of thin triangles around one centre.
nav::BuildInput TurnedGround() {
    nav::BuildInput input;
    const glm::mat4 turn =
        glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(15.0f, 0.5f, 15.0f)), 0.5f, glm::vec3(0, 1, 0));
    const glm::vec3 square[4] = {{-9, 0, -9}, {9, 0, -9}, {9, 0, 9}, {-9, 0, 9}};
    const int quad[6] = {0, 2, 1, 0, 3, 2};
    input.AddTriangles(square, quad, turn);
    std::vector<glm::vec3> ring{{32.0f, 0.5f, 15.0f}};
    std::vector<int> fan;
    constexpr int kSegments = 40;
    for (int i = 0; i <= kSegments; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kSegments;
        ring.push_back({32.0f + 6.0f * std::cos(a), 0.5f, 15.0f + 6.0f * std::sin(a)});
        if (i > 0) fan.insert(fan.end(), {0, i, i + 1});
    }
    input.AddTriangles(ring, fan);
    input.AddObstacle(nav::Obstacle::Cylinder({32.0f, 1.0f, 15.0f}, 1.0f, 2.0f));
    return input;
}

TEST(NavTileBuildTest, FlatFloorTilesMatchTheGeneralPassesByteForByte) {
    nav::BuildInput tall = navtest::FlatGround();
    tall.agent.height = 30.0f; // more headroom than a compact span holds: nothing links
    nav::BuildInput wide = Woods();
    wide.agent.radius = 0.7f;
    nav::BuildInput thin = Woods();
    thin.agent.radius = 0.0f;
    nav::BuildInput offGrid = navtest::FlatGround();
    offGrid.boundsMin = {-3.37f, 0.0f, -1.13f};
    offGrid.boundsMax = {33.1f, 0.0f, 31.9f};
    // Cells of a quarter metre: every ground edge and corner lies exactly on the cell lines.
    nav::BuildInput onLines = Patches();
    onLines.voxels.cellSize = 0.25f;
    onLines.voxels.tileSize = 32;
    onLines.boundsMin = {0.0f, 0.0f, 0.0f};
    onLines.boundsMax = {24.0f, 0.0f, 24.0f};
    const glm::vec3 wedge[3] = {{20, 1, 0}, {24, 1, 4}, {20, 1, 8}};
    const int tri[3] = {0, 1, 2};
    onLines.AddTriangles(wedge, tri);
    nav::BuildInput fine = Patches();
    fine.voxels.cellSize = 0.15f;
    fine.voxels.tileSize = 32;

    struct Case {
        const char* name;
        nav::BuildInput input;
        bool flatTiles;    // some tiles take the grid passes
        bool generalTiles; // some tiles with ground need the general ones
    };
    const Case cases[] = {
        {"woods", Woods(), true, false},
        {"patches of ground", Patches(), true, false},
        {"a finer grid", fine, true, false},
        {"ground turned against the grid", TurnedGround(), true, false},
        {"ground edges on the cell lines", onLines, true, false},
        {"fixed bounds off the ground's edges", offGrid, true, false},
        {"a wide agent", wide, true, false},
        {"an agent of no radius", thin, true, false},
        {"a very tall agent", tall, true, false},
        {"steps, a ramp and a wall", Steps(), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nav::build::Prepared p;
        ASSERT_TRUE(nav::build::Prepare(c.input, p));
        bool anyFlat = false;
        bool anyGeneral = false;
        int withPolygons = 0;
        for (int t = 0; t < static_cast<int>(p.tileTris.size()); ++t) {
            SCOPED_TRACE("tile " + std::to_string(t));
            nav::build::TileResult fast = nav::build::BuildTile(p, c.input.agent, c.input.voxels, t);
            nav::build::TileResult general =
                nav::build::BuildTile(p, c.input.agent, c.input.voxels, t, nav::build::Passes::General);
            EXPECT_FALSE(general.flat);
            ASSERT_TRUE(fast.ok);
            ASSERT_TRUE(general.ok);
            ASSERT_EQ(fast.size, general.size);
            ASSERT_EQ(fast.data == nullptr, general.data == nullptr);
            if (fast.data) {
                EXPECT_EQ(std::memcmp(fast.data, general.data, fast.size), 0) << "tile data differs";
            }
            anyFlat |= fast.flat;
            anyGeneral |= !fast.flat && !p.tileTris[t].empty();
            withPolygons += fast.data != nullptr;
            dtFree(fast.data);
            dtFree(general.data);
        }
        EXPECT_EQ(anyFlat, c.flatTiles);
        EXPECT_EQ(anyGeneral, c.generalTiles);
        if (c.input.agent.height < 10.0f) {
            EXPECT_GT(withPolygons, 0);
        }
    }
}

} // namespace
