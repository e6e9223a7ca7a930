/*
 * Checks a BuildInput and sorts it into per-tile work before voxels are made. Prepare copies and
 * classifies the triangles, fixes the grid layout from their bounds, then lists for each tile the
 * triangles and obstacles that reach its build box. The layout must come before the lists, since
 * TileRange needs its origin, tile size and border. Last, each tile gets a sum of its contents by
 * which a change can be detected. The sums cover geometry and areas, not agent settings or the
 * grid, so they compare only between builds that share those.
 */
#include <algorithm>
#include <cstring>
#include <limits>

#include <Recast.h>

#include "platform/nav/NavTileBuild.h"

namespace nav::build {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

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
    template <typename T>
    void AddValue(const T& v) {
        // Sums the raw bytes, so T must have no padding: stray bytes there would make equal values
        // differ. 0.0 and -0.0 also give different sums.
        Add(&v, sizeof(v));
    }
    std::uint64_t Value() const { return h_ == 0 ? 1 : h_; } // 0 is kept for "must build"

private:
    std::uint64_t h_ = 1469598103934665603ull;
};

// Convex hull of points on the x/z plane (monotone chain), counter-clockwise, duplicates dropped.
int HullXZ(std::array<glm::vec2, 8> pts, std::array<glm::vec2, 8>& hull) {
    // Sorting by x, then z, lets one pass forward and one pass back trace the two sides of the
    // hull.
    std::sort(pts.begin(), pts.end(),
              [](glm::vec2 a, glm::vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](glm::vec2 o, glm::vec2 a, glm::vec2 b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::array<glm::vec2, 16> h{};
    int k = 0;
    for (int i = 0; i < 8; ++i) {
        // A cross product of 0 or less means the middle point lies on the line or inside the turn,
        // so it is dropped.
        while (k >= 2 && cross(h[k - 2], h[k - 1], pts[i]) <= 0.0f)
            --k;
        h[k++] = pts[i];
    }
    // The way back starts at the second-last point, and t keeps it from popping points of the
    // finished first side.
    for (int i = 6, t = k + 1; i >= 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], pts[i]) <= 0.0f)
            --k;
        h[k++] = pts[i];
    }
    // The way back ends on the starting point again, so the last entry is left off.
    const int n = std::min(k - 1, 8);
    for (int i = 0; i < n; ++i)
        hull[i] = h[i];
    return n;
}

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
        // The span reaches down by the agent's height to take in floors without enough headroom.
        // An obstacle from y 3 to 4 with a 2 m agent spans 1 to 4: a floor at 1.5 falls inside,
        // one at 0 does not.
        p.hmin = o.center.y - h * 0.5f - agent.height;
        p.hmax = o.center.y + h * 0.5f;
    } else {
        hash.AddValue(o.halfExtents);
        hash.AddValue(o.rotation);
        const glm::vec3 e = glm::abs(o.halfExtents);
        const glm::quat q = glm::normalize(o.rotation);
        // q and -q are the same rotation, hence the absolute value of w. This holds only for turns
        // below about 0.16 degrees; a quarter turn has w near 0.71 and goes through the hull,
        // though its sides are parallel to the axes.
        p.axisAligned = std::abs(std::abs(q.w) - 1.0f) < 1e-6f;
        std::array<glm::vec2, 8> pts{};
        float ymin = kInf;
        float ymax = -kInf;
        for (int i = 0; i < 8; ++i) {
            // The bits of i choose the signs of the corner: 5 is binary 101, so it is +x, -y, +z.
            const glm::vec3 local((i & 1) ? e.x : -e.x, (i & 2) ? e.y : -e.y, (i & 4) ? e.z : -e.z);
            const glm::vec3 w = o.center + q * local;
            pts[i] = {w.x, w.z};
            ymin = std::min(ymin, w.y);
            ymax = std::max(ymax, w.y);
        }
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
            // Footprint points are x, y, z triples; the second hull coordinate is world z, and y
            // is the bottom of the span.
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
    // Widening by the border lists geometry in neighbouring tiles too. With 8 m tiles, a 1 m
    // border and origin 0, the range 8.5 to 9 starts at floor(7.5 / 8) = 0, so it belongs to tile
    // 0 as well as tile 1.
    t0 = static_cast<int>(std::floor((lo - borderWorld - origin) / tileWorld));
    t1 = static_cast<int>(std::floor((hi + borderWorld - origin) / tileWorld));
    t0 = std::max(t0, 0);
    t1 = std::min(t1, tiles - 1);
    return t0 <= t1;
}

} // namespace

