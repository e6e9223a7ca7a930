// The world's queries: the colliders overlapping a ball, and the first collider along a ray.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/Types.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldDetail.h"

namespace engine {

using namespace physics_detail;

namespace {

// Answers overlap and ray queries by taking candidate ids from a grid over x and z, filtering them
// by layer bit and bounding box, and running the shape test last. Both queries call SyncTransforms
// first, then take a mark and stamp it on each proxy they look at, so a collider listed in several
// cells is tested once per query. The stamps are written to the shared proxies, so queries on one
// world must not run concurrently.
bool InMask(int mask, int layer) {
    // Masking with 31 keeps the shift within the word: layer 33 reads the same bit as layer 1.
    return ((static_cast<uint32_t>(mask) >> (layer & 31)) & 1u) != 0;
}

// Entry distance of a unit ray into a box, if it enters (or starts inside) before maxDistance.
bool RayEntersAabb(const geom::Aabb& box, const Vector3& o, const Vector3& d, float maxDistance) {
    float t0 = 0, t1 = maxDistance;
    for (int i = 0; i < 3; ++i) {
        // A ray almost parallel to this pair of faces never crosses them, so it is either between
        // them all along or misses; dividing by d[i] would be meaningless.
        if (std::fabs(d[i]) < 1e-8f) {
            if (o[i] < box.lo[i] || o[i] > box.hi[i]) return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float a = (box.lo[i] - o[i]) * inv, b = (box.hi[i] - o[i]) * inv;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

} // namespace

int PhysicsWorld::OverlapSphere(const Vector3& c, float r, std::span<Collider*> results, int layerMask) {
    SyncTransforms();
    // Written as a negation so that a NaN radius is refused too; zero is accepted.
    if (results.empty() || !(r >= 0)) return 0;
    const size_t cap = results.size();
    size_t count = 0;
    const geom::Aabb box{c - Vector3(r), c + Vector3(r)};
    const uint32_t mark = NextMark();
    grid_.ForEachCandidate(box, [&](uint32_t id) {
        // Returning here only skips the remaining candidates. A full span holds the first matches
        // in grid order, not the nearest.
        if (count == cap) return;
        Proxy& p = proxies_[id];
        if (p.mark == mark) return;
        p.mark = mark;
        if (!p.aabb.Overlaps(box) || !InMask(layerMask, *p.layer)) return;
        if (geom::OverlapsSphere(p.shape, c, r)) results[count++] = p.collider;
    });
    return static_cast<int>(count);
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                           RaycastHit& hit) {
    SyncTransforms();
    const float len = glm::length(direction);
    if (!(len > 1e-8f) || !(maxDistance > 0)) return false;
    const Vector3 d = direction / len;
    float best = maxDistance;
    Vector3 bestNormal(0);
    Collider* bestCollider = nullptr;
    const uint32_t mark = NextMark();
    auto test = [&](uint32_t id) {
        Proxy& p = proxies_[id];
        if (p.mark == mark) return;
        p.mark = mark;
        // Passing best rather than maxDistance drops boxes that start beyond the closest hit so
        // far.
        if (!InMask(layerMask, *p.layer) || !RayEntersAabb(p.aabb, origin, d, best)) return;
        float t;
        Vector3 n;
        if (geom::RayCast(p.shape, origin, d, best, t, n) && t < best) {
            best = t;
            bestNormal = n;
            bestCollider = p.collider;
        }
    };
    for (uint32_t id : grid_.Large())
        test(id);

    // Walk the cells the ray crosses, within the populated part of the grid, nearest first.
    const geom::SpatialGrid::Range occ = grid_.Occupied();
    const float cs = grid_.cellSize();
    float t0 = 0, t1 = maxDistance;
    // An empty range skips the walk, but a hit from Large() still counts.
    bool crosses = occ.x1 >= occ.x0;
    const float lo[2] = {occ.x0 * cs, occ.z0 * cs}, hi[2] = {(occ.x1 + 1) * cs, (occ.z1 + 1) * cs};
    const float o2[2] = {origin.x, origin.z}, d2[2] = {d.x, d.z};
    for (int k = 0; k < 2 && crosses; ++k) {
        if (std::fabs(d2[k]) < 1e-8f) {
            crosses = o2[k] >= lo[k] && o2[k] <= hi[k];
            continue;
        }
        float a = (lo[k] - o2[k]) / d2[k], b = (hi[k] - o2[k]) / d2[k];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        crosses = t0 <= t1;
    }
    if (crosses) {
        const Vector3 start = origin + d * t0;
        // Rounding can put a start on the border one cell outside the range, hence the clamp.
        int ix = std::clamp(grid_.CellOf(start.x), occ.x0, occ.x1);
        int iz = std::clamp(grid_.CellOf(start.z), occ.z0, occ.z1);
        const float inf = std::numeric_limits<float>::infinity();
        const int stepX = d.x > 0 ? 1 : -1, stepZ = d.z > 0 ? 1 : -1;
        // Ray distance from the origin, not from start, to the next x border. With cs 10, origin.x
        // 3, d.x 0.5 and ix 0 it is (10 - 3) / 0.5 = 14, and each x step adds 20. Infinity keeps a
        // parallel axis from being stepped.
        float tMaxX = std::fabs(d.x) < 1e-8f ? inf : ((ix + (d.x > 0 ? 1 : 0)) * cs - origin.x) / d.x;
        float tMaxZ = std::fabs(d.z) < 1e-8f ? inf : ((iz + (d.z > 0 ? 1 : 0)) * cs - origin.z) / d.z;
        const float dX = std::fabs(d.x) < 1e-8f ? inf : cs / std::fabs(d.x);
        const float dZ = std::fabs(d.z) < 1e-8f ? inf : cs / std::fabs(d.z);
        for (;;) {
            if (const geom::IdList* cell = grid_.Find(ix, iz))
                for (uint32_t id : *cell)
                    test(id);
            const float exit = std::min(tMaxX, tMaxZ);
            // A hit before this cell's exit cannot be beaten by a later cell.
            if (best <= exit || exit > t1) break;
            // On a tie z steps first and x follows on the next pass, so the walk goes through a
            // corner by way of a neighbouring cell.
            if (tMaxX < tMaxZ) {
                ix += stepX;
                tMaxX += dX;
                if (ix < occ.x0 || ix > occ.x1) break;
            } else {
                iz += stepZ;
                tMaxZ += dZ;
                if (iz < occ.z0 || iz > occ.z1) break;
            }
        }
    }
    // On a miss hit is left as the caller passed it.
    if (!bestCollider) return false;
    hit.point = origin + d * best;
    hit.normal = bestNormal;
    hit.distance = best;
    hit.collider = bestCollider;
    return true;
}
} // namespace engine
