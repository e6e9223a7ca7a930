// Gathering a body's contact points with the obstacles near it: balls and points of its shape
// against each obstacle, a box's corners four at a time.
#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldDetail.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

using namespace physics_detail;

namespace {

// Bit j set where lane j of the mask is.
unsigned Bits(const Mask& m) {
#if defined(__SSE2__)
    return static_cast<unsigned>(_mm_movemask_ps(std::bit_cast<__m128>(m)));
#else
    return (m[0] != 0 ? 1u : 0u) | (m[1] != 0 ? 2u : 0u) | (m[2] != 0 ? 4u : 0u) | (m[3] != 0 ? 8u : 0u);
#endif
}

} // namespace

// Inlined into every feature test: a call per contact point costs more than the copy. The fields
// go one by one straight from the registers they were worked out in: a copy of the whole contact
// would read back, sixteen bytes at a time, stores of four and eight just made, which waits.
[[gnu::always_inline]] inline void PhysicsWorld::AddContact(const Contact& c) {
    if (gathered_ == contacts_.size()) contacts_.resize(2 * contacts_.size());
    Contact& to = contacts_[gathered_++];
    to.point = c.point;
    to.normal = c.normal;
    to.key = c.key;
    to.separation = c.separation;
}

void PhysicsWorld::AddFeature(const Vector3& p, float radius, const geom::WorldShape& other, float margin,
                              uint32_t feature) {
    Vector3 n;
    const float d = geom::SignedDistance(other, p, n) - radius;
    if (d < margin) AddContact({p - n * radius, n, obstacleKey_ | feature, d});
}

// The eight corners of a body's box against an obstacle box, worked out in the obstacle's frame (which
// for a box along the world axes is the world's, shifted).
void PhysicsWorld::AddBoxCorners(const geom::WorldShape& s, const geom::WorldShape& o, bool aligned,
                                 float margin) {
    glm::mat3 toLocal(1.0f), axes = s.axes;
    Vector3 base = s.center - o.center;
    if (!aligned) {
        toLocal = glm::transpose(o.axes);
        base = toLocal * base;
    }
    // No corner can come near when the body's ball around its box stays clear.
    const float reach = glm::length(s.halfExtents) + margin;
    const Vector3 gap = glm::max(geom::Abs(base) - o.halfExtents, Vector3(0));
    if (glm::dot(gap, gap) >= reach * reach) return;
    if (!aligned) axes = toLocal * s.axes;
    const Vector3 hx = axes[0] * s.halfExtents.x, hy = axes[1] * s.halfExtents.y,
                  hz = axes[2] * s.halfExtents.z;
    const Vector3& e = o.halfExtents;

    // Corner i is base -+ hx -+ hy -+ hz by its bits 0, 1, 2, summed in that order. The corners are
    // worked out four at a time (0-3, then 4-7), one axis to a register; a corner as far out along
    // one axis as the margin is too far whatever the others say, and only the others are looked at
    // one by one.
    const Lanes sx{-1, 1, -1, 1}, sy{-1, -1, 1, 1};
    const Lanes reachable{margin, margin, margin, margin};
    Lanes corner[2][3]; // [corners 0-3 or 4-7][axis]
    unsigned near = 0;  // bit i: corner i is within the margin along every axis
    for (int half = 0; half < 2; ++half) {
        Mask far{};
        for (int k = 0; k < 3; ++k) {
            const Lanes xy = (Lanes{base[k], base[k], base[k], base[k]} + sx * hx[k]) + sy * hy[k];
            corner[half][k] = half == 0 ? xy - hz[k] : xy + hz[k];
            far |= AbsLanes(corner[half][k]) - e[k] >= reachable;
        }
        near |= (~Bits(far) & 0xFu) << (4 * half);
    }
    for (; near != 0; near &= near - 1) {
        const int i = std::countr_zero(near);
        const Vector3 p{corner[i >> 2][0][i & 3], corner[i >> 2][1][i & 3], corner[i >> 2][2][i & 3]};
        const Vector3 q = geom::Abs(p) - e;
        Vector3 n;
        float d;
        const unsigned out = (q.x > 0 ? 1u : 0u) | (q.y > 0 ? 2u : 0u) | (q.z > 0 ? 4u : 0u);
        if (out != 0) {
            const Vector3 diff = p - glm::clamp(p, -e, e);
            const float d2 = glm::dot(diff, diff);
            if (d2 >= margin * margin) continue;
            d = std::sqrt(d2);
            // Out along one axis only (a corner just above the ground): the other two differences
            // are zeros, which divided by d stay as they are, and the one left divided by its own
            // size is -1 or 1, so no division is needed for the same normal. (The axis is picked by
            // selects, not by an index: an indexed write would put the normal through memory.)
            const float along = out == 1 ? diff.x : out == 2 ? diff.y : diff.z;
            if ((out & (out - 1)) == 0 && d > 0 && d == std::fabs(along)) {
                const float sign = along < 0 ? -1.0f : 1.0f;
                n = Vector3(out == 1 ? sign : diff.x, out == 2 ? sign : diff.y, out == 4 ? sign : diff.z);
            } else {
                n = diff / d;
            }
        } else {
            // Inside: out through the face nearest, the first of equals along x, y, z.
            const bool y = q.y > q.x;
            const float qxy = y ? q.y : q.x;
            const bool z = q.z > qxy;
            const float at = z ? p.z : y ? p.y : p.x;
            const float sign = at < 0 ? -1.0f : 1.0f;
            n = Vector3(!z && !y ? sign : 0.0f, !z && y ? sign : 0.0f, z ? sign : 0.0f);
            d = z ? q.z : qxy;
        }
        const uint64_t key = obstacleKey_ | static_cast<uint32_t>(i);
        if (aligned)
            AddContact({o.center + p, n, key, d});
        else
            AddContact({o.center + o.axes * p, o.axes * n, key, d});
    }
}

