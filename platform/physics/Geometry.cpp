/*
 * Answers geometric questions about placed shapes: their bounds, whether two of them meet, how far
 * a point is from a surface and where a ray enters. Frame::FromMatrix turns a matrix into origin,
 * unit axes and scale, the parts a world shape is built from, and the tests then read that shape
 * alone. Overlaps picks a routine by the pair of kinds, and touching counts as overlap. Work on a
 * box is mostly done in its own frame, where the faces lie at plus and minus halfExtents. No
 * function keeps state between calls.
 */
#include "platform/physics/Geometry.h"

#include <cmath>
#include <limits>

namespace engine {

bool Bounds::Contains(const Vector3& p) const {
    Vector3 d = geom::Abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

bool Bounds::Intersects(const Bounds& o) const {
    Vector3 d = geom::Abs(o.center - center);
    Vector3 e = extents + o.extents;
    return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}

namespace geom {

namespace {

// Serves as padding in BoxesOverlap and, in RayCast, as the cut-off below which a ray counts as
// parallel to a box face or a capsule's side.
constexpr float kParallelEpsilon = 1e-6f;

float Dot(const Vector3& a, const Vector3& b) {
    return glm::dot(a, b);
}

// Point in the box's own frame (relative to its centre, along its axes).
Vector3 ToBoxLocal(const WorldShape& box, const Vector3& p) {
    // The transpose undoes the rotation only because the axes are orthonormal, which is why
    // FromMatrix straightens sheared matrices.
    return glm::transpose(box.axes) * (p - box.center);
}

float SqDistancePointBox(const WorldShape& box, const Vector3& p) {
    Vector3 local = ToBoxLocal(box, p);
    // An axis on which the point lies between the faces adds nothing. With half extents of 1,
    // local (3, 0.5, -2) gives (2, 0, 1), squared distance 5; a point inside gives 0.
    Vector3 outside = glm::max(Abs(local) - box.halfExtents, Vector3(0));
    return Dot(outside, outside);
}

// Squared distance between a segment and a box. The distance to a convex set is convex along the
// segment, so a golden-section search on the segment parameter finds the minimum.
float SqDistanceSegmentBox(const WorldShape& box, const Vector3& a, const Vector3& b) {
    float lo = 0, hi = 1;
    // With this ratio one probe of the shortened interval falls on an old one, so each round
    // measures one new point. From [0, 1] the probes are 0.382 and 0.618; when hi becomes 0.618,
    // the new x2 is 0.618 * 0.618 = 0.382, the old x1.
    const float g = 0.6180339887f;
    float x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
    float f1 = SqDistancePointBox(box, a + (b - a) * x1), f2 = SqDistancePointBox(box, a + (b - a) * x2);
    // Each round keeps 0.618 of the interval, so 28 rounds leave about 1.4e-6 of the segment.
    for (int i = 0; i < 28; ++i) {
        // On a tie the minimum lies between the probes, a stretch that [lo, x2] still contains.
        if (f1 <= f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - g * (hi - lo);
            f1 = SqDistancePointBox(box, a + (b - a) * x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + g * (hi - lo);
            f2 = SqDistancePointBox(box, a + (b - a) * x2);
        }
    }
    float best = std::min(f1, f2);
    // The probes close in on an end without landing on it, so both ends are measured as well.
    best = std::min(best, SqDistancePointBox(box, a));
    return std::min(best, SqDistancePointBox(box, b));
}

// Separating-axis test of two oriented boxes: the 3 + 3 face axes and the 9 edge cross products.
bool BoxesOverlap(const WorldShape& A, const WorldShape& B) {
    float R[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = Dot(A.axes[i], B.axes[j]);
            // Nearly parallel edges have a cross product close to zero, where rounding alone could
            // look like a gap. The padding keeps such an axis from separating the boxes, at the
            // price of a very slightly generous test.
            absR[i][j] = std::fabs(R[i][j]) + kParallelEpsilon;
        }
    Vector3 tw = B.center - A.center;
    // The offset between centres is expressed along A's axes, so B's axes can be read from R in
    // the tests below.
    float t[3] = {Dot(tw, A.axes[0]), Dot(tw, A.axes[1]), Dot(tw, A.axes[2])};
    const Vector3& ea = A.halfExtents;
    const Vector3& eb = B.halfExtents;
    for (int i = 0; i < 3; ++i) {
        float ra = ea[i], rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::fabs(t[i]) > ra + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j], rb = eb[j];
        if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + rb) return false;
    }
    // Axis i of A crossed with axis j of B. It is not normalised: the offset and both reaches
    // carry the same length factor, so the comparison holds.
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            if (std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

bool RaySphere(const Vector3& c, float r, const Vector3& o, const Vector3& d, float& t) {
    Vector3 m = o - c;
    float b = Dot(m, d), cc = Dot(m, m) - r * r;
    if (cc <= 0) return false; // starts inside
    if (b > 0) return false;   // points away
    float disc = b * b - cc;
    if (disc < 0) return false;
    // The nearer root for a unit d. From 5 away, straight at a ball of radius 1: b = -5, cc = 24,
    // disc = 1, t = 4. The checks above leave cc > 0 and b <= 0, so t is not negative.
    t = -b - std::sqrt(disc);
    return true;
}

} // namespace

Frame Frame::FromMatrix(const Matrix4x4& m) {
    using Lanes = float __attribute__((vector_size(16)));
    using Mask = int32_t __attribute__((vector_size(16)));
    Frame f;
    f.origin = Vector3(m[3]);
    const Vector3 c[3] = {Vector3(m[0]), Vector3(m[1]), Vector3(m[2])};
    // The three columns side by side, a lane each: the lengths, the unit axes and the products of
    // two axes are worked out three at a time, each lane as glm::length, the division and glm::dot
    // work out one (sums in the same order), so the numbers are the same.
    const Lanes cx{c[0].x, c[1].x, c[2].x, 0}, cy{c[0].y, c[1].y, c[2].y, 0}, cz{c[0].z, c[1].z, c[2].z, 0};
    Lanes length = (cx * cx + cy * cy) + cz * cz;
    for (int i = 0; i < 3; ++i)
        length[i] = std::sqrt(length[i]);
    // Lengths lose the sign, so mirroring ends up in the axes: a matrix scaled by (-1, 1, 1) gives
    // scale 1 and an x axis of (-1, 0, 0).
    f.scale = {length[0], length[1], length[2]};
    // The spare lane holds 0; a 1 there keeps the divisions below from working out 0 / 0.
    length[3] = 1;
    const Mask sized = length > 1e-8f;
    if (sized[0] && sized[1] && sized[2]) {
        const Lanes ux = cx / length, uy = cy / length, uz = cz / length;
        // Lane i: axis i . axis i + 1 (x . y, y . z, z . x).
        const Lanes nx = __builtin_shufflevector(ux, ux, 1, 2, 0, 3),
                    ny = __builtin_shufflevector(uy, uy, 1, 2, 0, 3),
                    nz = __builtin_shufflevector(uz, uz, 1, 2, 0, 3);
        const Lanes dots = (ux * nx + uy * ny) + uz * nz;
        // The usual case: rotation and scale only.
        if (std::fabs(dots[0]) < 1e-4f && std::fabs(dots[2]) < 1e-4f && std::fabs(dots[1]) < 1e-4f) {
            f.axes = glm::mat3(Vector3(ux[0], uy[0], uz[0]), Vector3(ux[1], uy[1], uz[1]),
                               Vector3(ux[2], uy[2], uz[2]));
            return f;
        }
    }
    // Gram-Schmidt for sheared or flattened placements.
    Vector3 x = f.scale.x > 1e-8f ? c[0] / f.scale.x : Vector3(1, 0, 0);
    // Removing the part along x leaves y at right angles to it. The scale keeps the full column
    // lengths and is not reduced to match.
    Vector3 y = c[1] - x * glm::dot(c[1], x);
    float ly = glm::length(y);
    if (ly > 1e-8f) {
        y /= ly;
    } else {
        // The y column is flat or runs along x, so another perpendicular is needed. The first
        // cross product vanishes when x runs along z, and the second covers that case.
        y = glm::cross(Vector3(0, 0, 1), x);
        if (SqrMagnitude(y) < 1e-6f) y = glm::cross(x, Vector3(1, 0, 0));
        y = Normalized(y);
    }
    Vector3 z = glm::cross(x, y);
    if (glm::dot(z, c[2]) < 0) z = -z; // mirrored objects keep their z
    f.axes = glm::mat3(x, y, z);
    return f;
}

WorldShape WorldShape::Sphere(const Vector3& c, float r) {
    WorldShape s;
    s.kind = ShapeKind::Sphere;
    s.center = c;
    s.radius = r;
    return s;
}

WorldShape WorldShape::Box(const Vector3& c, const glm::mat3& axes, const Vector3& halfExtents) {
    WorldShape s;
    s.kind = ShapeKind::Box;
    s.center = c;
    s.axes = axes;
    s.halfExtents = halfExtents;
    return s;
}

WorldShape WorldShape::Capsule(const Vector3& a, const Vector3& b, float r) {
    WorldShape s;
    s.kind = ShapeKind::Capsule;
    s.a = a;
    s.b = b;
    s.center = (a + b) * 0.5f;
    s.radius = r;
    return s;
}

Aabb WorldShape::Bounds() const {
    switch (kind) {
    case ShapeKind::Sphere:
        return {center - Vector3(radius), center + Vector3(radius)};
    case ShapeKind::Box: {
        // The box's reach along a world axis is the sum of what its three half edges add there.
        // Half extents of 1 turned 45 degrees about z reach 0.707 + 0.707 = 1.414 along x and y.
        Vector3 e =
            Abs(axes[0]) * halfExtents.x + Abs(axes[1]) * halfExtents.y + Abs(axes[2]) * halfExtents.z;
        return {center - e, center + e};
    }
    case ShapeKind::Capsule:
        return {glm::min(a, b) - Vector3(radius), glm::max(a, b) + Vector3(radius)};
    }
    return {};
}

void ClosestPointsBetweenSegments(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2,
                                  Vector3& c1, Vector3& c2) {
    Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
    float s = 0, t = 0;
    // Segments shorter than about 1e-6 are treated as points, which keeps a and e from being zero
    // divisors below.
    if (a <= 1e-12f && e <= 1e-12f) {
        c1 = p1;
        c2 = p2;
        return;
    }
    if (a <= 1e-12f) {
        t = Mathf::Clamp01(f / e);
    } else {
        float c = Dot(d1, r);
        if (e <= 1e-12f) {
            s = Mathf::Clamp01(-c / a);
        } else {
            float b = Dot(d1, d2), denom = a * e - b * b;
            // For parallel segments the denominator vanishes and many pairs are equally near, so s
            // starts at 0 and t follows from it.
            s = denom > 1e-12f ? Mathf::Clamp01((b * f - c * e) / denom) : 0.0f;
            t = (b * s + f) / e;
            // Once t is held at an end, s must be solved again for that fixed point. From
            // (0,0,0)-(4,0,0) to (1,1,0)-(1,3,0), t comes out as -0.5 and is set to 0, then s = 4
            // / 16 = 0.25, the point (1,0,0).
            if (t < 0) {
                t = 0;
                s = Mathf::Clamp01(-c / a);
            } else if (t > 1) {
                t = 1;
                s = Mathf::Clamp01((b - c) / a);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

Vector3 ClosestPointOnBox(const WorldShape& box, const Vector3& p) {
    Vector3 local = glm::clamp(ToBoxLocal(box, p), -box.halfExtents, box.halfExtents);
    return box.center + box.axes * local;
}

float SignedDistance(const WorldShape& s, const Vector3& p, Vector3& normal) {
    switch (s.kind) {
    case ShapeKind::Sphere:
    case ShapeKind::Capsule: {
        Vector3 c = s.kind == ShapeKind::Sphere ? s.center : ClosestPointOnSegment(s.a, s.b, p);
        Vector3 d = p - c;
        float len = glm::length(d);
        // At the centre or on the capsule's segment no direction stands out, so up is used instead
        // of dividing by zero.
        normal = len > 1e-7f ? d / len : Vec3::up;
        return len - s.radius;
    }
    case ShapeKind::Box: {
        Vector3 local = ToBoxLocal(s, p);
        Vector3 q = Abs(local) - s.halfExtents;
        if (q.x > 0 || q.y > 0 || q.z > 0) {
            Vector3 diff = local - glm::clamp(local, -s.halfExtents, s.halfExtents);
            float len = glm::length(diff);
            normal = s.axes * (diff / len);
            return len;
        }
        // Inside: leave through the nearest face.
        int axis = 0;
        // Inside, each q is zero or less and the largest marks the nearest face; ties keep the
        // earlier axis. With half extents of 1, local (0.5, -0.9, 0) gives q (-0.5, -0.1, -1): out
        // along -y, distance -0.1.
        if (q.y > q[axis]) axis = 1;
        if (q.z > q[axis]) axis = 2;
        normal = s.axes[axis] * (local[axis] < 0 ? -1.0f : 1.0f);
        return q[axis];
    }
    }
    normal = Vec3::up;
    return 0;
}

bool OverlapsSphere(const WorldShape& s, const Vector3& c, float r) {
    switch (s.kind) {
    case ShapeKind::Sphere: {
        float rr = s.radius + r;
        return SqrMagnitude(s.center - c) <= rr * rr;
    }
    case ShapeKind::Box:
        return SqDistancePointBox(s, c) <= r * r;
    case ShapeKind::Capsule: {
        float rr = s.radius + r;
        return SqrMagnitude(ClosestPointOnSegment(s.a, s.b, c) - c) <= rr * rr;
    }
    }
    return false;
}

bool Overlaps(const WorldShape& a, const WorldShape& b) {
    // Handling balls first, on either side, leaves only boxes and capsules for the cases below.
    if (b.kind == ShapeKind::Sphere) return OverlapsSphere(a, b.center, b.radius);
    if (a.kind == ShapeKind::Sphere) return OverlapsSphere(b, a.center, a.radius);
    if (a.kind == ShapeKind::Box && b.kind == ShapeKind::Box) return BoxesOverlap(a, b);
    if (a.kind == ShapeKind::Capsule && b.kind == ShapeKind::Capsule) {
        Vector3 c1, c2;
        ClosestPointsBetweenSegments(a.a, a.b, b.a, b.b, c1, c2);
        float rr = a.radius + b.radius;
        return SqrMagnitude(c1 - c2) <= rr * rr;
    }
    const WorldShape& box = a.kind == ShapeKind::Box ? a : b;
    const WorldShape& cap = a.kind == ShapeKind::Box ? b : a;
    return SqDistanceSegmentBox(box, cap.a, cap.b) <= cap.radius * cap.radius;
}

bool RayCast(const WorldShape& s, const Vector3& o, const Vector3& d, float maxDistance, float& distance,
             Vector3& normal) {
    float t = 0;
    switch (s.kind) {
    case ShapeKind::Sphere:
        if (!RaySphere(s.center, s.radius, o, d, t) || t > maxDistance) return false;
        distance = t;
        normal = Normalized(o + d * t - s.center);
        return true;
    case ShapeKind::Box: {
        // Rotation keeps lengths, so distances found in the box's frame hold in the world too.
        Vector3 lo = ToBoxLocal(s, o), ld = glm::transpose(s.axes) * d;
        float tmin = 0, tmax = maxDistance;
        int enterAxis = -1;
        float enterSign = 1;
        for (int i = 0; i < 3; ++i) {
            // Dividing by a direction this small would be useless: such a ray stays between this
            // pair of faces or misses the box.
            if (std::fabs(ld[i]) < kParallelEpsilon) {
                if (std::fabs(lo[i]) > s.halfExtents[i]) return false;
                continue;
            }
            float inv = 1.0f / ld[i];
            float t1 = (-s.halfExtents[i] - lo[i]) * inv, t2 = (s.halfExtents[i] - lo[i]) * inv;
            // Moving up an axis, the ray enters through the lower face, whose normal points down
            // it; a swap means the opposite. From x = -5 along +x with half extent 1, t1 = 4, t2 =
            // 6 and the normal is -x.
            float sign = -1;
            if (t1 > t2) {
                std::swap(t1, t2);
                sign = 1;
            }
            if (t1 > tmin) {
                tmin = t1;
                enterAxis = i;
                enterSign = sign;
            }
            tmax = std::min(tmax, t2);
            // The ray has left one pair of faces, or run past maxDistance, before entering
            // another.
            if (tmin > tmax) return false;
        }
        if (enterAxis < 0) return false; // starts inside
        distance = tmin;
        normal = s.axes[enterAxis] * enterSign;
        return true;
    }
    case ShapeKind::Capsule: {
        // This must come before the end balls: a ray starting in the middle of the capsule lies
        // outside both and would otherwise hit one from within.
        if (SqrMagnitude(ClosestPointOnSegment(s.a, s.b, o) - o) <= s.radius * s.radius) return false;
        float best = std::numeric_limits<float>::infinity();
        Vector3 bestNormal{0};
        // The round ends.
        for (const Vector3* c : {&s.a, &s.b})
            if (RaySphere(*c, s.radius, o, d, t) && t < best) {
                best = t;
                bestNormal = Normalized(o + d * t - *c);
            }
        // The straight side between them.
        Vector3 axis = s.b - s.a;
        float len = glm::length(axis);
        if (len > 1e-6f) {
            Vector3 u = axis / len, m = o - s.a;
            // Without their parts along the axis, the start and direction reduce the side to a ray
            // against a circle.
            Vector3 mp = m - u * Dot(m, u), dp = d - u * Dot(d, u);
            float A = Dot(dp, dp), B = Dot(mp, dp), C = Dot(mp, mp) - s.radius * s.radius;
            float disc = B * B - A * C;
            // A ray along the axis has almost no sideways part, so A is no usable divisor; only
            // the round ends can be hit.
            if (A > kParallelEpsilon && disc >= 0) {
                t = (-B - std::sqrt(disc)) / A;
                float along = Dot(m + d * t, u);
                // The formula describes an endless cylinder, so a hit beyond the segment is
                // dropped and the round ends decide there.
                if (t >= 0 && along >= 0 && along <= len && t < best) {
                    best = t;
                    bestNormal = Normalized(mp + dp * t);
                }
            }
        }
        if (best > maxDistance) return false;
        distance = best;
        normal = bestNormal;
        return true;
    }
    }
    return false;
}

} // namespace geom
} // namespace engine
