/*
 * Turns prepared triangles and obstacles into Detour tile data, for one tile or for many spread
 * over threads. A tile's padded box is voxelized into a compact field, obstacles are cut out, the
 * rest is eroded and split into regions, and those are traced into contours, polygons and a detail
 * mesh. Flat floors take shortcuts that share a FlatGrid, other ground takes Recast's general
 * passes, and both meet again at the contours. A result that is ok with null data means an empty
 * tile, while ok = false means the build failed; a filled one passes its buffer to the caller.
 */
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "platform/nav/NavTileBuild.h"

#include "platform/engine/Threads.h"

namespace nav::build {
namespace {

// Build constants that the game never tunes. Units are voxels (vx) unless said otherwise.
constexpr int kMaxVertsPerPoly = 6;
constexpr float kMaxSimplificationError = 1.3f; // vx a simplified wall may stray from the voxel outline
constexpr float kMaxEdgeLength = 12.0f;         // m, longest polygon edge along a wall
constexpr int kMinRegionArea = 8 * 8;           // vx^2: smaller islands inside a tile are dropped
constexpr float kDetailSampleDistance = 6.0f;   // vx between height samples of the detail mesh
constexpr float kDetailSampleMaxError = 1.0f;   // cell heights the detail mesh may stray from the voxels
constexpr std::size_t kParallelMinTiles = 8;    // fewer tiles are built on the calling thread

// Recast objects must go back through their own free functions; these deleters let each early
// return in BuildTileIn release what it holds.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// Runs the voxel pipeline for one tile; data stays null for a tile without polygons.
TileResult BuildTileIn(rcContext& ctx, const Prepared& p, const AgentSettings& agent,
                       const VoxelSettings& vox, int tileIndex, Passes passes) {
    TileResult result;
    const std::vector<int>& tris = p.tileTris[tileIndex];
    if (tris.empty()) return result;
    const Layout& L = p.layout;
    // Tiles are numbered row by row along x: with 10 tiles per row, index 23 is tx 3, tz 2.
    const int tx = tileIndex % L.tilesX;
    const int tz = tileIndex / L.tilesX;
    const float cs = vox.cellSize;
    const float ch = vox.cellHeight;
    const float pad = L.border * cs;
    // The box reaches one border beyond the tile on each side in x and z. With a 16 m tile, a 1 m
    // pad and a grid starting at 0, tile 2 covers 31 to 49.
    const float bmin[3] = {L.bmin.x + tx * L.tileWorld - pad, L.bmin.y, L.bmin.z + tz * L.tileWorld - pad};
    const float bmax[3] = {L.bmin.x + (tx + 1) * L.tileWorld + pad, L.bmax.y,
                           L.bmin.z + (tz + 1) * L.tileWorld + pad};
    const int size = vox.tileSize + 2 * L.border;

    std::vector<float> verts(tris.size() * 9);
    std::vector<unsigned char> areas(tris.size());
    for (std::size_t i = 0; i < tris.size(); ++i) {
        std::memcpy(&verts[i * 9], &p.triVerts[tris[i] * 9], 9 * sizeof(float));
        areas[i] = p.triAreas[tris[i]];
    }

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf) return {nullptr, 0, false};
    const int triCount = static_cast<int>(tris.size());
    const bool flatPasses = passes == Passes::FlatWhereItApplies;
    FlatGrid grid;
    // The first attempt works from the triangles alone and saves the heightfield. When it does not
    // apply it leaves chf as it was, so null cells below mean that the other passes can still fill
    // it.
    result.flat = flatPasses && RasterizeFlatCompact(verts.data(), areas.data(), triCount, bmin, bmax, cs, ch,
                                                     size, L.walkableHeight, L.walkableClimb, *chf, grid);
    if (!result.flat) {
        if (chf->cells) return {nullptr, 0, false}; // out of memory half way
        std::unique_ptr<rcHeightfield, HeightfieldDeleter> hf(rcAllocHeightfield());
        if (!hf || !rcCreateHeightfield(&ctx, *hf, size, size, bmin, bmax, cs, ch))
            return {nullptr, 0, false};
        if (!rcRasterizeTriangles(&ctx, verts.data(), areas.data(), triCount, *hf, L.walkableClimb))
            return {nullptr, 0, false};
        // A second chance after rasterizing: what counts now is one span per column at one floor
        // height, not the triangles themselves. It must come before the filters, whose effect it
        // already includes.
        result.flat = flatPasses && BuildFlatCompact(*hf, L.walkableHeight, L.walkableClimb, *chf, grid);
        if (!result.flat) {
            if (chf->cells) return {nullptr, 0, false};
            // This filter makes low obstacles walkable again, so it runs before the ledge and
            // headroom filters; run later, it could undo their decisions.
            rcFilterLowHangingWalkableObstacles(&ctx, L.walkableClimb, *hf);
            rcFilterLedgeSpans(&ctx, L.walkableHeight, L.walkableClimb, *hf);
            rcFilterWalkableLowHeightSpans(&ctx, L.walkableHeight, *hf);
            if (!rcBuildCompactHeightfield(&ctx, L.walkableHeight, L.walkableClimb, *hf, *chf))
                return {nullptr, 0, false};
        }
    }

