/*
 * Builds a tiled Detour navigation mesh from triangles and obstacles with Recast, updates it tile
 * by tile and answers nearest-point and path queries. Prepare checks the input, lays out the tile
 * grid and gives each tile its triangles, obstacles and a content sum. BuildTiles makes the tile
 * data, on several threads when there are many tiles, and Build or Rebuild adds it to the mesh on
 * the calling thread. Rebuild redoes the tiles whose sum differs from the stored one. A path query
 * finds the nearest polygons, then a corridor of polygons, then its corners.
 */
#include "platform/nav/NavWorld.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "platform/nav/NavWorldImpl.h"

// Detour can be configured for 64-bit refs, which would be cut short in the agents' ids, so such a
// build stops here.
static_assert(sizeof(dtPolyRef) == sizeof(std::uint32_t), "agents keep polygon refs as 32-bit ids");

namespace nav {
namespace {

// Build constants that the game never tunes. Units are voxels (vx) unless said otherwise.
constexpr int kMaxVertsPerPoly = 6;
constexpr float kMaxSimplificationError = 1.3f; // vx a simplified wall may stray from the voxel outline
constexpr float kMaxEdgeLength = 12.0f;         // m, longest polygon edge along a wall
constexpr int kMinRegionArea = 8 * 8;           // vx^2: smaller islands inside a tile are dropped
constexpr float kDetailSampleDistance = 6.0f;   // vx between height samples of the detail mesh
constexpr float kDetailSampleMaxError = 1.0f;   // cell heights the detail mesh may stray from the voxels
// A search that uses up its nodes yields the way to the best polygon found so far, which
// PlanCorridor reports as Partial.
constexpr int kQueryNodes = 4096;               // search nodes of the path query
// Tile and polygon index share 22 bits of a 32-bit ref; the other 10 are the smallest salt Detour
// accepts.
constexpr int kMaxTileBits = 14;                // at most 16384 tiles, leaving 8 bits of polygon index
constexpr std::size_t kParallelMinTiles = 8;    // fewer tiles are built on the calling thread

constexpr float kInf = std::numeric_limits<float>::infinity();

// Recast objects must go back through their own rcFree functions; with these deleters the early
// returns in BuildTile release them too.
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
    unsigned char* data = nullptr; // owned until handed to the mesh
    int size = 0;
    // False marks a failed build; null data with ok still true is a tile without floor.
    bool ok = true;
};

// FNV-1a over raw bytes; tile contents are compared by these sums.
class Hasher {
public:
    void Add(const void* bytes, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(bytes);
        for (std::size_t i = 0; i < n; ++i) {
            h_ ^= p[i];
            h_ *= 1099511628211ull;
        }
    }
    // Hashes the object's raw bytes, so T must have no padding, which could differ between equal
    // values.
    template <typename T>
    void AddValue(const T& v) {
        Add(&v, sizeof(v));
    }
    std::uint64_t Value() const { return h_ == 0 ? 1 : h_; } // 0 is kept for "must build"

private:
    std::uint64_t h_ = 1469598103934665603ull;
};

bool Finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Convex hull of points on the x/z plane (monotone chain), counter-clockwise, duplicates dropped.
int HullXZ(std::array<glm::vec2, 8> pts, std::array<glm::vec2, 8>& hull) {
    std::sort(pts.begin(), pts.end(),
              [](glm::vec2 a, glm::vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](glm::vec2 o, glm::vec2 a, glm::vec2 b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::array<glm::vec2, 16> h{};
    int k = 0;
    for (int i = 0; i < 8; ++i) {
        // Popping on 0 also drops repeated points: a box turned only about y projects its 8
        // corners in pairs onto 4 points and leaves an outline of 4.
        while (k >= 2 && cross(h[k - 2], h[k - 1], pts[i]) <= 0.0f)
            --k;
        h[k++] = pts[i];
    }
    for (int i = 6, t = k + 1; i >= 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], pts[i]) <= 0.0f)
            --k;
        h[k++] = pts[i];
    }
    // The last entry repeats the first and is left out. Points all on one line leave 2, an outline
    // that BuildTile skips.
    const int n = std::min(k - 1, 8);
    for (int i = 0; i < n; ++i)
        hull[i] = h[i];
    return n;
}

