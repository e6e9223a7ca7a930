// Internals shared by the files of the physics world: the tuning of the contact response, the
// SIMD lanes the contact solve works in, and a body's step between gathering its contacts and
// being placed. Not part of the module's interface.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/physics/PhysicsWorld.h"

namespace engine::physics_detail {

// Contact response tuned for thrown resource items: a small bounce, firm friction, quick rest.
inline constexpr float kRestitution = 0.15f;
inline constexpr float kBounceThreshold = 1.0f; // m/s: slower impacts do not bounce
inline constexpr float kFriction = 0.6f;
inline constexpr float kSlop = 0.005f;     // m of penetration left alone so resting contacts persist
inline constexpr float kCorrection = 0.5f; // share of deeper penetration pushed out per step
inline constexpr float kContactOffset =
    0.01f; // m: contacts are gathered this far out, plus the step's travel
inline constexpr int kIterations = 4;
inline constexpr float kContactAngularDamping = 2.0f; // 1/s while touching: rolling resistance
inline constexpr float kMaxAngularVelocity = 7.0f;    // rad/s
inline constexpr float kSleepEnergy =
    0.005f;                                // J/kg: kinetic energy per kilogram below which a body may sleep
inline constexpr int kStepsToSleep = 10;   // slow steps in a row before a body sleeps
inline constexpr float kConverged = 1e-3f; // m/s: an iteration that changes no velocity more ends the solve
inline constexpr uint32_t kHotSteps = 8; // fixed steps a moved collider stays on the hot list without moving

// Lanes (declared with the world): four float lanes (x, y, z and a spare 0) in one SIMD register, on
// desktop and phone targets alike: the contact solve works on these. Dot, Cross and the matrix
// product sum in the order glm's vector code does, so they give the same numbers.
using Mask = int32_t __attribute__((vector_size(16))); // per lane: all ones (true) or zero

inline Lanes AbsLanes(const Lanes& v) {
    return std::bit_cast<Lanes>(std::bit_cast<Mask>(v) & 0x7fffffff);
}

inline Lanes ToLanes(const Vector3& v) {
    return Lanes{v.x, v.y, v.z, 0.0f};
}
inline Vector3 ToVector(const Lanes& l) {
    return {l[0], l[1], l[2]};
}
inline float Dot(const Lanes& a, const Lanes& b) {
    const Lanes m = a * b;
    return m[0] + m[1] + m[2];
}
inline Lanes Cross(const Lanes& a, const Lanes& b) {
    const Lanes a1 = __builtin_shufflevector(a, a, 1, 2, 0, 3),
                b1 = __builtin_shufflevector(b, b, 1, 2, 0, 3);
    const Lanes c = a * b1 - a1 * b; // z, x, y of the cross product
    return __builtin_shufflevector(c, c, 1, 2, 0, 3);
}
// a / b lane by lane: one division instruction for up to four quotients.
inline Lanes Quotients(const Lanes& a, Lanes b) {
    b[3] = 1.0f; // the spare lane divides nothing by zero
    return a / b;
}
// The square root of each lane, correctly rounded as std::sqrt is.
inline Lanes SqrtLanes(const Lanes& a) {
#if defined(__SSE2__)
    return std::bit_cast<Lanes>(_mm_sqrt_ps(std::bit_cast<__m128>(a)));
#else
    return Lanes{std::sqrt(a[0]), std::sqrt(a[1]), std::sqrt(a[2]), std::sqrt(a[3])};
#endif
}
// A 3 x 3 matrix by its columns.
struct LaneMatrix {
    Lanes c0, c1, c2;
    explicit LaneMatrix(const glm::mat3& m) : c0(ToLanes(m[0])), c1(ToLanes(m[1])), c2(ToLanes(m[2])) {}
    Lanes operator*(const Lanes& v) const { return c0 * v[0] + c1 * v[1] + c2 * v[2]; }
};

inline Lanes Splat(float f) {
    return Lanes{f, f, f, f};
}
// Per lane: a where the mask is set, else b.
inline Lanes Select(const Mask& m, const Lanes& a, const Lanes& b) {
    return std::bit_cast<Lanes>((m & std::bit_cast<Mask>(a)) | (~m & std::bit_cast<Mask>(b)));
}
// std::max(a, 0.0f) lane by lane: a unless a < 0.
inline Lanes MaxZero(const Lanes& a) {
#if defined(__SSE2__)
    // maxps keeps its second operand unless the first is greater: 0 > a ? 0 : a, so -0 and NaN
    // stay as they are.
    return std::bit_cast<Lanes>(_mm_max_ps(_mm_setzero_ps(), std::bit_cast<__m128>(a)));
#else
    return std::bit_cast<Lanes>(~(a < Lanes{}) & std::bit_cast<Mask>(a));
#endif
}
// std::clamp(v, -limit, limit) lane by lane, for limits that are not below zero (then the lower
// bound never exceeds the upper one, -0 against +0 included).
inline Lanes ClampLanes(const Lanes& v, const Lanes& low, const Lanes& limit) {
#if defined(__SSE2__)
    // maxps and minps keep their second operand unless the first is greater or less: so
    // max(low, min(limit, v)) is v < low ? low : limit < v ? limit : v.
    return std::bit_cast<Lanes>(_mm_max_ps(
        std::bit_cast<__m128>(low), _mm_min_ps(std::bit_cast<__m128>(limit), std::bit_cast<__m128>(v))));
#else
    return Select(v < low, low, Select(limit < v, limit, v));
#endif
}
inline bool AllLanes(const Mask& m) {
#if defined(__SSE2__)
    return _mm_movemask_ps(std::bit_cast<__m128>(m)) == 0xF;
#else
    return ((m[0] & m[1]) & (m[2] & m[3])) != 0;
#endif
}
inline bool Any(const Mask& m) {
#if defined(__SSE2__)
    return _mm_movemask_ps(std::bit_cast<__m128>(m)) != 0;
#else
    return ((m[0] | m[1]) | (m[2] | m[3])) != 0;
#endif
}
// What a lane adds to a sum: the term where the mask is set, else -0, which leaves every number as
// it is (-0 and +0 included). `off` is ~mask & the sign bit, or zero where the sum is known not to
// be -0 (then +0 leaves it as it is too).
inline Lanes Term(const Lanes& term, const Mask& m, const Mask& off) {
    return std::bit_cast<Lanes>((std::bit_cast<Mask>(term) & m) | off);
}
inline constexpr int32_t kSignBit = std::numeric_limits<int32_t>::min();
// a . b + c . d of each lane's vectors (given by their x, y and z), with each product pair summed
// first, then x + y + z.
inline Lanes Dot2Rows(const Lanes* a, const Lanes* b, const Lanes* c, const Lanes* d) {
    return ((a[0] * b[0] + c[0] * d[0]) + (a[1] * b[1] + c[1] * d[1])) + (a[2] * b[2] + c[2] * d[2]);
}

// Whether boxes meet one box, as that box's Overlaps says (NaN bounds meet nothing either way),
// with one pair of compares: a box's six floats are read as its first four and its last four.
class BoxTest {
public:
    explicit BoxTest(const geom::Aabb& box)
        : hi_{box.hi.x, box.hi.y, box.hi.z, std::numeric_limits<float>::infinity()},
          lo_{-std::numeric_limits<float>::infinity(), box.lo.x, box.lo.y, box.lo.z} {}
    bool Meets(const geom::Aabb& o) const {
        static_assert(sizeof(geom::Aabb) == 6 * sizeof(float));
        const float* f = &o.lo.x;
        Lanes first, last; // lo.x lo.y lo.z hi.x; lo.z hi.x hi.y hi.z
        __builtin_memcpy(&first, f, sizeof first);
        __builtin_memcpy(&last, f + 2, sizeof last);
        // Each lane's compare is false for a NaN on either side, as in Overlaps; the spare lanes
        // (hi.x against +inf, lo.z against -inf) only fail where Overlaps fails too.
        const Mask meets = (first <= hi_) & (last >= lo_);
        return AllLanes(meets);
    }

private:
    Lanes hi_, lo_;
};

// A contact as gathered for the solve, one body's contacts in a row, with what the body kept of it
// from last step: the solve's rows are built from these four bodies at a time.
struct SolverContact {
    Lanes n, r; // normal; from the body's centre to the contact point
    Lanes kept; // last step's jn, jt1, jt2 for the contact's key, where `remembered`
    float separation;
    int32_t remembered; // all ones: last step kept impulses under the key
    uint64_t key;
};

// Contact i of four bodies of a group, one body to a lane, each vector by its x, y and z: an iteration
// works on four bodies' contacts with every sum of a body's summed in the order one body's solve
// alone sums it. Per direction (normal and two tangents) a contact keeps r x dir, the spin change
// per unit impulse and the effective mass, so each iteration is a few products. Every field of a
// lane in the solve is set when the solve starts, the tangent terms once a lane of the row needs them.
struct SolverRow {
    Lanes n[3], r[3], rn[3], an[3]; // normal; from the centre to the point; r x n; I⁻¹ (r x n)
    Lanes t1[3], rt1[3], at1[3], t2[3], rt2[3], at2[3];
    Lanes invKN, target, jn, jt1, jt2, invKT1, invKT2;
    Mask impact;   // reached within this step at a bouncing speed
    bool tangents; // the tangent terms are worked out
};

// A body in the middle of its step: what the solve needs and what placing it afterwards needs.
struct BodyStep {
    Rigidbody* rb;
    Transform* t;
    Vector3 x;
    Quaternion q;
    glm::mat3 R;  // q as a matrix
    Vector3 unit; // inertia per kilogram about the body's axes
    float invMass;
    Lanes v, w;
    LaneMatrix invInertia{glm::mat3(0.0f)};
    SolverContact* contacts; // its share of solver_
    size_t lane;             // its lane in rows_, once solved
    size_t count;            // contacts in the solve
    size_t kind;             // the waiting group it is solved with
};

} // namespace engine::physics_detail