    // Obstacles clear the floor under them before erosion, so the agent radius keeps away from them too.
    for (int oi : p.tileObstacles[tileIndex]) {
        const PreparedObstacle& o = p.obstacles[oi];
        if (o.shape == ObstacleShape::Cylinder) {
            // The centre and radius come from the bounds: x from 2 to 6 gives centre 4 and radius
            // 2.
            const float base[3] = {(o.xzMin.x + o.xzMax.x) * 0.5f, o.hmin, (o.xzMin.y + o.xzMax.y) * 0.5f};
            rcMarkCylinderArea(&ctx, base, (o.xzMax.x - o.xzMin.x) * 0.5f, o.hmax - o.hmin, RC_NULL_AREA,
                               *chf);
        } else if (o.axisAligned) {
            const float omin[3] = {o.xzMin.x, o.hmin, o.xzMin.y};
            const float omax[3] = {o.xzMax.x, o.hmax, o.xzMax.y};
            rcMarkBoxArea(&ctx, omin, omax, RC_NULL_AREA, *chf);
        } else if (o.footprintCount >= 3) {
            rcMarkConvexPolyArea(&ctx, o.footprint.data(), o.footprintCount, o.hmin, o.hmax, RC_NULL_AREA,
                                 *chf);
        }
    }
    // Layer partitioning: no distance field to build, and it suits small tiles.
    if (result.flat) {
        // Obstacles were marked in the compact field only. Without this reading, erosion would
        // work on grid areas that still show the blocked floor as walkable.
        if (!p.tileObstacles[tileIndex].empty()) ReadFlatAreas(*chf, grid);
        ErodeFlat(L.walkableRadius, grid, *chf);
        LayerRegionsFlat(grid, *chf, L.border, kMinRegionArea);
    } else if (!rcErodeWalkableArea(&ctx, L.walkableRadius, *chf) ||
               !rcBuildLayerRegions(&ctx, *chf, L.border, kMinRegionArea)) {
        return {nullptr, 0, false};
    }