// Reduces an obstacle to its outline on x/z and the range of floor heights it blocks. Signs of
// sizes are dropped, so a negative radius blocks like a positive one.
PreparedObstacle PrepareObstacle(const Obstacle& o, const AgentSettings& agent) {
    PreparedObstacle p;
    p.shape = o.shape;
    Hasher hash;
    hash.AddValue(o.shape);
    hash.AddValue(o.center);
    if (o.shape == ObstacleShape::Cylinder) {
        hash.AddValue(o.radius);
        hash.AddValue(o.height);
        const float r = std::abs(o.radius);
        const float h = std::abs(o.height);
        p.xzMin = {o.center.x - r, o.center.z - r};
        p.xzMax = {o.center.x + r, o.center.z + r};
        // With an agent 2 m high, a cylinder from 3 m to 4 m blocks floors between 1 m and 4 m; a
        // floor at 0.5 m leaves room to walk beneath it.
        p.hmin = o.center.y - h * 0.5f - agent.height;
        p.hmax = o.center.y + h * 0.5f;
    } else {
        hash.AddValue(o.halfExtents);
        hash.AddValue(o.rotation);
        const glm::vec3 e = glm::abs(o.halfExtents);
        const glm::quat q = glm::normalize(o.rotation);
        // q and -q are the same turn, hence the abs of w. A box turned by 90 degrees has a w of
        // about 0.707 and goes through the hull instead.
        p.axisAligned = std::abs(std::abs(q.w) - 1.0f) < 1e-6f;
        std::array<glm::vec2, 8> pts{};
        float ymin = kInf;
        float ymax = -kInf;
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 local((i & 1) ? e.x : -e.x, (i & 2) ? e.y : -e.y, (i & 4) ? e.z : -e.z);
            const glm::vec3 w = o.center + q * local;
            pts[i] = {w.x, w.z};
            ymin = std::min(ymin, w.y);
            ymax = std::max(ymax, w.y);
        }
        // A tilted box blocks from its lowest to its highest corner over its whole outline.
        p.hmin = ymin - agent.height;
        p.hmax = ymax;
        p.xzMin = pts[0];
        p.xzMax = pts[0];
        for (const glm::vec2& v : pts) {
            p.xzMin = glm::min(p.xzMin, v);
            p.xzMax = glm::max(p.xzMax, v);
        }
        if (!p.axisAligned) {
            std::array<glm::vec2, 8> hull{};
            p.footprintCount = HullXZ(pts, hull);
            for (int i = 0; i < p.footprintCount; ++i) {
                p.footprint[i * 3 + 0] = hull[i].x;
                p.footprint[i * 3 + 1] = p.hmin;
                p.footprint[i * 3 + 2] = hull[i].y;
            }
        }
    }
    p.hash = hash.Value();
    return p;
}

// Inclusive range of tiles along one axis whose build box (tile plus border) overlaps lo..hi.
bool TileRange(float lo, float hi, float origin, float tileWorld, float borderWorld, int tiles, int& t0,
               int& t1) {
    // With 8 m tiles and a 1 m border, a span from 8.5 m to 9 m past the origin gives floor(7.5 /
    // 8) = 0 and floor(10 / 8) = 1: it lies in tile 1 but also in the margin of tile 0, so both
    // get it.
    t0 = static_cast<int>(std::floor((lo - borderWorld - origin) / tileWorld));
    t1 = static_cast<int>(std::floor((hi + borderWorld - origin) / tileWorld));
    // A span outside the grid ends with t0 above t1, which reads as no tile.
    t0 = std::max(t0, 0);
    t1 = std::min(t1, tiles - 1);
    return t0 <= t1;
}

