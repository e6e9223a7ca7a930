// The fixed step: each body's velocities and contacts, the solve of eight bodies' contacts side by
// side, and the body's new placement and sleep count.
#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/engine/Types.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldDetail.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

using namespace physics_detail;

namespace {

void Constrain(RigidbodyConstraints c, Vector3& v, Vector3& w) {
    if (c == RigidbodyConstraints::None) return;
    if (HasFlag(c, RigidbodyConstraints::FreezePositionX)) v.x = 0;
    if (HasFlag(c, RigidbodyConstraints::FreezePositionY)) v.y = 0;
    if (HasFlag(c, RigidbodyConstraints::FreezePositionZ)) v.z = 0;
    if (HasFlag(c, RigidbodyConstraints::FreezeRotationX)) w.x = 0;
    if (HasFlag(c, RigidbodyConstraints::FreezeRotationY)) w.y = 0;
    if (HasFlag(c, RigidbodyConstraints::FreezeRotationZ)) w.z = 0;
}

// R D Rᵀ for a diagonal D: the inverse inertia in world axes of a body turned by R.
glm::mat3 WorldInverseInertia(const glm::mat3& R, const Vector3& d) {
    const Vector3 a = R[0] * d.x, b = R[1] * d.y, c = R[2] * d.z;
    return glm::mat3(a * R[0].x + b * R[1].x + c * R[2].x, a * R[0].y + b * R[1].y + c * R[2].y,
                     a * R[0].z + b * R[1].z + c * R[2].z);
}

// Four bodies' turns, one to a lane: the turn (w, x, y, z), the spin, and the turn's matrix by
// columns. (Kept as floats, so that a body's numbers go in and come out by plain loads and stores.)
struct Turns {
    alignas(16) float q[4][4];
    alignas(16) float spin[3][4];
    alignas(16) float axes[3][3][4];
};

Lanes Load(const float (&f)[4]) {
    Lanes l;
    __builtin_memcpy(&l, f, sizeof l);
    return l;
}
void Store(float (&f)[4], const Lanes& l) {
    __builtin_memcpy(f, &l, sizeof l);
}

// Each lane's turn q becomes q + (0, spin) q half, normalised, with its matrix: the very operations,
// in the same order, that glm's quaternion product and sum, normalize and mat3_cast apply to one
// body's numbers, so every lane comes out with glm's bits. One register then does what four chains
// of dependent operations (a root and a division among them) did one after another.
void Turn(Turns& t, float half) {
    const Lanes zero{}, one = Splat(1.0f), two = Splat(2.0f), h = Splat(half);
    const Lanes qw = Load(t.q[0]), qx = Load(t.q[1]), qy = Load(t.q[2]), qz = Load(t.q[3]);
    const Lanes sx = Load(t.spin[0]), sy = Load(t.spin[1]), sz = Load(t.spin[2]);
    // (0, spin) q, summed as glm's product sums it.
    const Lanes pw = ((zero * qw - sx * qx) - sy * qy) - sz * qz;
    const Lanes px = ((zero * qx + sx * qw) + sy * qz) - sz * qy;
    const Lanes py = ((zero * qy + sy * qw) + sz * qx) - sx * qz;
    const Lanes pz = ((zero * qz + sz * qw) + sx * qy) - sy * qx;
    const Lanes rw = qw + pw * h, rx = qx + px * h, ry = qy + py * h, rz = qz + pz * h;
    // glm::normalize: the square summed (w w + x x) + (y y + z z); nought and below give the unit turn.
    const Lanes length = SqrtLanes((rw * rw + rx * rx) + (ry * ry + rz * rz));
    const Mask none = length <= zero;
    const Lanes inverse = one / length;
    const Lanes w = Select(none, one, rw * inverse), x = Select(none, zero, rx * inverse),
                y = Select(none, zero, ry * inverse), z = Select(none, zero, rz * inverse);
    Store(t.q[0], w);
    Store(t.q[1], x);
    Store(t.q[2], y);
    Store(t.q[3], z);
    // glm::mat3_cast.
    const Lanes xx = x * x, yy = y * y, zz = z * z, xz = x * z, xy = x * y, yz = y * z, wx = w * x,
                wy = w * y, wz = w * z;
    Store(t.axes[0][0], one - two * (yy + zz));
    Store(t.axes[0][1], two * (xy + wz));
    Store(t.axes[0][2], two * (xz - wy));
    Store(t.axes[1][0], two * (xy - wz));
    Store(t.axes[1][1], one - two * (xx + zz));
    Store(t.axes[1][2], two * (yz + wx));
    Store(t.axes[2][0], two * (xz + wy));
    Store(t.axes[2][1], two * (yz - wx));
    Store(t.axes[2][2], one - two * (xx + yy));
}

// Cache lines of a Rigidbody that a step reads when it has no pending force: through the last
// remembered contact impulse.
constexpr size_t kBodyStepLines = 11;

} // namespace

