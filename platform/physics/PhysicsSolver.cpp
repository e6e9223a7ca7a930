// The contact solve: a body's contacts matched with last step's impulses, eight bodies' contacts set
// up and solved in the lanes of two registers, and what is kept for the next step.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldDetail.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

using namespace physics_detail;

namespace {

// Four lanes' vectors (x, y, z and a spare) turned into their x, y and z across the lanes.
void Transpose(const Lanes& a, const Lanes& b, const Lanes& c, const Lanes& d, Lanes* out) {
    const Lanes ab0 = __builtin_shufflevector(a, b, 0, 4, 1, 5),
                cd0 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const Lanes ab1 = __builtin_shufflevector(a, b, 2, 6, 3, 7),
                cd1 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    out[0] = __builtin_shufflevector(ab0, cd0, 0, 1, 4, 5);
    out[1] = __builtin_shufflevector(ab0, cd0, 2, 3, 6, 7);
    out[2] = __builtin_shufflevector(ab1, cd1, 0, 1, 4, 5);
}

// The lane by lane forms of Cross, Dot and LaneMatrix's product, each vector by its x, y and z, with
// the same products summed in the same order.
void CrossRows(const Lanes* a, const Lanes* b, Lanes* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
Lanes DotRows(const Lanes* a, const Lanes* b) {
    return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2];
}
// m[column][row] times v.
void ProductRows(const Lanes (*m)[3], const Lanes* v, Lanes* out) {
    for (int j = 0; j < 3; ++j)
        out[j] = (m[0][j] * v[0] + m[1][j] * v[1]) + m[2][j] * v[2];
}

// What a lane the mask leaves out adds to a velocity (see Term): -0, which leaves a -0 as it is; where
// no velocity of the group is -0, +0 does the same (x + +0 is x for every x but -0, and a sum is -0
// only where both its terms are), and then the term is the product and the mask alone.
template <bool kNegativeZeros>
Mask Off(const Mask& m) {
    if constexpr (kNegativeZeros)
        return ~m & kSignBit;
    else
        return Mask{};
}

// Whether any of x, y and z of the bodies' velocities is -0.
bool AnyNegativeZero(const BodyStep* group, size_t bodies) {
    Mask any{};
    for (size_t k = 0; k < bodies; ++k)
        any |= (std::bit_cast<Mask>(group[k].v) == kSignBit) | (std::bit_cast<Mask>(group[k].w) == kSignBit);
    return ((any[0] | any[1]) | any[2]) != 0;
}

// A row's tangent terms, for its four lanes at once: the unit vector along (n.y, -n.x, 0) where the
// normal leans along x, else along (0, n.z, -n.y) (none for a vector too short to have one), n x t1,
// and each one's r x t, spin change and effective mass.
void SetUpTangents(SolverRow& row, const Lanes (*inertia)[3], const Lanes& invMass) {
    const Lanes one = Splat(1), zero = Splat(0);
    const Lanes* const n = row.n;
    const Mask leans = AbsLanes(n[0]) > Splat(0.57f);
    const Lanes u[3] = {Select(leans, n[1], zero), Select(leans, -n[0], n[2]), Select(leans, zero, -n[1])};
    const Lanes m = SqrtLanes(DotRows(u, u));
    const Mask longEnough = m > Splat(1e-5f);
    for (int k = 0; k < 3; ++k)
        row.t1[k] = Select(longEnough, u[k] / m, zero);
    CrossRows(n, row.t1, row.t2);
    CrossRows(row.r, row.t1, row.rt1);
    CrossRows(row.r, row.t2, row.rt2);
    ProductRows(inertia, row.rt1, row.at1);
    ProductRows(inertia, row.rt2, row.at2);
    row.invKT1 = one / (invMass + DotRows(row.rt1, row.at1));
    row.invKT2 = one / (invMass + DotRows(row.rt2, row.at2));
    row.tangents = true;
}

// Rows 0 to `longest` - 1 of four bodies, one to a lane (the solve starts from each lane's v and w,
// which the remembered impulses then change): the normal's terms and the target speed, and last
// step's impulses where the same feature touches the same obstacle again, with the tangents' terms
// they need; a row that starts from none gets its tangents once one of its lanes pushes or holds.
// Each lane's numbers are those one body's set-up alone gives; a lane whose body has fewer contacts
// gets numbers from whatever its contact slots hold past them, which change nothing of it.
template <bool kNegativeZeros>
void SetUpRows(const BodyStep* const* in, SolverRow* rows, size_t longest, const Mask& count, float dt,
               Lanes* v, Lanes* w, const Lanes& invMass, const Lanes (*inertia)[3]) {
    // The target speeds are worked out from the velocities before any remembered impulse.
    const Lanes v0[3] = {v[0], v[1], v[2]}, w0[3] = {w[0], w[1], w[2]};
    const Lanes one = Splat(1), zero = Splat(0), step = Splat(dt);
    for (size_t i = 0; i < longest; ++i) {
        const SolverContact &c0 = in[0]->contacts[i], &c1 = in[1]->contacts[i], &c2 = in[2]->contacts[i],
                            &c3 = in[3]->contacts[i];
        SolverRow& row = rows[i];
        Lanes kept[3];
        Transpose(c0.n, c1.n, c2.n, c3.n, row.n);
        Transpose(c0.r, c1.r, c2.r, c3.r, row.r);
        Transpose(c0.kept, c1.kept, c2.kept, c3.kept, kept);
        const Lanes separation{c0.separation, c1.separation, c2.separation, c3.separation};
        const Mask remembered{c0.remembered, c1.remembered, c2.remembered, c3.remembered};
        const Lanes* const n = row.n;

        // 1 / effective mass along the normal, and the speed that closes the gap within the step.
        CrossRows(row.r, n, row.rn);
        ProductRows(inertia, row.rn, row.an);
        row.invKN = one / (invMass + DotRows(row.rn, row.an));
        const Lanes closing = -separation / step;
        const Lanes vn = DotRows(v0, n) + DotRows(w0, row.rn);
        const Mask fast = vn < Splat(-kBounceThreshold);
        const Mask apart = separation > Splat(kSlop);
        row.impact = apart & fast & (-vn * step > separation);
        // Apart: may close the gap within this step, no further. Touching, or striking within this
        // step: bounce a little off fast impacts.
        row.target = Select(apart & ~row.impact, closing, Select(fast, Splat(-kRestitution) * vn, zero));

        // Start from last step's impulses, the friction within its bound, where the contact is no
        // fresh strike.
        const int32_t at = static_cast<int32_t>(i);
        const Mask warm = remembered & ~row.impact & (Mask{at, at, at, at} < count);
        const Lanes limit = Splat(kFriction) * kept[0];
        row.jn = Select(warm, kept[0], zero);
        row.jt1 = Select(warm, ClampLanes(kept[1], -limit, limit), zero);
        row.jt2 = Select(warm, ClampLanes(kept[2], -limit, limit), zero);
        row.tangents = false;
        if (!Any(warm)) continue;
        SetUpTangents(row, inertia, invMass);
        const Mask warmOff = Off<kNegativeZeros>(warm);
        for (int k = 0; k < 3; ++k) {
            v[k] +=
                Term(((n[k] * row.jn + row.t1[k] * row.jt1) + row.t2[k] * row.jt2) * invMass, warm, warmOff);
            w[k] += Term((row.an[k] * row.jn + row.at1[k] * row.jt1) + row.at2[k] * row.jt2, warm, warmOff);
        }
    }
}

} // namespace