// On false p is only partly filled and must not be used. Nothing of the NavWorld is touched here,
// so Rebuild can turn an input down with its mesh intact.
bool Prepare(const BuildInput& in, Prepared& p) {
    const AgentSettings& agent = in.agent;
    const VoxelSettings& vox = in.voxels;
    // The negated comparisons make NaN fail as well.
    if (!(vox.cellSize > 0.0f) || !(vox.cellHeight > 0.0f) || vox.tileSize < 8 || !(agent.radius >= 0.0f) ||
        !(agent.height > 0.0f) || !(agent.maxClimb >= 0.0f))
        return false;
    if (in.indices.empty() || in.indices.size() % 3 != 0) return false;
    const std::size_t triCount = in.indices.size() / 3;
    if (!in.areas.empty() && in.areas.size() != triCount) return false;

    glm::vec3 gmin(kInf);
    glm::vec3 gmax(-kInf);
    p.triVerts.resize(triCount * 9);
    p.triAreas.resize(triCount);
    // A face is walkable when the upright part of its unit normal exceeds this. At 45 degrees that
    // is 0.707: a ramp rising 3 m over 4 m has 4 / 5 = 0.8 and passes, one rising 4 m over 3 m has
    // 0.6 and does not.
    const float walkableCos = std::cos(glm::radians(agent.maxSlope));
    for (std::size_t t = 0; t < triCount; ++t) {
        glm::vec3 v[3];
        for (int k = 0; k < 3; ++k) {
            const int idx = in.indices[t * 3 + k];
            if (idx < 0 || static_cast<std::size_t>(idx) >= in.vertices.size()) return false;
            v[k] = in.vertices[idx];
            if (!Finite(v[k])) return false;
            gmin = glm::min(gmin, v[k]);
            gmax = glm::max(gmax, v[k]);
            std::memcpy(&p.triVerts[t * 9 + k * 3], &v[k].x, 3 * sizeof(float));
        }
        const int area = in.areas.empty() ? 0 : in.areas[t];
        if (area >= MaxAreas) return false;
        // Double-sided: the winding of the source mesh does not decide whether it is floor.
        const glm::vec3 n = glm::cross(v[1] - v[0], v[2] - v[0]);
        const float len = glm::length(n);
        const bool walkable = len > 0.0f && std::abs(n.y) / len > walkableCos;
        // The shift by one keeps area 0 apart from RC_NULL_AREA, which is 0.
        p.triAreas[t] = walkable ? static_cast<unsigned char>(area + 1) : RC_NULL_AREA;
    }

    Layout& L = p.layout;
    // Given bounds hold on x and z, but y is widened to take in all the ground. Ground that rises
    // above the given box therefore changes the grid and makes Rebuild build everything.
    if (in.HasBounds()) {
        L.bmin = {in.boundsMin.x, std::min(in.boundsMin.y, gmin.y), in.boundsMin.z};
        L.bmax = {in.boundsMax.x, std::max(in.boundsMax.y, gmax.y), in.boundsMax.z};
    } else {
        L.bmin = gmin;
        L.bmax = gmax;
    }
    // Voxel floors round up to the next cell boundary; starting the grid just under one cell below
    // the lowest ground puts that ground's floor on a boundary instead of a whole cell above it.
    // The grid reaches the agent's height above the highest ground.
    L.bmin.y -= 0.99f * vox.cellHeight;
    L.bmax.y += agent.height;
    L.tileWorld = vox.tileSize * vox.cellSize;
    // Rounded up, so the last tile may reach past bmax: 81 m in 8 m tiles gives 11.
    L.tilesX = std::max(1, static_cast<int>(std::ceil((L.bmax.x - L.bmin.x) / L.tileWorld)));
    L.tilesZ = std::max(1, static_cast<int>(std::ceil((L.bmax.z - L.bmin.z) / L.tileWorld)));
    if (static_cast<long long>(L.tilesX) * L.tilesZ > (1ll << kMaxTileBits)) return false;
    // Height and radius round up and climb rounds down, so the mesh does not allow more than the
    // settings: at 0.1 m cells a height of 1.75 m becomes 18 and a climb of 0.35 m becomes 3.
    L.walkableHeight = static_cast<int>(std::ceil(agent.height / vox.cellHeight));
    L.walkableClimb = static_cast<int>(std::floor(agent.maxClimb / vox.cellHeight));
    L.walkableRadius = static_cast<int>(std::ceil(agent.radius / vox.cellSize));
    // A radius of 0.4 m at 0.2 m cells gives 2 + 3 = 5 cells, or 1 m. The margin must exceed the
    // radius because erosion also eats inward from the edge of the build box, and that loss has to
    // fall outside the tile.
    L.border = L.walkableRadius + 3;
    const float borderWorld = L.border * vox.cellSize;

    const std::size_t tileCount = static_cast<std::size_t>(L.tilesX) * L.tilesZ;
    p.tileTris.assign(tileCount, {});
    p.tileObstacles.assign(tileCount, {});
    for (std::size_t t = 0; t < triCount; ++t) {
        const float* v = &p.triVerts[t * 9];
        const float x0 = std::min({v[0], v[3], v[6]}), x1 = std::max({v[0], v[3], v[6]});
        const float z0 = std::min({v[2], v[5], v[8]}), z1 = std::max({v[2], v[5], v[8]});
        int tx0, tx1, tz0, tz1;
        if (!TileRange(x0, x1, L.bmin.x, L.tileWorld, borderWorld, L.tilesX, tx0, tx1) ||
            !TileRange(z0, z1, L.bmin.z, L.tileWorld, borderWorld, L.tilesZ, tz0, tz1))
            continue;
        for (int tz = tz0; tz <= tz1; ++tz)
            for (int tx = tx0; tx <= tx1; ++tx)
                p.tileTris[tz * L.tilesX + tx].push_back(static_cast<int>(t));
    }

    p.obstacles.reserve(in.obstacles.size());
    for (const Obstacle& o : in.obstacles) {
        if (!Finite(o.center) || !Finite(o.halfExtents) || !std::isfinite(o.radius) ||
            !std::isfinite(o.height))
            return false;
        p.obstacles.push_back(PrepareObstacle(o, agent));
        const PreparedObstacle& po = p.obstacles.back();
        int tx0, tx1, tz0, tz1;
        if (!TileRange(po.xzMin.x, po.xzMax.x, L.bmin.x, L.tileWorld, borderWorld, L.tilesX, tx0, tx1) ||
            !TileRange(po.xzMin.y, po.xzMax.y, L.bmin.z, L.tileWorld, borderWorld, L.tilesZ, tz0, tz1))
            continue;
        for (int tz = tz0; tz <= tz1; ++tz)
            for (int tx = tx0; tx <= tx1; ++tx)
                p.tileObstacles[tz * L.tilesX + tx].push_back(static_cast<int>(p.obstacles.size() - 1));
    }

    // A tile's sum covers its triangles in input order and its obstacles in any order.
    p.tileHashes.resize(tileCount);
    std::vector<std::uint64_t> obstacleHashes;
    for (std::size_t i = 0; i < tileCount; ++i) {
        Hasher h;
        for (int t : p.tileTris[i]) {
            h.Add(&p.triVerts[t * 9], 9 * sizeof(float));
            h.AddValue(p.triAreas[t]);
        }
        obstacleHashes.clear();
        for (int o : p.tileObstacles[i])
            obstacleHashes.push_back(p.obstacles[o].hash);
        std::sort(obstacleHashes.begin(), obstacleHashes.end());
        if (!obstacleHashes.empty())
            h.Add(obstacleHashes.data(), obstacleHashes.size() * sizeof(std::uint64_t));
        p.tileHashes[i] = h.Value();
    }
    return true;
}