void PhysicsWorld::Step(float dt) {
    if (!(dt > 0)) return;
    ++stepCount_;
    SyncTransforms();
    ownStamps_ = 0;
    ownExact_ = true;
    // Bodies that touch something wait in a group until it is full, then their contacts are solved
    // side by side, one body to a lane of the same instructions: each solve is a long chain of
    // dependent sums, and eight chains in two registers then cost little more than one does. A
    // group's solve takes as long as its longest, so bodies wait with their kind: few contacts or
    // more, quick to settle or not. Bodies do not touch each other, so the order changes no result.
    // Bodies in the air wait too, up to a group of them, so that their turns are worked out side by
    // side; they are placed before anyone placed after them would have been, and before a body below
    // another reads its placement, so every placement happens in the same order as one by one.
    BodyStep* const flying = group_.get() + 2 * kKinds * kGroup;
    size_t inAir = 0;
    // The bodies that may step, in their order, from the set bits 64 at a time: kinematic and
    // sleeping bodies, most of a resting level, cost nothing here. (Within the loop a body changes
    // only its own bit: none is woken by another's step.)
    stepping_.clear();
    for (size_t word = 0; word < mayStep_.size(); ++word)
        for (uint64_t bits = mayStep_[word]; bits != 0; bits &= bits - 1)
            stepping_.push_back(
                static_cast<uint32_t>(64 * word + static_cast<size_t>(std::countr_zero(bits))));
    const uint32_t* const order = stepping_.data();
    const size_t n = stepping_.size();
    for (size_t s = 0; s < n; ++s) {
        // The bodies are scattered in memory: ask early for the line of the body four ahead that
        // says whether it moves; three ahead, if it does, for the fields a step reads (up to the
        // remembered impulses); two ahead, for what those fields point to: its transform and the
        // proxies of its colliders.
        if (s + 4 < n) __builtin_prefetch(&bodies_[order[s + 4]]->isKinematic_);
        if (s + 3 < n && MayStep(*bodies_[order[s + 3]])) {
            const char* ahead = reinterpret_cast<const char*>(bodies_[order[s + 3]]);
            for (size_t line = 0; line < kBodyStepLines; ++line)
                __builtin_prefetch(ahead + 64 * line);
        }
        if (s + 2 < n && MayStep(*bodies_[order[s + 2]])) {
            const Rigidbody& next = *bodies_[order[s + 2]];
            __builtin_prefetch(next.poseTransform_);
            __builtin_prefetch(reinterpret_cast<const char*>(next.poseTransform_) + 64);
            for (uint32_t id : next.proxies_) {
                const char* p = reinterpret_cast<const char*>(&proxies_[id]);
                for (size_t line = 0; line < 6; ++line)
                    __builtin_prefetch(p + 64 * line);
            }
        }
        // One ahead, the transforms of its colliders below its own, whose world matrices its move
        // makes it read, or for an item's pickup ball (placed from the item's pose) the flags of its
        // transform and the ball's size: their proxies were asked for one step earlier.
        if (s + 1 < n && MayStep(*bodies_[order[s + 1]])) {
            const Rigidbody& next = *bodies_[order[s + 1]];
            for (uint32_t id : next.proxies_) {
                const Proxy& p = proxies_[id];
                if (p.transform != next.poseTransform_ && p.ball) {
                    p.transform->PrefetchFlags();
                    __builtin_prefetch(p.ball);
                    __builtin_prefetch(reinterpret_cast<const char*>(p.ball) + 64);
                } else if (p.transform != next.poseTransform_) {
                    p.transform->PrefetchWorldMatrix();
                }
                __builtin_prefetch(&watch_[static_cast<size_t>(p.live)], 1);
            }
        }
        // A body asleep or kinematic with nothing pending is not stepped: its bit is cleared, and
        // later steps pass it by until it wakes.
        const size_t i = order[s];
        Rigidbody& rb = *bodies_[i];
        if (!rb.pending_ && (rb.sleeping_ || rb.isKinematic_)) {
            ClearMayStep(i);
            continue;
        }
        if (inAir > 0 && rb.poseTransform_->parent()) {
            FinishStep(flying, inAir, dt);
            inAir = 0;
        }
        BodyStep& b = flying[inAir];
        if (!BeginStep(rb, dt, b)) continue;
        if (b.count == 0) {
            if (++inAir == kGroup) {
                FinishStep(flying, kGroup, dt);
                inAir = 0;
            }
            continue;
        }
        BodyStep* const group = group_.get() + b.kind * kGroup;
        size_t& waiting = waiting_[b.kind];
        group[waiting] = b;
        if (++waiting == kGroup) {
            if (inAir > 0) {
                FinishStep(flying, inAir, dt);
                inAir = 0;
            }
            SolveGroup(group, kGroup, dt);
            FinishStep(group, kGroup, dt);
            waiting = 0;
        }
    }
    if (inAir > 0) FinishStep(flying, inAir, dt);
    // The groups' last bodies, kind by kind, solved together.
    BodyStep* const rest = group_.get() + kKinds * kGroup;
    size_t left = 0;
    for (size_t kind = 0; kind < kKinds; ++kind) {
        std::copy_n(group_.get() + kind * kGroup, waiting_[kind], rest + left);
        left += waiting_[kind];
        waiting_[kind] = 0;
    }
    for (size_t from = 0; from < left; from += kGroup) {
        const size_t bodies = std::min(kGroup, left - from);
        SolveGroup(rest + from, bodies, dt);
        FinishStep(rest + from, bodies, dt);
    }
    // When every stamp handed out since the sync above went to a moved body's transform or to the
    // transforms of its colliders below it, all placed with the move, no collider is behind its
    // transform.
    if (ownExact_ && Transform::LastChangeStamp() - syncedStamp_ == ownStamps_) {
        syncedStamp_ = Transform::LastChangeStamp();
        syncedWatched_ = Transform::WatchedChangeCount();
        movedOwn_ = false;
    }
    SyncTransforms();
    CoolHot();
    UpdateTriggers();
}