// Contact features of a body's shape against one obstacle: balls (the sphere, the capsule's ends and
// its point nearest the obstacle) and points (a box's corners, and its point nearest a round obstacle).
void PhysicsWorld::AddContactsOf(const geom::WorldShape& s, const geom::WorldShape& other, bool otherAligned,
                                 float margin) {
    using geom::ShapeKind;
    if (s.kind == ShapeKind::Box && other.kind != ShapeKind::Box) {
        AddBoxAgainstRound(s, other, margin);
        return;
    }
    if (s.kind == ShapeKind::Capsule) {
        // Nothing to gather while the ball around the body's shape stays clear of the obstacle.
        const float ball = 0.5f * glm::length(s.b - s.a) + s.radius;
        Vector3 n;
        if (geom::SignedDistance(other, s.center, n) > ball + margin) return;
    }
    switch (s.kind) {
    case ShapeKind::Sphere:
        AddFeature(s.center, s.radius, other, margin, 0);
        break;
    case ShapeKind::Capsule: {
        AddFeature(s.a, s.radius, other, margin, 0);
        AddFeature(s.b, s.radius, other, margin, 1);
        Vector3 mid;
        if (other.kind == ShapeKind::Capsule) {
            Vector3 onOther;
            geom::ClosestPointsBetweenSegments(s.a, s.b, other.a, other.b, mid, onOther);
        } else if (other.kind == ShapeKind::Box) {
            mid = geom::ClosestPointOnSegment(s.a, s.b, geom::ClosestPointOnBox(other, s.center));
        } else {
            mid = geom::ClosestPointOnSegment(s.a, s.b, other.center);
        }
        if (SqrMagnitude(mid - s.a) > 1e-6f && SqrMagnitude(mid - s.b) > 1e-6f)
            AddFeature(mid, s.radius, other, margin, 2);
        break;
    }
    case ShapeKind::Box:
        AddBoxCorners(s, other, otherAligned, margin);
        break;
    }
}

