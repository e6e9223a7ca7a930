// The tile pipeline behind NavWorld: a build input checked and sorted into tiles, the voxel
// pipeline of one tile, and the fan-out of a build's tiles over the CPUs the process may use.
// Not part of the module's interface.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/nav/NavBuildInput.h"

struct rcHeightfield;
struct rcCompactHeightfield;
struct rcPolyMesh;

namespace nav::build {

inline constexpr int kMaxTileBits = 14; // at most 16384 tiles, leaving 8 bits of polygon index

inline bool Finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The tile grid and the voxel sizes of one input.
struct Layout {
    glm::vec3 bmin{0.0f};
    glm::vec3 bmax{0.0f};
    int tilesX = 0;
    int tilesZ = 0;
    float tileWorld = 0.0f; // m along a tile side
    int walkableHeight = 0; // vx
    int walkableClimb = 0;  // vx
    int walkableRadius = 0; // vx
    int border = 0;         // vx of margin each tile is built with so that neighbours meet seamlessly
};

// An obstacle reduced to what the voxel marking needs.
struct PreparedObstacle {
    ObstacleShape shape = ObstacleShape::Box;
    bool axisAligned = false;
    float hmin = 0.0f; // lowest floor it blocks: an agent standing there would reach into it
    float hmax = 0.0f; // highest floor it blocks
    glm::vec2 xzMin{0.0f};
    glm::vec2 xzMax{0.0f};
    std::array<float, 8 * 3> footprint{}; // convex outline on the ground (x, y, z per point)
    int footprintCount = 0;
    std::uint64_t hash = 0;
};

// An input checked and sorted into tiles.
struct Prepared {
    Layout layout;
    std::vector<float> triVerts;         // 9 floats per triangle
    std::vector<unsigned char> triAreas; // voxel area per triangle: area + 1, or null when too steep
    std::vector<PreparedObstacle> obstacles;
    std::vector<std::vector<int>> tileTris; // triangles touching each tile's build box
    std::vector<std::vector<int>> tileObstacles;
    std::vector<std::uint64_t> tileHashes;
};

struct TileResult {
    unsigned char* data = nullptr; // owned (dtAlloc) until handed to the mesh
    int size = 0;
    bool ok = true;
    bool flat = false; // the tile's ground was one flat floor and took the grid passes
};

// Which heightfield passes a tile may take: the grid passes for a flat floor where they apply,
// or always Recast's general ones (the tests compare the two).
enum class Passes { FlatWhereItApplies, General };

// Checks the input and sorts its triangles and obstacles into the tiles whose build box they
// touch; false when it is malformed or has no ground.
bool Prepare(const BuildInput& in, Prepared& p);

// Runs the voxel pipeline for one tile; data stays null for a tile without polygons.
TileResult BuildTile(const Prepared& p, const AgentSettings& agent, const VoxelSettings& vox, int tileIndex,
                     Passes passes = Passes::FlatWhereItApplies);

// A compact field with at most one span per cell, laid out on a grid with one empty cell all
// around so that neighbours need no bounds checks: per cell its span (-1 for none), the
// directions the span links in (a bit per direction, as Recast numbers them: -x, +z, +x, -z)
// and its area. Made with the compact field; the areas are read again after the obstacles.
struct FlatGrid {
    int w = 0;
    int h = 0;
    int W = 0; // w + 2
    std::vector<int> span;
    std::vector<unsigned char> links;
    std::vector<unsigned char> area;

    std::size_t At(int x, int z) const { return static_cast<std::size_t>((x + 1) + (z + 1) * W); }
};

// When every column of `hf` holds at most one span and all share one floor height, makes in
// `chf` what the ledge, low-overhang and headroom filters and the compact build make of it, and
// its grid in `grid`, and returns true; otherwise false, with `hf` untouched and `chf` as it was.
bool BuildFlatCompact(const rcHeightfield& hf, int walkableHeight, int walkableClimb,
                      rcCompactHeightfield& chf, FlatGrid& grid);
// When every triangle lies flat at one height, makes in `chf` what rasterizing them into a field
// of size x size cells over bmin..bmax, the filters and the compact build make of them, without
// the heightfield, and its grid in `grid`, and returns true; otherwise false, with `chf` as it was.
bool RasterizeFlatCompact(const float* verts, const unsigned char* areas, int triCount, const float* bmin,
                          const float* bmax, float cs, float ch, int size, int walkableHeight,
                          int walkableClimb, rcCompactHeightfield& chf, FlatGrid& grid);
// Reads the areas of the field's spans into its grid again (after the obstacles marked them).
void ReadFlatAreas(const rcCompactHeightfield& chf, FlatGrid& grid);
// The erosion by `radius` cells, as Recast's, of the field `grid` was made with; both take it.
void ErodeFlat(int radius, FlatGrid& grid, rcCompactHeightfield& chf);
// The layer regions of the field `grid` was made with, as Recast's layer partitioning makes
// them: the same id in every span and the same region count.
void LayerRegionsFlat(const FlatGrid& grid, rcCompactHeightfield& chf, int borderSize, int minRegionArea);

// The detail mesh of a flat tile's polygons as Recast's detail pass makes it there (where no
// height sample adds a point): per polygon its first point, point count, first triangle and
// triangle count; the points; the triangles (three corners and the edge flags).
inline constexpr int kMaxFlatPolyVerts = 6;
struct FlatDetail {
    std::vector<unsigned int> meshes;
    std::vector<float> verts;
    std::vector<unsigned char> tris;
};
void FlatDetailMesh(const rcPolyMesh& mesh, float ch, FlatDetail& out);

// Builds the listed tiles (results in the same order), on as many threads as WorkersFor allows.
std::vector<TileResult> BuildTiles(const Prepared& p, const AgentSettings& agent, const VoxelSettings& vox,
                                   const std::vector<int>& tiles);

// Threads for building `tiles` tiles with `cpus` CPUs to run on: the calling thread alone for a
// few tiles or one CPU, else one per CPU and no more than one per two tiles.
std::size_t WorkersFor(std::size_t tiles, std::size_t cpus);

} // namespace nav::build