// A move hands the body's transform two stamps (its position, then its rotation) and one to each
// transform below it whose matrix was clean. When the transforms below that took one are exactly
// those that the body's colliders sit on, all of which were just placed, every stamp of the move
// went where nothing is left behind.
uint64_t PhysicsWorld::StampedBelow(const Rigidbody& rb, uint64_t before) const {
    const Transform* const own = rb.poseTransform_;
    uint64_t count = 0;
    const size_t n = rb.proxies_.size();
    for (size_t i = 0; i < n; ++i) {
        const Transform* at = proxies_[rb.proxies_[i]].transform;
        if (at == own || at->changeStamp() <= before) continue;
        // Colliders on one object share its stamp: count each transform once.
        bool counted = false;
        for (size_t j = 0; j < i && !counted; ++j)
            counted = proxies_[rb.proxies_[j]].transform == at;
        count += counted ? 0 : 1;
    }
    return count;
}

bool PhysicsWorld::MayStep(const Rigidbody& rb) {
    return !rb.isKinematic_ && (!rb.sleeping_ || rb.pending_);
}

bool PhysicsWorld::BeginStep(Rigidbody& rb, float dt, BodyStep& b) {
    if (rb.isKinematic_) {
        if (rb.pending_) rb.ClearPendingForces();
        return false;
    }
    if (rb.sleeping_) {
        if (!rb.HasPendingForces()) return false;
        WakeBody(rb);
    }
    Transform* t = rb.poseTransform_;
    b.rb = &rb;
    b.t = t;
    if (rb.poseKnown_ && t->changeStamp() == rb.poseStamp_) {
        b.x = rb.posePosition_;
        b.q = rb.poseRotation_;
        b.R = rb.poseAxes_;
    } else {
        b.x = t->position();
        b.q = t->rotation();
        b.R = glm::mat3_cast(b.q);
    }
    const float mass = std::max(rb.mass_, 1e-7f), invMass = 1.0f / mass;
    b.invMass = invMass;

    // Inertia of the first solid collider the body carries, about the body's axes; without one,
    // that of a ball of 0.5 m. Worked out in world axes only when a torque or a contact needs it.
    Vector3 unit(0.1f);
    for (uint32_t id : rb.proxies_)
        if (!proxies_[id].isTrigger) {
            unit = proxies_[id].unitInertia;
            break;
        }
    b.unit = unit;
    const Vector3 invLocal =
        ToVector(Quotients(Lanes{1, 1, 1, 1}, ToLanes(glm::max(unit * mass, Vector3(1e-9f)))));
    glm::mat3 invInertia(0.0f);
    bool inertiaKnown = false;

    // Velocities: gravity, then what was added since the last step, then drag.
    Vector3 v = rb.velocity_, w = rb.angularVelocity_;
    if (rb.useGravity_) v += Physics::gravity * dt;
    if (rb.pending_) {
        invInertia = WorldInverseInertia(b.R, invLocal);
        inertiaKnown = true;
        v += rb.force_ * (invMass * dt) + rb.acceleration_ * dt + rb.impulse_ * invMass + rb.velocityChange_;
        w += invInertia * (rb.torque_ * dt + rb.angularImpulse_) + rb.angularAcceleration_ * dt +
             rb.angularVelocityChange_;
        rb.ClearPendingForces();
    }
    v *= std::max(0.0f, 1.0f - rb.drag_ * dt);
    w *= std::max(0.0f, 1.0f - rb.angularDrag_ * dt);
    if (const float s2 = SqrMagnitude(w); s2 > kMaxAngularVelocity * kMaxAngularVelocity)
        w *= kMaxAngularVelocity / std::sqrt(s2);
    Constrain(rb.constraints_, v, w);

    // Contacts with static and kinematic colliders.
    b.count = 0;
    GatherContacts(rb, b.x, v, w, dt);
    if (gathered_ > 0) {
        if (!inertiaKnown) invInertia = WorldInverseInertia(b.R, invLocal);
        b.invInertia = LaneMatrix(invInertia);
        b.v = ToLanes(v);
        b.w = ToLanes(w);
        SetUpContacts(b, dt);
    } else {
        rb.remembered_ = 0;
        b.v = ToLanes(v);
        b.w = ToLanes(w);
    }
    return true;
}