// A box against a ball or a capsule (a stone, a tree): its eight corners and its point nearest the
// obstacle's centre or segment.
void PhysicsWorld::AddBoxAgainstRound(const geom::WorldShape& s, const geom::WorldShape& other,
                                      float margin) {
    using geom::ShapeKind;
    const bool capsule = other.kind == ShapeKind::Capsule;
    // The obstacle's point nearest the box's centre: the box's ball stays clear of the obstacle when
    // that point is farther than its radius and the margin (as SignedDistance tells it), and it is
    // the point the box's nearest point is taken to.
    const Vector3 target = capsule ? geom::ClosestPointOnSegment(other.a, other.b, s.center) : other.center;
    if (glm::length(s.center - target) - other.radius > glm::length(s.halfExtents) + margin) return;

    // A corner farther from the obstacle's centre or segment than its radius and the margin has no
    // contact, which a squared distance tells. Corner i is centre + axes (halfExtents -+ by bits 0, 1,
    // 2), summed as the matrix product sums, with the partial sums shared; the corners are worked out
    // four at a time (0-3, then 4-7), one axis to a register, each lane by the steps
    // ClosestPointOnSegment and SqrMagnitude take for one corner, so the numbers are the same.
    const Vector3 hx = s.axes[0] * s.halfExtents.x, hy = s.axes[1] * s.halfExtents.y,
                  hz = s.axes[2] * s.halfExtents.z;
    const Lanes sx{-1, 1, -1, 1}, sy{-1, -1, 1, 1};
    const Vector3 ab = other.b - other.a;
    const float len2 = glm::dot(ab, ab);
    const bool point = !capsule || len2 <= 1e-12f; // the nearest point is the same for every corner
    const Vector3& from = capsule ? other.a : other.center;
    const float far = other.radius + margin;
    const Lanes farSq = Splat(far * far);
    Lanes corner[2][3], diff[2][3], sq[2];
    unsigned near = 0; // bit i: corner i is within reach
    for (int half = 0; half < 2; ++half) {
        for (int k = 0; k < 3; ++k) {
            const Lanes xy = sx * hx[k] + sy * hy[k];
            corner[half][k] = Splat(s.center[k]) + (half == 0 ? xy - hz[k] : xy + hz[k]);
        }
        Lanes nearest[3];
        if (point) {
            for (int k = 0; k < 3; ++k)
                nearest[k] = Splat(from[k]);
        } else {
            const Lanes along = ((corner[half][0] - from.x) * ab.x + (corner[half][1] - from.y) * ab.y) +
                                (corner[half][2] - from.z) * ab.z;
            // Clamp01 of the quotient: max with 0 first, then min with 1, NaN left as it is.
            Lanes t = along / Splat(len2);
            t = Select(t < Lanes{}, Lanes{}, t);
            t = Select(Splat(1.0f) < t, Splat(1.0f), t);
            for (int k = 0; k < 3; ++k)
                nearest[k] = Splat(from[k]) + ab[k] * t;
        }
        for (int k = 0; k < 3; ++k)
            diff[half][k] = corner[half][k] - nearest[k];
        sq[half] =
            (diff[half][0] * diff[half][0] + diff[half][1] * diff[half][1]) + diff[half][2] * diff[half][2];
        const Mask reached = ~(sq[half] >= farSq); // (a NaN is not turned away)
        near |= (Bits(reached) & 0xFu) << (4 * half);
    }
    // A reached corner's contact as AddFeature makes it, from the nearest point just found.
    for (; near != 0; near &= near - 1) {
        const int i = std::countr_zero(near), half = i >> 2, j = i & 3;
        const Vector3 p{corner[half][0][j], corner[half][1][j], corner[half][2][j]};
        const Vector3 d{diff[half][0][j], diff[half][1][j], diff[half][2][j]};
        const float len = std::sqrt(sq[half][j]);
        const Vector3 n = len > 1e-7f ? d / len : Vec3::up;
        const float dist = (len - other.radius) - 0.0f;
        if (dist < margin) AddContact({p - n * 0.0f, n, obstacleKey_ | static_cast<uint32_t>(i), dist});
    }
    const Vector3 p = geom::ClosestPointOnBox(s, target);
    if (SqrMagnitude(p - target) > 1e-10f) AddFeature(p, 0, other, margin, 8);
}

