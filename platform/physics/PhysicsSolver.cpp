// The contact solve: a body's contacts set up from last step's impulses, eight bodies solved in the
// lanes of two registers, and what is kept for the next step.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldDetail.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

using namespace physics_detail;

namespace {

struct Tangents {
    Lanes t1, rt1, at1, t2, rt2, at2;
    float invKT1, invKT2;
};

Tangents PrepareFriction(const Lanes& normal, const Lanes& r, float invMass, const LaneMatrix& invInertia) {
    Tangents f;
    const Vector3 n = ToVector(normal);
    f.t1 = UnitLanes(std::fabs(n.x) > 0.57f ? Vector3(n.y, -n.x, 0) : Vector3(0, n.z, -n.y));
    f.t2 = Cross(normal, f.t1);
    f.rt1 = Cross(r, f.t1);
    f.rt2 = Cross(r, f.t2);
    f.at1 = invInertia * f.rt1;
    f.at2 = invInertia * f.rt2;
    const Lanes k =
        Quotients(Lanes{1, 1, 0, 0}, Lanes{invMass + Dot(f.rt1, f.at1), invMass + Dot(f.rt2, f.at2), 1, 1});
    f.invKT1 = k[0];
    f.invKT2 = k[1];
    return f;
}

void StoreFriction(SolverRow& row, size_t lane, const Tangents& f) {
    for (int k = 0; k < 3; ++k) {
        row.t1[k][lane] = f.t1[k];
        row.rt1[k][lane] = f.rt1[k];
        row.at1[k][lane] = f.at1[k];
        row.t2[k][lane] = f.t2[k];
        row.rt2[k][lane] = f.rt2[k];
        row.at2[k][lane] = f.at2[k];
    }
    row.invKT1[lane] = f.invKT1;
    row.invKT2[lane] = f.invKT2;
    row.friction[lane] = -1;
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
    SolverContact* const cs = b.contacts;
    SolverRow* const rows = rows_.get() + b.lane / kLanes * kMaxContacts;
    const size_t lane = b.lane % kLanes;
    const Lanes x = ToLanes(b.x);
    const float invMass = b.invMass;
    Lanes v = b.v, w = b.w;
    for (size_t i = 0; i < count; ++i) {
        const Contact& g = contacts_[i];
        SolverContact& c = cs[i];
        SolverRow& row = rows[i];
        c.n = ToLanes(g.normal);
        c.r = ToLanes(g.point) - x;
        c.key = g.key;
        c.separation = g.separation;
        const Lanes rn = Cross(c.r, c.n);
        const Lanes an = b.invInertia * rn;
        // 1 / effective mass along the normal, and the speed that closes the gap within the step.
        const Lanes q = Quotients(Lanes{1.0f, -c.separation, 0, 0}, Lanes{invMass + Dot(rn, an), dt, 1, 1});
        const float vn = Dot(v, c.n) + Dot(w, rn);
        const bool fast = vn < -kBounceThreshold;
        const bool apart = c.separation > kSlop;
        c.impact = apart & fast & (-vn * dt > c.separation);
        // Apart: may close the gap within this step, no further. Touching, or striking within this
        // step: bounce a little off fast impacts. (Both worked out, one kept: no branch to mispredict.)
        const float closing = q[1], bounce = fast ? -kRestitution * vn : 0.0f;
        for (int k = 0; k < 3; ++k) {
            row.n[k][lane] = c.n[k];
            row.rn[k][lane] = rn[k];
            row.an[k][lane] = an[k];
        }
        row.invKN[lane] = q[0];
        row.target[lane] = (apart & !c.impact) ? closing : bounce;
        row.jn[lane] = row.jt1[lane] = row.jt2[lane] = 0;
        row.friction[lane] = 0;
    }
    // Start from last step's impulses where the same feature touches the same obstacle again.
    const Rigidbody& rb = *b.rb;
    if (rb.remembered_ > 0)
        for (size_t i = 0; i < count; ++i) {
            SolverContact& c = cs[i];
            if (c.impact) continue;
            // The first entry with the contact's key, found without a branch per entry.
            const size_t remembered = rb.remembered_;
            size_t found = remembered;
            for (size_t k = remembered; k-- > 0;)
                found = rb.contactMemory_[k].key == c.key ? k : found;
            if (found == remembered) continue;
            const Rigidbody::ContactMemory& m = rb.contactMemory_[found];
            SolverRow& row = rows[i];
            const Tangents f = PrepareFriction(c.n, c.r, invMass, b.invInertia);
            StoreFriction(row, lane, f);
            const float jn = m.jn;
            const float limit = kFriction * jn;
            const float jt1 = std::clamp(m.jt1, -limit, limit);
            const float jt2 = std::clamp(m.jt2, -limit, limit);
            row.jn[lane] = jn;
            row.jt1[lane] = jt1;
            row.jt2[lane] = jt2;
            const Lanes an{row.an[0][lane], row.an[1][lane], row.an[2][lane], 0.0f};
            v += (c.n * jn + f.t1 * jt1 + f.t2 * jt2) * invMass;
            w += an * jn + f.at1 * jt1 + f.at2 * jt2;
        }
    b.v = v;
    b.w = w;
    b.count = count;
}

void PhysicsWorld::SolveGroup(size_t bodies) {
    // Each body's solve is its own: contacts in turn, iterations until no velocity changes by more
    // than kConverged. The group's bodies are solved in the lanes of two registers, four to each,
    // contact i of each at once; a lane whose body has fewer contacts, or has converged, is left as
    // it is (selects rather than branches, so every lane gives the numbers its body's solve alone
    // gives). The two registers' sums do not wait on each other: each solve is a long chain of
    // dependent sums, and the processor works on both chains at once.
    static_assert(kGroup % kLanes == 0);
    constexpr size_t kHalves = kGroup / kLanes;
    Lanes v[kHalves][3] = {}, w[kHalves][3] = {}, invMass[kHalves] = {};
    Mask count[kHalves] = {}, active[kHalves] = {};
    for (size_t k = 0; k < bodies; ++k) {
        const BodyStep& b = group_[k];
        const size_t h = k / kLanes, l = k % kLanes;
        for (int j = 0; j < 3; ++j) {
            v[h][j][l] = b.v[j];
            w[h][j][l] = b.w[j];
        }
        invMass[h][l] = b.invMass;
        count[h][l] = static_cast<int32_t>(b.count);
        active[h][l] = -1;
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
        // Contacts up to the most of a body still solving: settled ones drop out of the walk.
        size_t longest = 0;
        for (size_t k = 0; k < bodies; ++k)
            longest = active[k / kLanes][k % kLanes] != 0 ? std::max(longest, group_[k].count) : longest;
        for (size_t i = 0; i < longest; ++i)
            for (size_t h = 0; h < kHalves; ++h) {
                SolverRow& c = rows_[h * kMaxContacts + i];
                Lanes* const vh = v[h];
                Lanes* const wh = w[h];
                const Lanes im = invMass[h];
                const int32_t at = static_cast<int32_t>(i);
                const Mask live = active[h] & (Mask{at, at, at, at} < count[h]);
                // The normal impulse stays pushing.
                const Lanes vn = Dot2Rows(vh, c.n, wh, c.rn);
                const Lanes jn = MaxZero(c.jn + (c.target - vn) * c.invKN);
                const Lanes d = jn - c.jn;
                const Mask moved = live & (d != zero);
                c.jn = Select(moved, jn, c.jn);
                const Lanes s = d * im;
                const Mask movedOff = ~moved & kSignBit;
                for (int j = 0; j < 3; ++j) {
                    vh[j] += Term(c.n[j] * s, moved, movedOff);
                    wh[j] += Term(c.an[j] * d, moved, movedOff);
                }
                big[h] |= moved & (AbsLanes(d) * im >= converged);
                // Friction within friction x normal impulse along each tangent, for a contact that
                // pushes or holds (a gap not closing this step has none).
                const Mask holds = live & ~((c.jn == zero) & (c.jt1 == zero) & (c.jt2 == zero));
                if (!Any(holds)) continue;
                if (const Mask fresh = holds & ~c.friction; Any(fresh))
                    for (size_t l = 0; l < kLanes; ++l)
                        if (fresh[l]) {
                            const BodyStep& b = group_[h * kLanes + l];
                            StoreFriction(
                                c, l,
                                PrepareFriction(b.contacts[i].n, b.contacts[i].r, b.invMass, b.invInertia));
                        }
                const Lanes limit = friction * c.jn, low = -limit;
                const Lanes vt1 = Dot2Rows(vh, c.t1, wh, c.rt1);
                const Lanes jt1 = ClampLanes(c.jt1 - vt1 * c.invKT1, low, limit);
                const Lanes d1 = jt1 - c.jt1;
                c.jt1 = Select(holds, jt1, c.jt1);
                const Lanes s1 = d1 * im;
                const Mask holdsOff = ~holds & kSignBit;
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
        BodyStep& b = group_[k];
        const size_t h = k / kLanes, l = k % kLanes;
        b.v = Lanes{v[h][0][l], v[h][1][l], v[h][2][l], 0.0f};
        b.w = Lanes{w[h][0][l], w[h][1][l], w[h][2][l], 0.0f};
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
        const bool first = c.impact & (rows[i].jn[lane] > 0) & (c.separation < strike);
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
