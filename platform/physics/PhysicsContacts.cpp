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

// Inlined into every feature test: a call per contact point costs more than the copy.
[[gnu::always_inline]] inline void PhysicsWorld::AddContact(const Contact& c) {
    if (gathered_ == contacts_.size()) contacts_.resize(2 * contacts_.size());
    contacts_[gathered_++] = c;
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
        for (int j = 0; j < 4; ++j)
            near |= (far[j] == 0 ? 1u : 0u) << (4 * half + j);
    }
    for (; near != 0; near &= near - 1) {
        const int i = std::countr_zero(near);
        const Vector3 p{corner[i >> 2][0][i & 3], corner[i >> 2][1][i & 3], corner[i >> 2][2][i & 3]};
        const Vector3 q = geom::Abs(p) - e;
        Vector3 n;
        float d;
        if ((q.x > 0) | (q.y > 0) | (q.z > 0)) {
            const Vector3 diff = p - glm::clamp(p, -e, e);
            const float d2 = glm::dot(diff, diff);
            if (d2 >= margin * margin) continue;
            d = std::sqrt(d2);
            n = diff / d;
        } else {
            int axis = 0;
            if (q.y > q[axis]) axis = 1;
            if (q.z > q[axis]) axis = 2;
            n = Vector3(0);
            n[axis] = p[axis] < 0 ? -1.0f : 1.0f;
            d = q[axis];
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
    if (s.kind != ShapeKind::Sphere && !(s.kind == ShapeKind::Box && other.kind == ShapeKind::Box)) {
        // Nothing to gather while the ball around the body's shape stays clear of the obstacle.
        const float ball =
            s.kind == ShapeKind::Box ? glm::length(s.halfExtents) : 0.5f * glm::length(s.b - s.a) + s.radius;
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
    case ShapeKind::Box: {
        if (other.kind == ShapeKind::Box) {
            AddBoxCorners(s, other, otherAligned, margin);
            break;
        }
        // A ball or a capsule: a corner farther from its centre or segment than its radius and
        // the margin has no contact, which a squared distance tells.
        const float far = other.radius + margin;
        // Corner i is centre + axes (halfExtents -+ by bits 0, 1, 2), summed as the matrix product
        // sums, with the partial sums shared.
        const Vector3 hx = s.axes[0] * s.halfExtents.x, hy = s.axes[1] * s.halfExtents.y,
                      hz = s.axes[2] * s.halfExtents.z;
        const Vector3 xy[4] = {-hx - hy, hx - hy, -hx + hy, hx + hy};
        const Vector3 offsets[8] = {xy[0] - hz, xy[1] - hz, xy[2] - hz, xy[3] - hz,
                                    xy[0] + hz, xy[1] + hz, xy[2] + hz, xy[3] + hz};
        for (int i = 0; i < 8; ++i) {
            const Vector3 corner = s.center + offsets[i];
            const Vector3 nearest = other.kind == ShapeKind::Sphere
                                        ? other.center
                                        : geom::ClosestPointOnSegment(other.a, other.b, corner);
            if (SqrMagnitude(corner - nearest) >= far * far) continue;
            AddFeature(corner, 0, other, margin, static_cast<uint32_t>(i));
        }
        const Vector3 target = other.kind == ShapeKind::Sphere
                                   ? other.center
                                   : geom::ClosestPointOnSegment(other.a, other.b, s.center);
        const Vector3 p = geom::ClosestPointOnBox(s, target);
        if (SqrMagnitude(p - target) > 1e-10f) AddFeature(p, 0, other, margin, 8);
        break;
    }
    }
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
    // The obstacle's bounds from the packed copy: its proxy is loaded only when they meet.
    const Sift* const sift = sift_.data();
    auto visit = [&](uint32_t id) {
        if (!sift[id].box.Overlaps(query)) return;
        const Proxy& o = proxies_[id];
        obstacleKey_ = (static_cast<uint64_t>(id) << 8) | ((o.generation & 0xFu) << 4);
        for (uint32_t own : rb.proxies_)
            if (!proxies_[own].isTrigger) AddContactsOf(proxies_[own].shape, o.shape, o.aligned, margin);
    };

    // A body resting or moving within the same cells meets the same obstacles, in the same order,
    // as at its last step while no change of the obstacle grid touched those cells (the player
    // walking elsewhere): no need to search it again.
    const geom::SpatialGrid::Range cells = obstacles_.RangeOf(query);
    Rigidbody::NearObstacles& near = rb.near_;
    const uint64_t version = obstacles_.version();
    if (near.count != 0xFF && near.x0 == cells.x0 && near.z0 == cells.z0 && near.x1 == cells.x1 &&
        near.z1 == cells.z1 && !obstacles_.ChangedWithin(near.version, cells)) {
        near.version = version;
        for (uint8_t k = 0; k < near.count; ++k)
            visit(near.ids[k]);
        return;
    }
    size_t found = 0;
    const uint32_t mark = NextMark();
    obstacles_.ForEachCandidate(query, [&](uint32_t id) {
        Proxy& o = proxies_[id];
        if (o.mark == mark) return;
        o.mark = mark;
        if (found < std::size(near.ids)) near.ids[found] = id;
        ++found;
        visit(id);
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