void PhysicsWorld::SetUpContacts(BodyStep& b, float dt) {
    const auto first = contacts_.begin();
    if (gathered_ > kMaxContacts) {
        std::nth_element(
            first, first + kMaxContacts, first + static_cast<std::ptrdiff_t>(gathered_),
            [](const Contact& lhs, const Contact& rhs) { return lhs.separation < rhs.separation; });
        gathered_ = kMaxContacts;
    }
    const size_t count = gathered_;
    const Rigidbody& rb = *b.rb;
    const size_t remembered = rb.remembered_;
    // Each contact's entry in last step's impulses: the first with its key, found without a branch
    // per entry (`remembered` where there is none).
    size_t found[kMaxContacts];
    size_t kept = 0;
    bool meets = false; // touching, or closing within the step
    const Vector3 v = ToVector(b.v);
    for (size_t i = 0; i < count; ++i) {
        const Contact& g = contacts_[i];
        size_t at = remembered;
        for (size_t k = remembered; k-- > 0;)
            at = rb.contactMemory_[k].key == g.key ? k : at;
        found[i] = at;
        kept += at < remembered ? 1 : 0;
        meets |= (g.separation <= kSlop) | (glm::dot(v, g.normal) * dt < -g.separation);
    }
    // A group's solve takes as long as its slowest body, so bodies wait with those like them. A body
    // started from none of last step's impulses settles after one iteration when nothing it meets
    // pushes; started from some, mostly when its last solve did; and the others mostly take every
    // iteration. Then by how many contacts it has.
    const bool quick = kept == 0 ? !meets : rb.solveRounds_ == 1;
    b.kind = quick ? (count <= 2 ? 0 : 1) : (count <= 2 ? 2 : count <= 4 ? 3 : 4);
    b.contacts = solver_.get() + (b.kind * kGroup + waiting_[b.kind]) * kMaxContacts;
    SolverContact* const cs = b.contacts;
    const Lanes x = ToLanes(b.x);
    for (size_t i = 0; i < count; ++i) {
        const Contact& g = contacts_[i];
        SolverContact& c = cs[i];
        c.n = ToLanes(g.normal);
        c.r = ToLanes(g.point) - x;
        c.key = g.key;
        c.separation = g.separation;
        c.remembered = found[i] < remembered ? -1 : 0;
        const Rigidbody::ContactMemory& m = rb.contactMemory_[found[i] < remembered ? found[i] : 0];
        c.kept = Lanes{m.jn, m.jt1, m.jt2, 0.0f};
    }
    b.count = count;
}

