// World-space shapes of the physics layer and the tests between them: overlaps, signed distances
// for contacts, ray casts. Lengths are in metres, everything is in world space.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/engine/Math.h"
#include "platform/engine/Ray.h"

namespace engine {

// An axis-aligned box in world space, as colliders report their bounds.
struct Bounds {
    Vector3 center{0};
    Vector3 extents{0}; // half the size on each axis

    Bounds() = default;
    Bounds(const Vector3& c, const Vector3& size) : center(c), extents(size * 0.5f) {}
    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    // True when the point lies inside or on the box.
    bool Contains(const Vector3& p) const;
    // True when the two boxes overlap or touch.
    bool Intersects(const Bounds& other) const;
};

// A half line: `direction` need not be normalised.

namespace geom {

struct Aabb {
    Vector3 lo{0};
    Vector3 hi{0};
    // (All six tests are made, joined without branches: which one fails is not predictable.)
    bool Overlaps(const Aabb& o) const {
        return (lo.x <= o.hi.x) & (hi.x >= o.lo.x) & (lo.y <= o.hi.y) & (hi.y >= o.lo.y) & (lo.z <= o.hi.z) &
               (hi.z >= o.lo.z);
    }
    Aabb Expanded(float by) const { return {lo - Vector3(by), hi + Vector3(by)}; }
    Aabb Union(const Aabb& o) const { return {glm::min(lo, o.lo), glm::max(hi, o.hi)}; }
};

// |v| per axis. (glm::abs branches on the sign, which items tumbling at random cannot predict.)
inline Vector3 Abs(const Vector3& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// A placement without shear: origin, orthonormal axes and the scale along each axis.
struct Frame {
    Vector3 origin{0};
    glm::mat3 axes{1.0f};
    Vector3 scale{1.0f};
    // Splits a local-to-world matrix; a sheared or zero-scaled one still yields proper axes.
    static Frame FromMatrix(const Matrix4x4& m);
    Vector3 Point(const Vector3& local) const { return origin + axes * (local * scale); }
};

enum class ShapeKind : uint8_t { Sphere, Box, Capsule };

// One collider's shape placed in the world.
struct WorldShape {
    ShapeKind kind = ShapeKind::Sphere;
    Vector3 center{0};      // sphere and box centre; capsule segment midpoint
    glm::mat3 axes{1.0f};   // box: its world axes as unit columns
    Vector3 halfExtents{0}; // box: half sizes along its axes
    float radius = 0;       // sphere and capsule
    Vector3 a{0}, b{0};     // capsule: ends of the inner segment

    static WorldShape Sphere(const Vector3& c, float r);
    static WorldShape Box(const Vector3& c, const glm::mat3& axes, const Vector3& halfExtents);
    static WorldShape Capsule(const Vector3& a, const Vector3& b, float r);
    Aabb Bounds() const;
};

// The point of segment a-b nearest p.
inline Vector3 ClosestPointOnSegment(const Vector3& a, const Vector3& b, const Vector3& p) {
    const Vector3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    if (len2 <= 1e-12f) return a;
    const float t = Mathf::Clamp01(glm::dot(p - a, ab) / len2);
    return a + ab * t;
}

// Closest points between segments p1-q1 and p2-q2 (c1 on the first, c2 on the second).
void ClosestPointsBetweenSegments(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2,
                                  Vector3& c1, Vector3& c2);
// Closest point of a box to a point (the point itself when inside).
Vector3 ClosestPointOnBox(const WorldShape& box, const Vector3& p);

// Signed distance from a point to the shape's surface (negative inside), with the outward surface
// normal at the nearest surface point.
float SignedDistance(const WorldShape& s, const Vector3& p, Vector3& normal);

// True when the shape and the ball overlap or touch.
bool OverlapsSphere(const WorldShape& s, const Vector3& center, float radius);
// True when the two shapes overlap or touch.
bool Overlaps(const WorldShape& a, const WorldShape& b);
// OverlapsSphere(box, center, radius) for a box whose axes are the world's (as the ground's and most
// pads' are), with the same result: such a box takes a point to its own coordinates by the offset
// from its centre alone, bit for bit (each coordinate gains only products by nought, which change
// nothing but the sign of a nought, and the distance works with magnitudes). Only an offset that is
// not finite, which those products would turn into NaN, is left to OverlapsSphere.
inline bool OverlapsSphereAligned(const WorldShape& box, const Vector3& center, float radius) {
    const Vector3 d = center - box.center;
    if (!(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z)))
        return OverlapsSphere(box, center, radius);
    const Vector3 outside = glm::max(Abs(d) - box.halfExtents, Vector3(0));
    return glm::dot(outside, outside) <= radius * radius;
}

// First entry of the ray into the shape within maxDistance. A ray that starts inside the shape
// does not hit it. `direction` must be unit length; `distance` is along it.
bool RayCast(const WorldShape& s, const Vector3& origin, const Vector3& direction, float maxDistance,
             float& distance, Vector3& normal);

} // namespace geom
} // namespace engine