// Runs the voxel pipeline for one tile; data stays null for a tile without polygons.
TileResult BuildTile(rcContext& ctx, const Prepared& p, const AgentSettings& agent, const VoxelSettings& vox,
                     int tileIndex) {
    // Returning this untouched means an empty tile, while {nullptr, 0, false} means a failed one:
    // Rebuild removes the old tile for the first and keeps it for the second.
    TileResult result;
    const std::vector<int>& tris = p.tileTris[tileIndex];
    if (tris.empty()) return result;
    const Layout& L = p.layout;
    const int tx = tileIndex % L.tilesX;
    const int tz = tileIndex / L.tilesX;
    const float cs = vox.cellSize;
    const float ch = vox.cellHeight;
    const float pad = L.border * cs;
    const float bmin[3] = {L.bmin.x + tx * L.tileWorld - pad, L.bmin.y, L.bmin.z + tz * L.tileWorld - pad};
    const float bmax[3] = {L.bmin.x + (tx + 1) * L.tileWorld + pad, L.bmax.y,
                           L.bmin.z + (tz + 1) * L.tileWorld + pad};
    // A tile of 40 cells with a border of 5 is built on a grid of 50 by 50.
    const int size = vox.tileSize + 2 * L.border;

    std::vector<float> verts(tris.size() * 9);
    std::vector<unsigned char> areas(tris.size());
    for (std::size_t i = 0; i < tris.size(); ++i) {
        std::memcpy(&verts[i * 9], &p.triVerts[tris[i] * 9], 9 * sizeof(float));
        areas[i] = p.triAreas[tris[i]];
    }

    std::unique_ptr<rcHeightfield, HeightfieldDeleter> hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, size, size, bmin, bmax, cs, ch)) return {nullptr, 0, false};
    if (!rcRasterizeTriangles(&ctx, verts.data(), areas.data(), static_cast<int>(tris.size()), *hf,
                              L.walkableClimb))
        return {nullptr, 0, false};
    // This filter gives area back to low steps above walkable floor, so it runs before the two
    // that take area from ledges and from floor with too little headroom; after them it could
    // restore what they cleared.
    rcFilterLowHangingWalkableObstacles(&ctx, L.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, L.walkableHeight, L.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, L.walkableHeight, *hf);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, L.walkableHeight, L.walkableClimb, *hf, *chf))
        return {nullptr, 0, false};
    hf.reset();

    // Obstacles clear the floor under them before erosion, so the agent radius keeps away from them too.
    for (int oi : p.tileObstacles[tileIndex]) {
        const PreparedObstacle& o = p.obstacles[oi];
        if (o.shape == ObstacleShape::Cylinder) {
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
    // Takes the radius off along every edge of the floor, so that queries can treat the agent as a
    // point.
    if (!rcErodeWalkableArea(&ctx, L.walkableRadius, *chf)) return {nullptr, 0, false};
    // Layer partitioning: no distance field to build, and it suits small tiles.
    if (!rcBuildLayerRegions(&ctx, *chf, L.border, kMinRegionArea)) return {nullptr, 0, false};

    std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
    const int maxEdgeLen = static_cast<int>(kMaxEdgeLength / cs);
    if (!cset || !rcBuildContours(&ctx, *chf, kMaxSimplificationError, maxEdgeLen, *cset))
        return {nullptr, 0, false};
    // A tile left without contours, or further down without polygons, is empty and not an error.
    if (cset->nconts == 0) return result;

    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, kMaxVertsPerPoly, *pmesh)) return {nullptr, 0, false};
    if (pmesh->npolys == 0) return result;
    // Polygons keep vertex numbers in 16 bits with 0xffff as the empty mark, so the count must
    // stay below it.
    if (pmesh->nverts >= 0xffff) return {nullptr, 0, false};

    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, kDetailSampleDistance * cs,
                                         kDetailSampleMaxError * ch, *dmesh))
        return {nullptr, 0, false};

    // Voxel area a+1 becomes polygon area a with flag bit a, which the area masks of queries test.
    for (int i = 0; i < pmesh->npolys; ++i) {
        // Polygons come only from walkable voxels, so the stored value is at least 1 and area lies
        // in 0 to 15; area 3 gets flag 8.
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
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // These three are in metres, unlike the voxel counts given to Recast above.
    params.walkableHeight = agent.height;
    params.walkableRadius = agent.radius;
    params.walkableClimb = agent.maxClimb;
    params.tileX = tx;
    params.tileY = tz;
    params.tileLayer = 0;
    // The polygon mesh's box no longer includes the border, so it is the tile's own place in
    // Detour's grid.
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cs;
    params.ch = ch;
    params.buildBvTree = true;
    // The data comes from Detour's allocator and must be freed by the mesh or with dtFree.
    if (!dtCreateNavMeshData(&params, &result.data, &result.size)) return {nullptr, 0, false};
    return result;
}