    std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
    // The limit is wanted in voxels: 12 m at a cell size of 0.25 gives 48.
    const int maxEdgeLen = static_cast<int>(kMaxEdgeLength / cs);
    if (!cset || !rcBuildContours(&ctx, *chf, kMaxSimplificationError, maxEdgeLen, *cset))
        return {nullptr, 0, false};
    if (cset->nconts == 0) return result;

    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, kMaxVertsPerPoly, *pmesh)) return {nullptr, 0, false};
    if (pmesh->npolys == 0) return result;
    // Polygon corners are 16-bit indices and 0xffff marks an unused one, so the vertex count has
    // to stay below it.
    if (pmesh->nverts >= 0xffff) return {nullptr, 0, false};

    // On one flat floor no height sample adds a point to the detail mesh: it is made without
    // the height patches.
    static_assert(kMaxVertsPerPoly <= kMaxFlatPolyVerts);
    // Declared out here because params points into its vectors until dtCreateNavMeshData has
    // copied them.
    FlatDetail flatDetail;
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh;
    if (result.flat) {
        FlatDetailMesh(*pmesh, ch, flatDetail);
    } else {
        dmesh.reset(rcAllocPolyMeshDetail());
        if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, kDetailSampleDistance * cs,
                                             kDetailSampleMaxError * ch, *dmesh))
            return {nullptr, 0, false};
    }

    // Voxel area a+1 becomes polygon area a with flag bit a, which the area masks of queries test.
    for (int i = 0; i < pmesh->npolys; ++i) {
        // Voxel area 0 means unwalkable, hence the shift by one: voxel area 3 becomes area 2 with
        // flag 4. An area has to be below 16 for its bit to fit the flags.
        const int area = pmesh->areas[i] - 1;
        pmesh->areas[i] = static_cast<unsigned char>(area);
        pmesh->flags[i] = static_cast<unsigned short>(1u << area);
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    if (dmesh) {
        params.detailMeshes = dmesh->meshes;
        params.detailVerts = dmesh->verts;
        params.detailVertsCount = dmesh->nverts;
        params.detailTris = dmesh->tris;
        params.detailTriCount = dmesh->ntris;
    } else {
        params.detailMeshes = flatDetail.meshes.data();
        params.detailVerts = flatDetail.verts.data();
        // Three floats make a vertex and four bytes a triangle, so 12 floats and 8 bytes count as
        // 4 vertices and 2 triangles.
        params.detailVertsCount = static_cast<int>(flatDetail.verts.size() / 3);
        params.detailTris = flatDetail.tris.data();
        params.detailTriCount = static_cast<int>(flatDetail.tris.size() / 4);
    }
    // Detour takes these in world units, so they come from the agent and not from the voxel counts
    // in the layout.
    params.walkableHeight = agent.height;
    params.walkableRadius = agent.radius;
    params.walkableClimb = agent.maxClimb;
    params.tileX = tx;
    params.tileY = tz;
    params.tileLayer = 0;
    // The contour pass has taken the border off these bounds, and the polygon vertices count from
    // them. The padded bmin above would shift the tile.
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cs;
    params.ch = ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &result.data, &result.size)) return {nullptr, 0, false};
    return result;
}

} // namespace

TileResult BuildTile(const Prepared& p, const AgentSettings& agent, const VoxelSettings& vox, int tileIndex,
                     Passes passes) {
    rcContext ctx(false);
    return BuildTileIn(ctx, p, agent, vox, tileIndex, passes);
}

// 7 tiles give 1 worker; 8 tiles on 16 CPUs give 4; 20 tiles on 6 CPUs give 6. A CPU count of 0
// still gives 1, which BuildTiles needs for its workers - 1.
std::size_t WorkersFor(std::size_t tiles, std::size_t cpus) {
    if (tiles < kParallelMinTiles) return 1;
    return std::clamp<std::size_t>(cpus, 1, tiles / 2);
}

std::vector<TileResult> BuildTiles(const Prepared& p, const AgentSettings& agent, const VoxelSettings& vox,
                                   const std::vector<int>& tiles) {
    std::vector<TileResult> results(tiles.size());
    // Each increment hands an index to exactly one worker, so slow tiles do not hold up a fixed
    // share. Workers write to separate elements of results, which needs no lock as long as the
    // vector is not resized.
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // One context per worker, so that threads do not share its state; false turns off logging
        // and timers.
        rcContext ctx(false);
        for (std::size_t i = next++; i < tiles.size(); i = next++)
            results[i] = BuildTileIn(ctx, p, agent, vox, tiles[i], Passes::FlatWhereItApplies);
    };
    // Threads beyond the CPUs the process may use would only take turns on them.
    const std::size_t workers = WorkersFor(tiles.size(), engine::UsableCpus());
    std::vector<std::thread> threads;
    threads.reserve(workers - 1);
    // Starts at 1 because the calling thread is a worker too.
    for (std::size_t i = 1; i < workers; ++i)
        threads.emplace_back(work);
    work();
    // The threads use locals of this function by reference, so all must end before results is
    // returned.
    for (std::thread& t : threads)
        t.join();
    return results;
}

} // namespace nav::build