void PhysicsWorld::FinishStep(BodyStep* group, size_t bodies, float dt) {
    // First every body's new velocities and pose, kept with the body at once (nothing reads them
    // before the body is placed), then each body is placed, in the group's order. The spinning
    // bodies turn four at a time.
    Turns turns[kGroup / kLanes];
    bool spins[kGroup], quiet[kGroup];
    bool anySpins[kGroup / kLanes] = {};
    if (bodies % kLanes != 0) {
        Turns& last = turns[bodies / kLanes];
        std::fill_n(&last.q[0][0], 16, 0.0f);
        std::fill_n(&last.spin[0][0], 12, 0.0f);
    }
    for (size_t k = 0; k < bodies; ++k) {
        BodyStep& b = group[k];
        Rigidbody& rb = *b.rb;
        Vector3 correction(0);
        bool touching = false;
        if (b.count > 0) touching = EndContacts(b, correction);
        Vector3 v = ToVector(b.v), w = ToVector(b.w);
        if (touching) w *= std::max(0.0f, 1.0f - kContactAngularDamping * dt);
        Vector3 unused(0);
        Constrain(rb.constraints_, v, w);
        Constrain(rb.constraints_, correction, unused);

        rb.posePosition_ = b.x + (v * dt + correction);
        rb.velocity_ = v;
        rb.angularVelocity_ = w;
        spins[k] = SqrMagnitude(w) > 0;
        if (!spins[k]) { // (a spinning body's turn is kept once it is worked out)
            rb.poseRotation_ = b.q;
            rb.poseAxes_ = b.R;
        }
        Turns& t = turns[k / kLanes];
        const size_t l = k % kLanes;
        t.q[0][l] = b.q.w;
        t.q[1][l] = b.q.x;
        t.q[2][l] = b.q.y;
        t.q[3][l] = b.q.z;
        t.spin[0][l] = w.x;
        t.spin[1][l] = w.y;
        t.spin[2][l] = w.z;
        anySpins[k / kLanes] |= spins[k];
        // Slow: kinetic energy per kilogram, the spin's share by the inertia, while resting on
        // something or weightless.
        const bool resting = touching || !rb.useGravity_ || SqrMagnitude(Physics::gravity) == 0;
        const Vector3 wl = glm::transpose(b.R) * w;
        const float energy = 0.5f * (SqrMagnitude(v) + glm::dot(wl * b.unit, wl));
        quiet[k] = resting && energy < kSleepEnergy;
    }
    for (size_t from = 0; from < bodies; from += kLanes) {
        if (!anySpins[from / kLanes]) continue;
        Turns& t = turns[from / kLanes];
        Turn(t, 0.5f * dt);
        for (size_t l = 0; l < kLanes && from + l < bodies; ++l) {
            if (!spins[from + l]) continue;
            Rigidbody& rb = *group[from + l].rb;
            rb.poseRotation_ = Quaternion(t.q[0][l], t.q[1][l], t.q[2][l], t.q[3][l]);
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r)
                    rb.poseAxes_[c][r] = t.axes[c][r][l];
        }
    }
    for (size_t k = 0; k < bodies; ++k)
        PlaceBody(group[k], quiet[k]);
}