// Builds the listed tiles, fanning out to worker threads when there are many.
std::vector<TileResult> BuildTiles(const Prepared& p, const AgentSettings& agent, const VoxelSettings& vox,
                                   const std::vector<int>& tiles) {
    std::vector<TileResult> results(tiles.size());
    std::atomic<std::size_t> next{0};
    // Each thread draws the next index from the shared counter, so a tile is built once and its
    // result slot has a single writer. Prepared is only read, and each thread has its own Recast
    // context.
    auto work = [&] {
        rcContext ctx(false);
        for (std::size_t i = next++; i < tiles.size(); i = next++)
            results[i] = BuildTile(ctx, p, agent, vox, tiles[i]);
    };
    std::size_t workers = 1;
    // hardware_concurrency may return 0, which the clamp raises to 1. The upper limit is half the
    // tile count: 8 tiles on 16 cores use 4 threads, the calling one included.
    if (tiles.size() >= kParallelMinTiles)
        workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, tiles.size() / 2);
    std::vector<std::thread> threads;
    threads.reserve(workers - 1);
    for (std::size_t i = 1; i < workers; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();
    return results;
}

} // namespace

// Area a is bit a of the polygon flags, so the low 16 bits of the mask serve as include flags:
// mask 5 admits areas 0 and 2, AllAreas admits every area and 0 admits none. Area costs stay at
// Detour's default of 1, so no area is preferred.
dtQueryFilter MakeFilter(int areaMask) {
    dtQueryFilter filter;
    filter.setIncludeFlags(static_cast<unsigned short>(static_cast<unsigned>(areaMask) & 0xffffu));
    filter.setExcludeFlags(0);
    return filter;
}