void PhysicsWorld::SolveGroup(BodyStep* const group, size_t bodies, float dt) {
    // Where no velocity of the group is -0, a lane left out of a sum may add +0 (see Off): one
    // operation less for each term of each iteration.
    if (AnyNegativeZero(group, bodies))
        SolveGroupAs<true>(group, bodies, dt);
    else
        SolveGroupAs<false>(group, bodies, dt);
}

template <bool kNegativeZeros>
void PhysicsWorld::SolveGroupAs(BodyStep* const group, size_t bodies, float dt) {
    // Each body's solve is its own: contacts in turn, iterations until no velocity changes by more
    // than kConverged. The group's bodies are solved in the lanes of two registers, four to each,
    // contact i of each at once; a lane whose body has fewer contacts, or has converged, is left as
    // it is (selects rather than branches, so every lane gives the numbers its body's solve alone
    // gives). The two registers' sums do not wait on each other: each solve is a long chain of
    // dependent sums, and the processor works on both chains at once.
    static_assert(kGroup % kLanes == 0);
    constexpr size_t kHalves = kGroup / kLanes;
    Lanes v[kHalves][3] = {}, w[kHalves][3] = {}, invMass[kHalves] = {};
    Lanes inertia[kHalves][3][3]; // the inverse inertias, [column][row]
    Mask count[kHalves] = {}, active[kHalves] = {}, rounds[kHalves] = {};
    for (size_t h = 0; h < kHalves; ++h) {
        // A lane without a body takes the group's first body's numbers, and no contact.
        const BodyStep* in[kLanes];
        size_t longest = 0;
        for (size_t l = 0; l < kLanes; ++l) {
            const size_t k = h * kLanes + l;
            in[l] = &group[k < bodies ? k : 0];
            if (k >= bodies) continue;
            count[h][l] = static_cast<int32_t>(in[l]->count);
            active[h][l] = -1;
            longest = std::max(longest, in[l]->count);
        }
        if (longest == 0) continue;
        Transpose(in[0]->v, in[1]->v, in[2]->v, in[3]->v, v[h]);
        Transpose(in[0]->w, in[1]->w, in[2]->w, in[3]->w, w[h]);
        invMass[h] = Lanes{in[0]->invMass, in[1]->invMass, in[2]->invMass, in[3]->invMass};
        Transpose(in[0]->invInertia.c0, in[1]->invInertia.c0, in[2]->invInertia.c0, in[3]->invInertia.c0,
                  inertia[h][0]);
        Transpose(in[0]->invInertia.c1, in[1]->invInertia.c1, in[2]->invInertia.c1, in[3]->invInertia.c1,
                  inertia[h][1]);
        Transpose(in[0]->invInertia.c2, in[1]->invInertia.c2, in[2]->invInertia.c2, in[3]->invInertia.c2,
                  inertia[h][2]);
        SetUpRows<kNegativeZeros>(in, rows_.get() + h * kMaxContacts, longest, count[h], dt, v[h], w[h],
                                  invMass[h], inertia[h]);
    }
    const Lanes zero = Splat(0), friction = Splat(kFriction), converged = Splat(kConverged);
    auto anyActive = [&] {
        Mask any{0, 0, 0, 0};
        for (size_t h = 0; h < kHalves; ++h)
            any |= active[h];
        return Any(any);
    };
    for (int it = 0; it < kIterations && anyActive(); ++it) {
        // Whether a change of velocity reached kConverged in this iteration (as the largest change
        // not being below it: a NaN change counts for nothing either way).
        Mask big[kHalves] = {};
        for (size_t h = 0; h < kHalves; ++h)
            rounds[h] -= active[h];
        // Contacts up to the most of a body still solving: settled ones drop out of the walk.
        size_t longest = 0;
        for (size_t k = 0; k < bodies; ++k)
            longest = active[k / kLanes][k % kLanes] != 0 ? std::max(longest, group[k].count) : longest;
        for (size_t i = 0; i < longest; ++i)
            for (size_t h = 0; h < kHalves; ++h) {
                SolverRow& c = rows_[h * kMaxContacts + i];
                Lanes* const vh = v[h];
                Lanes* const wh = w[h];
                const Lanes im = invMass[h];
                const int32_t at = static_cast<int32_t>(i);
                const Mask live = active[h] & (Mask{at, at, at, at} < count[h]);
                if (!Any(live)) continue;
                // The normal impulse stays pushing.
                const Lanes vn = Dot2Rows(vh, c.n, wh, c.rn);
                const Lanes jn = MaxZero(c.jn + (c.target - vn) * c.invKN);
                const Lanes d = jn - c.jn;
                const Mask moved = live & (d != zero);
                c.jn = Select(moved, jn, c.jn);
                const Lanes s = d * im;
                const Mask movedOff = Off<kNegativeZeros>(moved);
                for (int j = 0; j < 3; ++j) {
                    vh[j] += Term(c.n[j] * s, moved, movedOff);
                    wh[j] += Term(c.an[j] * d, moved, movedOff);
                }
                big[h] |= moved & (AbsLanes(d) * im >= converged);
                // Friction within friction x normal impulse along each tangent, for a contact that
                // pushes or holds (a gap not closing this step has none).
                const Mask holds = live & ~((c.jn == zero) & (c.jt1 == zero) & (c.jt2 == zero));
                if (!Any(holds)) continue;
                if (!c.tangents) SetUpTangents(c, inertia[h], im);
                const Lanes limit = friction * c.jn, low = -limit;
                const Lanes vt1 = Dot2Rows(vh, c.t1, wh, c.rt1);
                const Lanes jt1 = ClampLanes(c.jt1 - vt1 * c.invKT1, low, limit);
                const Lanes d1 = jt1 - c.jt1;
                c.jt1 = Select(holds, jt1, c.jt1);
                const Lanes s1 = d1 * im;
                const Mask holdsOff = Off<kNegativeZeros>(holds);
                for (int j = 0; j < 3; ++j) {
                    vh[j] += Term(c.t1[j] * s1, holds, holdsOff);
                    wh[j] += Term(c.at1[j] * d1, holds, holdsOff);
                }
                const Lanes vt2 = Dot2Rows(vh, c.t2, wh, c.rt2);
                const Lanes jt2 = ClampLanes(c.jt2 - vt2 * c.invKT2, low, limit);
                const Lanes d2 = jt2 - c.jt2;
                c.jt2 = Select(holds, jt2, c.jt2);
                const Lanes s2 = d2 * im;
                for (int j = 0; j < 3; ++j) {
                    vh[j] += Term(c.t2[j] * s2, holds, holdsOff);
                    wh[j] += Term(c.at2[j] * d2, holds, holdsOff);
                }
                big[h] |= holds & ((AbsLanes(d1) + AbsLanes(d2)) * im >= converged);
            }
        for (size_t h = 0; h < kHalves; ++h)
            active[h] &= big[h];
    }
    for (size_t k = 0; k < bodies; ++k) {
        BodyStep& b = group[k];
        const size_t h = k / kLanes, l = k % kLanes;
        b.v = Lanes{v[h][0][l], v[h][1][l], v[h][2][l], 0.0f};
        b.w = Lanes{w[h][0][l], w[h][1][l], w[h][2][l], 0.0f};
        b.lane = k;
        b.rb->solveRounds_ = static_cast<uint8_t>(rounds[h][l]);
    }
}

