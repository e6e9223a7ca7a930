// The navigation mesh of every level as it opens, from a fresh install and with the level's
// build sites paid: each tile that takes the flat-floor passes is, byte for byte, the tile
// Recast's general passes make from the same input. A line per level gives the tile count and
// a sum of all tile data, to compare builds of the mesh before and after a change.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <DetourAlloc.h>
#include <gtest/gtest.h>

#include "gameplay/game/GMgr.h"
#include "platform/engine/Time.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/NavTileBuild.h"
#include "tests/e2e/support/GameSession.h"
#include "tests/e2e/support/Install.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLevels = 17; // levels 0 to 16

struct TileSums {
    int tiles = 0;
    int withPolygons = 0;
    int flat = 0;
    std::uint64_t sum = 1469598103934665603ull; // FNV-1a over every tile's data in order
};

// Builds every tile of `input` both ways and compares them; the sums are of the flat-floor build.
TileSums CompareTiles(const nav::BuildInput& input) {
    TileSums sums;
    nav::build::Prepared p;
    EXPECT_TRUE(nav::build::Prepare(input, p));
    for (int t = 0; t < static_cast<int>(p.tileTris.size()); ++t) {
        SCOPED_TRACE("tile " + std::to_string(t));
        nav::build::TileResult fast = nav::build::BuildTile(p, input.agent, input.voxels, t);
        nav::build::TileResult general =
            nav::build::BuildTile(p, input.agent, input.voxels, t, nav::build::Passes::General);
        EXPECT_TRUE(fast.ok);
        EXPECT_TRUE(general.ok);
        EXPECT_EQ(fast.size, general.size);
        if (fast.data && general.data && fast.size == general.size) {
            EXPECT_EQ(std::memcmp(fast.data, general.data, fast.size), 0) << "tile data differs";
        } else {
            EXPECT_EQ(fast.data == nullptr, general.data == nullptr);
        }
        ++sums.tiles;
        sums.flat += fast.flat;
        sums.withPolygons += fast.data != nullptr;
        for (int i = 0; fast.data && i < fast.size; ++i)
            sums.sum = (sums.sum ^ fast.data[i]) * 1099511628211ull;
        dtFree(fast.data);
        dtFree(general.data);
    }
    return sums;
}

// Opens the game on `level` in `dir` and compares the tiles of the input its surface reads.
void CheckLevel(const fs::path& dir, int level, const char* how) {
    SCOPED_TRACE(std::string("level ") + std::to_string(level) + ", " + how);
    e2e::GameSession session(dir);
    const double end = engine::Time::timeAsDouble() + 10.0;
    while (!e2e::LevelPlaying(level) && engine::Time::timeAsDouble() < end)
        session.Frame();
    ASSERT_TRUE(e2e::LevelPlaying(level));
    auto gm = Orvane::GMgr::Instance();
    ASSERT_TRUE(gm);
    engine::NavMeshSurface* surface = gm->navMeshSurface.Get();
    ASSERT_NE(surface, nullptr);
    const TileSums sums = CompareTiles(surface->CollectBuildInput());
    // Most of a level is one flat floor: the flat passes must be what is compared.
    EXPECT_GT(sums.flat, sums.tiles / 2);
    EXPECT_GT(sums.withPolygons, 0);
    std::printf("level %2d %-13s tiles %3d with polygons %3d flat %3d sum %016llx\n", level, how, sums.tiles,
                sums.withPolygons, sums.flat, static_cast<unsigned long long>(sums.sum));
}

TEST(NavLevelTilesTest, EveryLevelsTilesAreThoseOfTheGeneralPasses) {
    for (int level = 0; level < kLevels; ++level) {
        const fs::path fresh = e2e::FreshInstall("nav_tiles", level);
        CheckLevel(fresh, level, "as it opens");
        fs::remove_all(fresh);
        const fs::path built = e2e::FreshInstall("nav_tiles_built", level);
        e2e::WriteBuiltSites(built, level);
        CheckLevel(built, level, "sites paid");
        fs::remove_all(built);
    }
}

} // namespace