NavWorld::Impl::~Impl() {
    Free();
}

// The query points into the mesh, so it goes first. A second call does no harm, as Detour's free
// functions accept null. Revision and stats are left to the caller.
void NavWorld::Impl::Free() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    query = nullptr;
    mesh = nullptr;
    tileHashes.clear();
    tilesX = tilesZ = 0;
}

// How far a path's ends may lie off the mesh: with radius 0.4 it is 2 m sideways, with 0.6 it is 3
// m, and one agent height up or down.
glm::vec3 NavWorld::Impl::QueryHalfExtents() const {
    const float horizontal = std::max(2.0f, 5.0f * agent.radius);
    return {horizontal, agent.height, horizontal};
}

namespace {

// Keeps the polygon whose closest point lies nearest to the query point.
class NearestCollector final : public dtPolyQuery {
public:
    NearestCollector(const dtNavMeshQuery& query, const float* point) : query_(query), point_(point) {}
    void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            float closest[3];
            bool over = false;
            if (dtStatusFailed(query_.closestPointOnPoly(refs[i], point_, closest, &over))) continue;
            // Measured in all three dimensions, so height counts as much as sideways distance,
            // even for a point right above a polygon.
            const float d = dtVdistSqr(closest, point_);
            if (d < bestDistSq) {
                bestDistSq = d;
                best = refs[i];
                dtVcopy(bestPoint, closest);
            }
        }
    }
    dtPolyRef best = 0;
    float bestDistSq = kInf;
    float bestPoint[3] = {0, 0, 0};

private:
    const dtNavMeshQuery& query_;
    const float* point_;
};

} // namespace

bool NavWorld::Impl::FindNearest(glm::vec3 point, glm::vec3 halfExtents, const dtQueryFilter& filter,
                                 dtPolyRef& ref, glm::vec3& nearest) const {
    ref = 0;
    // Also refuses the infinite position that SamplePosition leaves on a miss.
    if (!mesh || !Finite(point)) return false;
    // Clip the search box to the tiles so a huge distance does not walk an endless tile range.
    const glm::vec3 lo = glm::max(point - halfExtents, boundsMin);
    const glm::vec3 hi = glm::min(point + halfExtents, boundsMax);
    if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return false;
    // With tiles from x = 0 to 80, a point at -1 and a half extent of 2 give lo 0 and hi 1, so
    // centre and extent are both 0.5. Since the centre has moved, the collector compares with the
    // original point.
    const glm::vec3 center = (lo + hi) * 0.5f;
    const glm::vec3 extents = (hi - lo) * 0.5f;
    NearestCollector collector(*query, &point.x);
    if (dtStatusFailed(query->queryPolygons(&center.x, &extents.x, &filter, &collector)) || !collector.best)
        return false;
    ref = collector.best;
    nearest = {collector.bestPoint[0], collector.bestPoint[1], collector.bestPoint[2]};
    return true;
}

PathStatus NavWorld::Impl::PlanCorridor(dtPolyRef startRef, glm::vec3 start, dtPolyRef endRef, glm::vec3 end,
                                        const dtQueryFilter& filter, std::vector<dtPolyRef>& polys,
                                        glm::vec3& reachedEnd) const {
    polys.resize(kMaxPathPolys);
    int count = 0;
    const dtStatus status =
        query->findPath(startRef, endRef, &start.x, &end.x, &filter, polys.data(), &count, kMaxPathPolys);
    if (dtStatusFailed(status) || count == 0) {
        polys.clear();
        return PathStatus::Invalid;
    }
    polys.resize(count);
    reachedEnd = end;
    // Detour also succeeds when it cannot reach the goal, so the last polygon tells the cases
    // apart. On a partial path reachedEnd becomes that polygon's point closest to the goal.
    if (polys.back() == endRef) return PathStatus::Complete;
    bool over = false;
    query->closestPointOnPoly(polys.back(), &end.x, &reachedEnd.x, &over);
    return PathStatus::Partial;
}