void PhysicsWorld::PlaceBody(const BodyStep& b, bool quiet) {
    Rigidbody& rb = *b.rb;
    Transform* t = b.t;
    const Vector3& x = rb.posePosition_;
    const Quaternion& q = rb.poseRotation_;
    const glm::mat3& axes = rb.poseAxes_;
    const uint64_t before = Transform::LastChangeStamp();
    t->SetPositionAndRotation(x, q);
    movedOwn_ = true;
    const uint64_t handed = Transform::LastChangeStamp() - before;
    rb.poseStamp_ = t->changeStamp();
    rb.poseKnown_ = true;
    // Bring its colliders along now, so the next sync does not take this move for someone else's. A
    // root body's own colliders are placed from the pose it was just given.
    const bool root = !t->parent();
    for (size_t k = rb.proxies_.size(); k-- > 0;) {
        if (k >= rb.proxies_.size()) continue;
        const uint32_t id = rb.proxies_[k];
        Proxy& p = proxies_[id];
        if (root && p.transform == t)
            PlaceOwn(id, x, axes);
        else if (!(root && p.ball && p.transform->parent() == t && p.transform->AtParentOrigin() &&
                   PlaceBallBelow(p, *t, x, q, axes)))
            Refresh(id, /*ownMove=*/true);
    }
    if (rb.soleBody_ && (t->childCount() == 0 || handed == 2 + StampedBelow(rb, before)))
        ownStamps_ += handed;
    else
        ownExact_ = false;

    // Sleep once slow for a while.
    if (quiet) {
        if (++rb.quietSteps_ >= kStepsToSleep) SleepBody(rb);
    } else {
        rb.quietSteps_ = 0;
    }
}
} // namespace engine