// Returns false on the first bad value it meets, which can leave p partly filled, so p is usable
// only after true.
bool Prepare(const BuildInput& in, Prepared& p) {
    const AgentSettings& agent = in.agent;
    const VoxelSettings& vox = in.voxels;
    // The negated comparisons also reject NaN, which a plain "<= 0" would let through.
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
    const float walkableCos = std::cos(glm::radians(agent.maxSlope));
    for (std::size_t t = 0; t < triCount; ++t) {
        glm::vec3 v[3];
        for (int k = 0; k < 3; ++k) {
            const int idx = in.indices[t * 3 + k];
            if (idx < 0 || static_cast<std::size_t>(idx) >= in.vertices.size()) return false;
            v[k] = in.vertices[idx];
            // Checked before the bounds are widened, since one infinite vertex would make the grid
            // endless.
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
        // The normal's share of y is the cosine of the slope. At a 45 degree limit (0.707), a 30
        // degree face (0.866) passes and a 60 degree face (0.5) fails. Triangles without area have
        // length 0 and fail before the division.
        const bool walkable = len > 0.0f && std::abs(n.y) / len > walkableCos;
        // Recast keeps 0 for unwalkable, so areas are stored one higher: area 0 becomes 1. Steep
        // triangles stay in the lists, marked as unwalkable.
        p.triAreas[t] = walkable ? static_cast<unsigned char>(area + 1) : RC_NULL_AREA;
    }

    Layout& L = p.layout;
    // Given bounds fix the grid on x and z only; in height they are stretched to hold all the
    // ground.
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
    // Rounding up covers a partly filled last tile: 20 m with 8 m tiles makes 3. Ground with no
    // width still gets one tile.
    L.tilesX = std::max(1, static_cast<int>(std::ceil((L.bmax.x - L.bmin.x) / L.tileWorld)));
    L.tilesZ = std::max(1, static_cast<int>(std::ceil((L.bmax.z - L.bmin.z) / L.tileWorld)));
    // The product is taken in 64 bits, because two large tile counts could overflow an int before
    // the test.
    if (static_cast<long long>(L.tilesX) * L.tilesZ > (1ll << kMaxTileBits)) return false;
    // Each rounding goes to the strict side: more headroom, less climb, more distance from walls.
    // A 0.25 m radius on 0.2 m cells becomes 2 cells, and a 0.25 m climb on 0.1 m steps becomes 2.
    L.walkableHeight = static_cast<int>(std::ceil(agent.height / vox.cellHeight));
    L.walkableClimb = static_cast<int>(std::floor(agent.maxClimb / vox.cellHeight));
    L.walkableRadius = static_cast<int>(std::ceil(agent.radius / vox.cellSize));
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
        // Triangles beyond fixed bounds reach no tile and are skipped, though they have already
        // counted towards the grid's height.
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
        // The obstacle's 2D bounds hold world z in their y. One outside the grid stays in
        // p.obstacles but is listed in no tile.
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
        // Sorting makes the sum independent of the order in which obstacles were collected, so a
        // mere reordering does not look like a change.
        std::sort(obstacleHashes.begin(), obstacleHashes.end());
        if (!obstacleHashes.empty())
            h.Add(obstacleHashes.data(), obstacleHashes.size() * sizeof(std::uint64_t));
        // A tile with nothing in it still gets a nonzero sum, the same for each empty tile.
        p.tileHashes[i] = h.Value();
    }
    return true;
}

} // namespace nav::build