// Pulls the path tight inside the corridor, leaving start, turning points and end, at most
// kMaxCorners in all.
bool NavWorld::Impl::StraightPath(glm::vec3 start, glm::vec3 end, const std::vector<dtPolyRef>& polys,
                                  std::vector<glm::vec3>& corners) const {
    corners.resize(kMaxCorners);
    int count = 0;
    const dtStatus status =
        query->findStraightPath(&start.x, &end.x, polys.data(), static_cast<int>(polys.size()), &corners[0].x,
                                nullptr, nullptr, &count, kMaxCorners);
    if (dtStatusFailed(status) || count == 0) {
        corners.clear();
        return false;
    }
    corners.resize(count);
    return true;
}

NavWorld::NavWorld() : impl_(std::make_unique<Impl>()) {}
NavWorld::~NavWorld() = default;

NavWorld& NavWorld::Instance() {
    static NavWorld world;
    return world;
}

// Replaces the whole mesh. The old one goes and the revision rises even when the input is refused,
// so after false there is no mesh.
bool NavWorld::Build(const BuildInput& input) {
    Impl& w = *impl_;
    Prepared p;
    const bool prepared = Prepare(input, p);
    w.Free();
    ++w.revision;
    w.stats = {};
    if (!prepared) return false;

    const Layout& L = p.layout;
    // 100 tiles need 7 bits, which makes room for 128 tiles of 2^15 polygons each; a single tile
    // still takes 1 bit.
    const int tileBits =
        std::max(1, static_cast<int>(std::ceil(std::log2(static_cast<double>(L.tilesX * L.tilesZ)))));
    dtNavMeshParams params{};
    rcVcopy(params.orig, &L.bmin.x);
    params.tileWidth = L.tileWorld;
    params.tileHeight = L.tileWorld;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << (22 - tileBits);
    w.mesh = dtAllocNavMesh();
    if (!w.mesh || dtStatusFailed(w.mesh->init(&params))) {
        w.Free();
        return false;
    }
    w.query = dtAllocNavMeshQuery();
    if (!w.query || dtStatusFailed(w.query->init(w.mesh, kQueryNodes))) {
        w.Free();
        return false;
    }
    w.agent = input.agent;
    w.voxels = input.voxels;
    w.boundsMin = L.bmin;
    w.boundsMax = L.bmax;
    w.tilesX = L.tilesX;
    w.tilesZ = L.tilesZ;
    w.tileHashes.assign(static_cast<std::size_t>(L.tilesX) * L.tilesZ, 0);

    std::vector<int> all(w.tileHashes.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int>(i);
    w.stats.fullBuild = true;
    std::vector<TileResult> results = BuildTiles(p, w.agent, w.voxels, all);
    for (std::size_t i = 0; i < all.size(); ++i) {
        TileResult& r = results[i];
        // The mesh takes the data over only when addTile succeeds, and then frees it with the
        // tile; otherwise it still belongs to this code.
        if (r.data && dtStatusFailed(w.mesh->addTile(r.data, r.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(r.data);
            r.ok = false;
        }
        // No content sum is ever 0, so the next Rebuild tries a failed tile again.
        w.tileHashes[all[i]] = r.ok ? p.tileHashes[all[i]] : 0;
    }
    w.stats.tilesTotal = static_cast<int>(all.size());
    w.stats.tilesBuilt = static_cast<int>(all.size());
    // A tile refused by addTile still has its old pointer here, so ok is tested too.
    for (std::size_t i = 0; i < all.size(); ++i)
        w.stats.tilesWithMesh += results[i].data && results[i].ok;
    return true;
}

bool NavWorld::Rebuild(const BuildInput& input) {
    Impl& w = *impl_;
    if (!w.mesh) return Build(input);
    Prepared p;
    if (!Prepare(input, p)) return false; // a broken input leaves the walking mesh as it was
    const Layout& L = p.layout;
    // Existing tiles fit only the grid and settings they were built with. The bounds are compared
    // exactly, so without fixed bounds new ground outside the old box leads to a full build.
    if (!(input.agent == w.agent) || !(input.voxels == w.voxels) || L.bmin != w.boundsMin ||
        L.bmax != w.boundsMax || L.tilesX != w.tilesX || L.tilesZ != w.tilesZ)
        return Build(input);

    // A moved obstacle changes the sums of the tiles it left as well as of those it entered.
    std::vector<int> changed;
    for (std::size_t i = 0; i < p.tileHashes.size(); ++i)
        if (p.tileHashes[i] != w.tileHashes[i]) changed.push_back(static_cast<int>(i));
    w.stats.fullBuild = false;
    w.stats.tilesTotal = static_cast<int>(p.tileHashes.size());
    w.stats.tilesBuilt = static_cast<int>(changed.size());
    if (!changed.empty()) {
        std::vector<TileResult> results = BuildTiles(p, w.agent, w.voxels, changed);
        for (std::size_t i = 0; i < changed.size(); ++i) {
            const int tx = changed[i] % L.tilesX;
            const int tz = changed[i] / L.tilesX;
            TileResult& r = results[i];
            if (!r.ok) { // keep the old tile rather than open a hole; try again next time
                w.tileHashes[changed[i]] = 0;
                continue;
            }
            // Detour refuses a second tile at the same place and layer, so the old one goes first.
            // Its refs stop being valid with it.
            if (const dtTileRef old = w.mesh->getTileRefAt(tx, tz, 0))
                w.mesh->removeTile(old, nullptr, nullptr);
            if (r.data && dtStatusFailed(w.mesh->addTile(r.data, r.size, DT_TILE_FREE_DATA, 0, nullptr))) {
                dtFree(r.data);
                w.tileHashes[changed[i]] = 0;
                continue;
            }
            w.tileHashes[changed[i]] = p.tileHashes[changed[i]];
        }
        // Stays the same when no tile differed, so an update without changes does not look like a
        // new mesh.
        ++w.revision;
    }
    w.stats.tilesWithMesh = 0;
    // Counted on the mesh itself, since results holds only the changed tiles.
    for (int tz = 0; tz < L.tilesZ; ++tz)
        for (int tx = 0; tx < L.tilesX; ++tx)
            w.stats.tilesWithMesh += w.mesh->getTileAt(tx, tz, 0) != nullptr;
    return true;
}

void NavWorld::Clear() {
    impl_->Free();
    impl_->stats = {};
    // Polygon refs handed out before are void now, so this counts as a change as well.
    ++impl_->revision;
}

bool NavWorld::HasMesh() const {
    return impl_->mesh != nullptr;
}
std::uint64_t NavWorld::Revision() const {
    return impl_->revision;
}
const BuildStats& NavWorld::LastBuildStats() const {
    return impl_->stats;
}
const AgentSettings& NavWorld::Agent() const {
    return impl_->agent;
}

bool NavWorld::SamplePosition(glm::vec3 point, float maxDistance, int areaMask, NavMeshHit& hit) const {
    hit.position = glm::vec3(kInf);
    hit.distance = kInf;
    hit.hit = false;
    if (!impl_->mesh || !(maxDistance >= 0.0f)) return false;
    const dtQueryFilter filter = MakeFilter(areaMask);
    dtPolyRef ref = 0;
    glm::vec3 nearest;
    // An infinite maxDistance is allowed: the box is held to 1e7 m and then clipped to the tiles.
    const float reach = std::min(maxDistance, 1.0e7f);
    if (!impl_->FindNearest(point, glm::vec3(reach), filter, ref, nearest)) return false;
    const float distance = glm::distance(point, nearest);
    // With maxDistance 2, a point 1.5 m away on both x and z is inside the box but 2.12 m off. The
    // collector kept the nearest point, so no closer one is lost.
    if (distance > maxDistance) return false; // the box corner is farther than the sphere
    hit.position = nearest;
    hit.distance = distance;
    hit.hit = true;
    return true;
}

// Both ends are first moved onto the mesh under the same areaMask, so corners run from there and
// not from the points given. On Invalid corners is empty; on Partial it leads to the closest point
// reached.
PathStatus NavWorld::FindPath(glm::vec3 start, glm::vec3 end, std::vector<glm::vec3>& corners,
                              int areaMask) const {
    corners.clear();
    const Impl& w = *impl_;
    if (!w.mesh) return PathStatus::Invalid;
    const dtQueryFilter filter = MakeFilter(areaMask);
    dtPolyRef startRef = 0;
    dtPolyRef endRef = 0;
    glm::vec3 s, e;
    if (!w.FindNearest(start, w.QueryHalfExtents(), filter, startRef, s) ||
        !w.FindNearest(end, w.QueryHalfExtents(), filter, endRef, e))
        return PathStatus::Invalid;
    std::vector<dtPolyRef> polys;
    glm::vec3 reached;
    const PathStatus status = w.PlanCorridor(startRef, s, endRef, e, filter, polys, reached);
    if (status == PathStatus::Invalid || !w.StraightPath(s, reached, polys, corners))
        return PathStatus::Invalid;
    return status;
}

} // namespace nav
