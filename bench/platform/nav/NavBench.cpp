// Costs of the run-time navigation mesh on a level of the game's size: an 80 x 80 m ground with
// 100 box obstacles (trees, rocks, buildings), built at level load and patched during play.

#include <random>

#include <benchmark/benchmark.h>

#include "platform/nav/NavAgentState.h"
#include "platform/nav/NavWorld.h"

namespace {

constexpr float kLevelSize = 80.0f; // m

// 100 obstacles on a jittered 8 m grid, a third of them turned, so paths must wind between them.
nav::BuildInput MakeLevel() {
    nav::BuildInput input;
    input.AddGroundRect({0.0f, 0.0f}, {kLevelSize, kLevelSize}, 0.0f);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> jitter(-1.5f, 1.5f);
    std::uniform_real_distribution<float> half(0.5f, 1.5f);
    std::uniform_real_distribution<float> tall(1.0f, 4.0f);
    std::uniform_real_distribution<float> yaw(0.0f, 3.14159f);
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            const float h = tall(rng);
            const glm::vec3 center(4.0f + 8.0f * i + jitter(rng), h * 0.5f, 4.0f + 8.0f * j + jitter(rng));
            const glm::vec3 extents(half(rng), h * 0.5f, half(rng));
            const glm::quat rot =
                (i + j) % 3 == 0 ? glm::angleAxis(yaw(rng), glm::vec3(0, 1, 0)) : glm::quat(1, 0, 0, 0);
            input.AddObstacle(nav::Obstacle::Box(center, extents, rot));
        }
    }
    return input;
}

// A build from nothing: every tile voxelized (the world is cleared between rounds, which drops
// the tiles it keeps).
void BM_FullBuild(benchmark::State& state) {
    const nav::BuildInput level = MakeLevel();
    nav::NavWorld world;
    for (auto _ : state) {
        state.PauseTiming();
        world.Clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(world.Build(level));
    }
    state.counters["tiles"] = world.LastBuildStats().tilesTotal;
    state.counters["reused"] = world.LastBuildStats().tilesReused;
}
// The CPU column counts the worker threads too: on one core it is the build's whole cost.
BENCHMARK(BM_FullBuild)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// A full build of the input the mesh was last built from, as a level load asks for more than
// once: the tiles are copied from the last build.
void BM_FullBuildUnchanged(benchmark::State& state) {
    const nav::BuildInput level = MakeLevel();
    nav::NavWorld world;
    world.Build(level);
    for (auto _ : state)
        benchmark::DoNotOptimize(world.Build(level));
    state.counters["reused"] = world.LastBuildStats().tilesReused;
}
BENCHMARK(BM_FullBuildUnchanged)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// A 6 x 6 m building appears (a build site unlocks) and the mesh is patched; the building is
// removed again outside the timing so every iteration sees the same change.
void RebuildWithBuildingAt(benchmark::State& state, glm::vec3 center) {
    nav::BuildInput level = MakeLevel();
    nav::NavWorld world;
    world.Build(level);
    const nav::BuildInput before = level;
    level.AddObstacle(nav::Obstacle::Box(center, {3.0f, 3.0f, 3.0f}));
    for (auto _ : state) {
        benchmark::DoNotOptimize(world.Rebuild(level));
        state.PauseTiming();
        state.counters["tilesRebuilt"] = world.LastBuildStats().tilesBuilt;
        world.Rebuild(before);
        state.ResumeTiming();
    }
}

// In the middle of an 8 m tile: its 1 m build margin still reaches the neighbours' edges.
void BM_RebuildBuildingAtTileCentre(benchmark::State& state) {
    RebuildWithBuildingAt(state, {44.0f, 3.0f, 44.0f});
}
BENCHMARK(BM_RebuildBuildingAtTileCentre)->Unit(benchmark::kMillisecond);

// On the corner of four tiles.
void BM_RebuildBuildingOnTileCorner(benchmark::State& state) {
    RebuildWithBuildingAt(state, {48.0f, 3.0f, 32.0f});
}
BENCHMARK(BM_RebuildBuildingOnTileCorner)->Unit(benchmark::kMillisecond);

void BM_RebuildUnchanged(benchmark::State& state) {
    const nav::BuildInput level = MakeLevel();
    nav::NavWorld world;
    world.Build(level);
    for (auto _ : state)
        benchmark::DoNotOptimize(world.Rebuild(level));
}
BENCHMARK(BM_RebuildUnchanged)->Unit(benchmark::kMicrosecond);

void BM_PathAcrossLevel(benchmark::State& state) {
    nav::NavWorld world;
    world.Build(MakeLevel());
    std::vector<glm::vec3> corners;
    for (auto _ : state) {
        benchmark::DoNotOptimize(world.FindPath({1.0f, 0.0f, 1.0f}, {79.0f, 0.0f, 79.0f}, corners));
    }
    state.counters["corners"] = static_cast<double>(corners.size());
}
BENCHMARK(BM_PathAcrossLevel)->Unit(benchmark::kMicrosecond);

void BM_SamplePosition(benchmark::State& state) {
    nav::NavWorld world;
    world.Build(MakeLevel());
    nav::NavMeshHit hit;
    for (auto _ : state)
        benchmark::DoNotOptimize(world.SamplePosition({40.3f, 0.5f, 37.1f}, 1.0f, nav::AllAreas, hit));
}
BENCHMARK(BM_SamplePosition)->Unit(benchmark::kMicrosecond);

// One frame of an agent walking across the level.
void BM_AgentStep(benchmark::State& state) {
    nav::NavWorld world;
    world.Build(MakeLevel());
    nav::NavAgentState agent(world);
    for (auto _ : state) {
        state.PauseTiming();
        if (agent.RemainingDistance() < 1.0f) {
            agent.Warp({1.0f, 0.0f, 1.0f});
            agent.SetDestination({79.0f, 0.0f, 79.0f});
        }
        state.ResumeTiming();
        agent.Step(1.0f / 60.0f);
    }
}
BENCHMARK(BM_AgentStep)->Unit(benchmark::kMicrosecond);

} // namespace