void PhysicsWorld::GatherContacts(Rigidbody& rb, const Vector3& x, const Vector3& v, const Vector3& w,
                                  float dt) {
    gathered_ = 0;
    geom::Aabb box;
    bool any = false;
    for (uint32_t id : rb.proxies_) {
        const Proxy& p = proxies_[id];
        if (p.isTrigger) continue;
        box = any ? box.Union(p.aabb) : p.aabb;
        any = true;
    }
    if (!any) return;
    const Vector3 mid = (box.lo + box.hi) * 0.5f;
    const float reach = glm::length(box.hi - mid) + glm::length(mid - x);
    const float margin = kContactOffset + (glm::length(v) + glm::length(w) * reach) * dt;
    const geom::Aabb query = box.Expanded(margin);
    // The obstacle's bounds from the packed copy, tested without a branch: its proxy is loaded only
    // when they meet.
    const Sift* const sift = sift_.data();
    const BoxTest test(query);
    auto meet = [&](uint32_t id) {
        const Proxy& o = proxies_[id];
        obstacleKey_ = (static_cast<uint64_t>(id) << 8) | ((o.generation & 0xFu) << 4);
        for (uint32_t own : rb.proxies_)
            if (!proxies_[own].isTrigger) AddContactsOf(proxies_[own].shape, o.shape, o.aligned, margin);
    };

    // A body resting or moving within the same cells meets the same obstacles, in the same order,
    // as at its last step while no change of the obstacle grid touched those cells (the player
    // walking elsewhere): no need to search it again. The bounds of all of them are tested first,
    // then the few that meet the body's are gone through in their order.
    const geom::SpatialGrid::Range cells = obstacles_.RangeOf(query);
    Rigidbody::NearObstacles& near = rb.near_;
    const uint64_t version = obstacles_.version();
    if (near.count != 0xFF && near.x0 == cells.x0 && near.z0 == cells.z0 && near.x1 == cells.x1 &&
        near.z1 == cells.z1 && !obstacles_.ChangedWithin(near.version, cells)) {
        near.version = version;
        unsigned meets = 0; // bit k: near.ids[k] meets the body's bounds
        for (uint8_t k = 0; k < near.count; ++k)
            meets |= (test.Meets(sift[near.ids[k]].box) ? 1u : 0u) << k;
        for (; meets != 0; meets &= meets - 1)
            meet(near.ids[std::countr_zero(meets)]);
        return;
    }
    // A search: a candidate listed in several cells is gone through once, told by the list of those
    // found so far while it is short (no proxy is read for that), by the proxies' marks after.
    uint32_t seen[32];
    size_t found = 0;
    uint32_t mark = 0;
    obstacles_.ForEachCandidate(query, [&](uint32_t id) {
        if (mark == 0) {
            for (size_t k = 0; k < found; ++k)
                if (seen[k] == id) return;
            if (found < std::size(seen)) {
                seen[found] = id;
            } else {
                mark = NextMark();
                for (uint32_t s : seen)
                    proxies_[s].mark = mark;
            }
        }
        if (mark != 0) {
            Proxy& o = proxies_[id];
            if (o.mark == mark) return;
            o.mark = mark;
        }
        if (found < std::size(near.ids)) near.ids[found] = id;
        ++found;
        if (test.Meets(sift[id].box)) meet(id);
    });
    near.x0 = cells.x0;
    near.z0 = cells.z0;
    near.x1 = cells.x1;
    near.z1 = cells.z1;
    near.version = version;
    // (A search that walked the cells in the order they were made is not kept: more cells made
    // elsewhere would make the next search walk them by their coordinates, in another order.)
    near.count = found <= std::size(near.ids) && obstacles_.WalksByCoordinates(query)
                     ? static_cast<uint8_t>(found)
                     : 0xFF;
}
} // namespace engine