bool PhysicsWorld::EndContacts(BodyStep& b, Vector3& correction) {
    Rigidbody& rb = *b.rb;
    const SolverContact* const cs = b.contacts;
    const SolverRow* const rows = rows_.get() + b.lane / kLanes * kMaxContacts;
    const size_t lane = b.lane % kLanes;
    const size_t count = b.count;
    // The pushing contacts, kept in place without a branch per contact.
    static_assert(Rigidbody::kRemembered >= kMaxContacts);
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        const float jn = rows[i].jn[lane];
        rb.contactMemory_[kept] = {cs[i].key, jn, rows[i].jt1[lane], rows[i].jt2[lane]};
        kept += jn > 0 ? 1 : 0;
    }
    rb.remembered_ = static_cast<uint8_t>(kept);

    bool touching = false;
    // A strike within this step: move the body onto the surface it meets first, so it bounces from
    // there rather than from the air in front of it.
    float strike = std::numeric_limits<float>::infinity();
    size_t struck = count;
    for (size_t i = 0; i < count; ++i) {
        const SolverContact& c = cs[i];
        const bool first = (rows[i].impact[lane] != 0) & (rows[i].jn[lane] > 0) & (c.separation < strike);
        strike = first ? c.separation : strike;
        struck = first ? i : struck;
    }
    if (struck < count && ToVector(cs[struck].n) != Vector3(0)) {
        correction -= ToVector(cs[struck].n) * strike;
        touching = true;
    }
    for (size_t i = 0; i < count; ++i) {
        const SolverContact& c = cs[i];
        touching |= c.separation <= 2 * kSlop;
        if (c.separation < -kSlop) {
            const Vector3 n = ToVector(c.n);
            const float need = (-c.separation - kSlop) * kCorrection - glm::dot(correction, n);
            if (need > 0) correction += n * need;
        }
    }
    return touching;
}
} // namespace engine
