#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

namespace {

// Contact response tuned for thrown resource items: a small bounce, firm friction, quick rest.
constexpr float kRestitution = 0.15f;
constexpr float kBounceThreshold = 1.0f; // m/s: slower impacts do not bounce
constexpr float kFriction = 0.6f;
constexpr float kSlop = 0.005f;         // m of penetration left alone so resting contacts persist
constexpr float kCorrection = 0.5f;     // share of deeper penetration pushed out per step
constexpr float kContactOffset = 0.01f; // m: contacts are gathered this far out, plus the step's travel
constexpr int kIterations = 4;
constexpr size_t kMaxContacts = 16;
constexpr float kContactAngularDamping = 2.0f; // 1/s while touching: rolling resistance
constexpr float kMaxAngularVelocity = 7.0f;    // rad/s
constexpr float kSleepEnergy = 0.005f; // J/kg: kinetic energy per kilogram below which a body may sleep
constexpr int kStepsToSleep = 10;      // slow steps in a row before a body sleeps
constexpr float kConverged = 1e-3f;    // m/s: an iteration that changes no velocity more ends the solve

uint64_t Mix(uint64_t h, const void* p) {
    const uint64_t v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
    return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

bool InMask(int mask, int layer) {
    return ((static_cast<uint32_t>(mask) >> (layer & 31)) & 1u) != 0;
}

void Constrain(RigidbodyConstraints c, Vector3& v, Vector3& w) {
    if (c == RigidbodyConstraints::None) return;
    if (HasFlag(c, RigidbodyConstraints::FreezePositionX)) v.x = 0;
    if (HasFlag(c, RigidbodyConstraints::FreezePositionY)) v.y = 0;
    if (HasFlag(c, RigidbodyConstraints::FreezePositionZ)) v.z = 0;
    if (HasFlag(c, RigidbodyConstraints::FreezeRotationX)) w.x = 0;
    if (HasFlag(c, RigidbodyConstraints::FreezeRotationY)) w.y = 0;
    if (HasFlag(c, RigidbodyConstraints::FreezeRotationZ)) w.z = 0;
}

// Entry distance of a unit ray into a box, if it enters (or starts inside) before maxDistance.
bool RayEntersAabb(const geom::Aabb& box, const Vector3& o, const Vector3& d, float maxDistance) {
    float t0 = 0, t1 = maxDistance;
    for (int i = 0; i < 3; ++i) {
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

// Every transform change takes the next number of one shared counter (Transform::changeStamp()).
// A private probe transform, touched on each check, reads that counter: when its new stamp is the
// one right after its last, no other transform changed in between. A start-up test confirms the
// counter is shared; if it is not, every check reports a change and the world scans as before.
class PhysicsWorld::MoveDetector {
public:
    MoveDetector() {
        probe_.SetLocalPosition(Vector3(0));
        const uint64_t a = probe_.changeStamp();
        other_.SetLocalPosition(Vector3(0));
        const uint64_t b = other_.changeStamp();
        probe_.SetLocalPosition(Vector3(0));
        last_ = probe_.changeStamp();
        shared_ = b == a + 1 && last_ == b + 1;
    }
    bool AnyMoved() {
        if (!shared_) return true;
        probe_.SetLocalPosition(Vector3(0));
        const uint64_t now = probe_.changeStamp();
        const bool moved = now != last_ + 1;
        last_ = now;
        return moved;
    }

private:
    Transform probe_, other_;
    uint64_t last_ = 0;
    bool shared_ = false;
};

PhysicsWorld::PhysicsWorld() : moves_(std::make_unique<MoveDetector>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Instance() {
    // Never freed: components destroyed during static teardown may still unregister.
    static PhysicsWorld* world = [] {
        auto* w = new PhysicsWorld();
        Engine::AddResetListener([w] {
            w->Clear();
            Physics::gravity = Physics::kDefaultGravity;
        });
        return w;
    }();
    return *world;
}

uint32_t PhysicsWorld::NextMark() {
    if (++mark_ == 0) {
        for (Proxy& p : proxies_)
            p.mark = 0;
        mark_ = 1;
    }
    return mark_;
}

void PhysicsWorld::Clear() {
    for (Proxy& p : proxies_)
        if (p.collider) p.collider->proxy_ = -1;
    for (Rigidbody* b : bodies_) {
        b->body_ = -1;
        b->contactMemory_.clear();
        b->poseKnown_ = false;
        b->proxies_.clear();
        b->sleeping_ = false;
    }
    proxies_.clear();
    freeProxies_.clear();
    live_.clear();
    watch_.clear();
    triggers_.clear();
    bodies_.clear();
    sleeping_ = 0;
    grid_.Clear();
    obstacles_.Clear();
    pairs_.clear();
    current_.clear();
    contacts_.clear();
}

// ---------------------------------------------------------------- colliders

void PhysicsWorld::Register(Collider& c) {
    if (c.proxy_ >= 0 || !c.transform()) return;
    uint32_t id;
    if (!freeProxies_.empty()) {
        id = freeProxies_.back();
        freeProxies_.pop_back();
    } else {
        id = static_cast<uint32_t>(proxies_.size());
        proxies_.emplace_back();
    }
    Proxy& p = proxies_[id];
    p.collider = &c;
    p.transform = c.transform();
    p.body = nullptr;
    p.bodySlot = -1;
    p.isTrigger = c.isTrigger_;
    p.layer = &c.gameObject()->layer;
    p.componentCount = 0;
    p.lastComponentId = 0;
    c.proxy_ = static_cast<int32_t>(id);
    p.live = static_cast<int32_t>(live_.size());
    live_.push_back(id);
    watch_.push_back({p.transform, 0});
    p.trigger = -1;
    if (p.isTrigger) {
        p.trigger = static_cast<int32_t>(triggers_.size());
        triggers_.push_back(id);
    }
    Place(p, geom::Frame::FromMatrix(p.transform->localToWorldMatrix()));
    p.cells = grid_.RangeOf(p.aabb);
    grid_.Insert(id, p.cells);
    p.obstacle = false;
    Attach(id);
    // A new obstacle may appear under or inside resting bodies.
    if (!p.isTrigger && !IsDynamic(p.body)) WakeAround(p.aabb);
}

void PhysicsWorld::Unregister(Collider& c, bool teardown) {
    if (c.proxy_ < 0) return;
    const uint32_t id = static_cast<uint32_t>(c.proxy_);
    Proxy& p = proxies_[id];
    const geom::Aabb box = p.aabb;
    const bool wasSupport = !teardown && !p.isTrigger && !IsDynamic(p.body);
    grid_.Remove(id, p.cells);
    if (p.obstacle) obstacles_.Remove(id, p.cells);
    p.obstacle = false;
    {
        const size_t li = static_cast<size_t>(p.live);
        const uint32_t moved = live_.back();
        live_[li] = moved;
        watch_[li] = watch_.back();
        proxies_[moved].live = static_cast<int32_t>(li);
        live_.pop_back();
        watch_.pop_back();
    }
    if (p.trigger >= 0) {
        const size_t ti = static_cast<size_t>(p.trigger);
        const uint32_t moved = triggers_.back();
        triggers_[ti] = moved;
        proxies_[moved].trigger = static_cast<int32_t>(ti);
        triggers_.pop_back();
    }
    Detach(id);
    p.collider = nullptr;
    p.transform = nullptr;
    p.live = p.trigger = -1;
    ++p.generation; // its trigger contacts end silently
    freeProxies_.push_back(id);
    c.proxy_ = -1;
    // Whatever rested on it falls.
    if (wasSupport) WakeAround(box);
}

void PhysicsWorld::ShapeChanged(Collider& c) {
    if (c.proxy_ >= 0) Refresh(static_cast<uint32_t>(c.proxy_));
}

void PhysicsWorld::TriggerChanged(Collider& c) {
    if (c.proxy_ < 0) return;
    // Re-entering keeps the lists simple; the contacts it had end and begin anew as the pair's kind changed.
    Unregister(c);
    Register(c);
}

Rigidbody* PhysicsWorld::AttachedBody(const Collider& c) {
    if (c.proxy_ < 0) return nullptr;
    const uint32_t id = static_cast<uint32_t>(c.proxy_);
    // Re-parented since the last look: find the body anew.
    if (ChainOf(proxies_[id].transform, proxies_[id].body) != proxies_[id].chain) Attach(id);
    return proxies_[id].body;
}

Rigidbody* PhysicsWorld::FindBody(const Collider& c) const {
    for (const Transform* t = c.transform(); t; t = t->parent())
        for (const auto& comp : t->gameObject()->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->body_ >= 0) return rb;
    return nullptr;
}

uint64_t PhysicsWorld::ChainOf(const Transform* t, const Rigidbody* body) const {
    const Transform* stop = body ? body->transform() : nullptr;
    uint64_t h = 0;
    for (; t; t = t->parent()) {
        h = Mix(h, t);
        if (t == stop) break;
    }
    return h;
}

void PhysicsWorld::Detach(uint32_t id) {
    Proxy& p = proxies_[id];
    if (!p.body) return;
    auto& list = p.body->proxies_;
    const uint32_t moved = list.back();
    list[static_cast<size_t>(p.bodySlot)] = moved;
    proxies_[moved].bodySlot = p.bodySlot;
    list.pop_back();
    p.body = nullptr;
    p.bodySlot = -1;
}

void PhysicsWorld::Attach(uint32_t id) {
    Proxy& p = proxies_[id];
    Rigidbody* body = FindBody(*p.collider);
    if (body != p.body) {
        Detach(id);
        if (body) {
            p.body = body;
            p.bodySlot = static_cast<int32_t>(body->proxies_.size());
            body->proxies_.push_back(id);
        }
    }
    p.chain = ChainOf(p.transform, body);
    UpdateObstacle(id);
}

void PhysicsWorld::UpdateObstacle(uint32_t id) {
    Proxy& p = proxies_[id];
    const bool want = !p.isTrigger && !IsDynamic(p.body);
    if (want == p.obstacle) return;
    if (want)
        obstacles_.Insert(id, p.cells);
    else
        obstacles_.Remove(id, p.cells);
    p.obstacle = want;
}

void PhysicsWorld::Place(Proxy& p, const geom::Frame& frame, bool sameScale) {
    p.scale = frame.scale;
    p.shape = p.collider->ComputeShape(frame);
    p.aabb = p.shape.Bounds();
    if (!sameScale) p.unitInertia = p.collider->UnitInertia(p.shape);
    watch_[static_cast<size_t>(p.live)].stamp = p.transform->changeStamp();
}

void PhysicsWorld::Refresh(uint32_t id, bool ownMove) {
    Proxy& p = proxies_[id];
    const geom::Aabb old = p.aabb;
    const Rigidbody* body = p.body;
    if (ownMove && body && p.transform == body->transform() && !p.transform->parent()) {
        // A root body the world just moved: its frame is the pose it was given. (Colliders on its
        // children read their matrices: that also keeps them clean, so the transform sends them a
        // new stamp when the body is next moved from outside.)
        Place(p, {body->posePosition_, glm::mat3_cast(body->poseRotation_), p.scale}, /*sameScale=*/true);
    } else {
        Place(p, geom::Frame::FromMatrix(p.transform->localToWorldMatrix()));
    }
    const geom::SpatialGrid::Range cells = grid_.RangeOf(p.aabb);
    if (!(cells == p.cells)) {
        grid_.Remove(id, p.cells);
        grid_.Insert(id, cells);
        if (p.obstacle) {
            obstacles_.Remove(id, p.cells);
            obstacles_.Insert(id, cells);
        }
        p.cells = cells;
    }
    if (ownMove) return;
    // A new parent may bring another body (or none).
    if (ChainOf(p.transform, p.body) != p.chain) Attach(id);
    if (p.body && p.body->sleeping_) WakeBody(*p.body);
    if (!p.isTrigger && !IsDynamic(p.body)) WakeAround(old.Union(p.aabb));
}

void PhysicsWorld::SyncTransforms() {
    if (!moves_->AnyMoved()) return;
    for (size_t i = 0; i < watch_.size(); ++i)
        if (watch_[i].transform->changeStamp() != watch_[i].stamp) Refresh(live_[i]);
}

// ---------------------------------------------------------------- bodies

bool PhysicsWorld::IsDynamic(const Rigidbody* rb) const {
    return rb && !rb->isKinematic_;
}

void PhysicsWorld::AddBody(Rigidbody& rb) {
    if (rb.body_ >= 0) return;
    rb.body_ = static_cast<int32_t>(bodies_.size());
    bodies_.push_back(&rb);
    rb.sleeping_ = false;
    rb.quietSteps_ = 0;
    // Colliders already live below it now belong to it.
    if (GameObject* g = rb.gameObject())
        for (Collider* c : g->GetComponentsInChildren<Collider>(true))
            if (c->proxy_ >= 0) Attach(static_cast<uint32_t>(c->proxy_));
}

void PhysicsWorld::RemoveBody(Rigidbody& rb, bool teardown) {
    if (rb.body_ < 0) return;
    if (rb.sleeping_) --sleeping_;
    rb.sleeping_ = false;
    const size_t bi = static_cast<size_t>(rb.body_);
    bodies_[bi] = bodies_.back();
    bodies_[bi]->body_ = static_cast<int32_t>(bi);
    bodies_.pop_back();
    rb.body_ = -1;
    std::vector<uint32_t> carried;
    carried.swap(rb.proxies_);
    for (uint32_t id : carried) {
        proxies_[id].body = nullptr;
        proxies_[id].bodySlot = -1;
        if (!teardown) UpdateObstacle(id);
    }
    // A body further up may carry them now.
    if (!teardown)
        for (uint32_t id : carried)
            Attach(id);
    rb.contactMemory_.clear();
    rb.poseKnown_ = false;
    // A body that leaves the world stops: it comes back at rest.
    rb.velocity_ = rb.angularVelocity_ = Vector3(0);
    rb.ClearPendingForces();
    rb.quietSteps_ = 0;
}

void PhysicsWorld::KinematicChanged(Rigidbody& rb) {
    WakeBody(rb);
    for (uint32_t id : rb.proxies_)
        UpdateObstacle(id);
}

void PhysicsWorld::SleepBody(Rigidbody& rb) {
    if (rb.sleeping_ || rb.body_ < 0) return;
    rb.sleeping_ = true;
    ++sleeping_;
    rb.contactMemory_.clear();
    rb.velocity_ = rb.angularVelocity_ = Vector3(0);
    rb.ClearPendingForces();
    rb.quietSteps_ = 0;
}

void PhysicsWorld::WakeBody(Rigidbody& rb) {
    rb.quietSteps_ = 0;
    if (!rb.sleeping_) return;
    rb.sleeping_ = false;
    --sleeping_;
}

void PhysicsWorld::WakeAround(const geom::Aabb& box) {
    if (sleeping_ == 0) return;
    const geom::Aabb q = box.Expanded(2 * kContactOffset);
    const uint32_t mark = NextMark();
    grid_.ForEachCandidate(q, [&](uint32_t id) {
        Proxy& p = proxies_[id];
        if (p.mark == mark) return;
        p.mark = mark;
        if (p.body && p.body->sleeping_ && p.aabb.Overlaps(q)) WakeBody(*p.body);
    });
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::Step(float dt) {
    if (!(dt > 0)) return;
    SyncTransforms();
    for (size_t i = 0; i < bodies_.size(); ++i)
        StepBody(*bodies_[i], dt);
    SyncTransforms();
    UpdateTriggers();
}

void PhysicsWorld::StepBody(Rigidbody& rb, float dt) {
    if (rb.isKinematic_) {
        rb.ClearPendingForces();
        return;
    }
    if (rb.sleeping_) {
        if (!rb.HasPendingForces()) return;
        WakeBody(rb);
    }
    Transform* t = rb.transform();
    const bool poseKnown = rb.poseKnown_ && t->changeStamp() == rb.poseStamp_;
    Vector3 x = poseKnown ? rb.posePosition_ : t->position();
    Quaternion q = poseKnown ? rb.poseRotation_ : t->rotation();
    const float mass = std::max(rb.mass_, 1e-7f), invMass = 1.0f / mass;

    // Inertia of the first solid collider the body carries, about the body's axes; without one,
    // that of a ball of 0.5 m.
    Vector3 unit(0.1f);
    for (uint32_t id : rb.proxies_)
        if (!proxies_[id].isTrigger) {
            unit = proxies_[id].unitInertia;
            break;
        }
    const Vector3 invLocal = 1.0f / glm::max(unit * mass, Vector3(1e-9f));
    const glm::mat3 R = glm::mat3_cast(q);
    const glm::mat3 D(invLocal.x, 0, 0, 0, invLocal.y, 0, 0, 0, invLocal.z);
    const glm::mat3 invInertia = R * D * glm::transpose(R);

    // Velocities: gravity, then what was added since the last step, then drag.
    Vector3 v = rb.velocity_, w = rb.angularVelocity_;
    if (rb.useGravity_) v += Physics::gravity * dt;
    v += rb.force_ * (invMass * dt) + rb.acceleration_ * dt + rb.impulse_ * invMass + rb.velocityChange_;
    w += invInertia * (rb.torque_ * dt + rb.angularImpulse_) + rb.angularAcceleration_ * dt +
         rb.angularVelocityChange_;
    rb.ClearPendingForces();
    v *= std::max(0.0f, 1.0f - rb.drag_ * dt);
    w *= std::max(0.0f, 1.0f - rb.angularDrag_ * dt);
    if (float s = glm::length(w); s > kMaxAngularVelocity) w *= kMaxAngularVelocity / s;
    Constrain(rb.constraints_, v, w);

    // Contacts with static and kinematic colliders.
    Vector3 correction(0);
    const bool touching = SolveContacts(rb, x, invMass, invInertia, v, w, dt, correction);
    if (touching) w *= std::max(0.0f, 1.0f - kContactAngularDamping * dt);
    Vector3 unused(0);
    Constrain(rb.constraints_, v, w);
    Constrain(rb.constraints_, correction, unused);

    // Placement.
    x += v * dt + correction;
    if (SqrMagnitude(w) > 0) {
        const Quaternion spin(0, w.x, w.y, w.z);
        q = glm::normalize(q + spin * q * (0.5f * dt));
    }
    t->SetPositionAndRotation(x, q);
    rb.posePosition_ = x;
    rb.poseRotation_ = q;
    rb.poseStamp_ = t->changeStamp();
    rb.poseKnown_ = true;
    rb.velocity_ = v;
    rb.angularVelocity_ = w;
    // Bring its colliders along now, so the next sync does not take this move for someone else's.
    for (size_t k = rb.proxies_.size(); k-- > 0;)
        if (k < rb.proxies_.size()) Refresh(rb.proxies_[k], /*ownMove=*/true);

    // Sleep once slow for a while: kinetic energy per kilogram, the spin's share by the inertia.
    const bool resting = touching || !rb.useGravity_ || SqrMagnitude(Physics::gravity) == 0;
    const Vector3 wl = glm::transpose(R) * w;
    const float energy = 0.5f * (SqrMagnitude(v) + glm::dot(wl * unit, wl));
    if (resting && energy < kSleepEnergy) {
        if (++rb.quietSteps_ >= kStepsToSleep) SleepBody(rb);
    } else {
        rb.quietSteps_ = 0;
    }
}

void PhysicsWorld::AddFeature(const Vector3& p, float radius, const geom::WorldShape& other, float margin,
                              uint32_t feature) {
    Vector3 n;
    const float d = geom::SignedDistance(other, p, n) - radius;
    if (d < margin) {
        Contact& c = contacts_.emplace_back();
        c.key = obstacleKey_ | feature;
        c.point = p - n * radius;
        c.normal = n;
        c.separation = d;
    }
}

// The eight corners of a body's box against an obstacle box, worked out in the obstacle's frame.
void PhysicsWorld::AddBoxCorners(const geom::WorldShape& s, const geom::WorldShape& o, float margin) {
    const glm::mat3 toLocal = glm::transpose(o.axes);
    const Vector3 base = toLocal * (s.center - o.center);
    // No corner can come near when the body's ball around its box stays clear.
    const float reach = glm::length(s.halfExtents) + margin;
    const Vector3 gap = glm::max(glm::abs(base) - o.halfExtents, Vector3(0));
    if (glm::dot(gap, gap) >= reach * reach) return;
    const glm::mat3 axes = toLocal * s.axes;
    const Vector3 hx = axes[0] * s.halfExtents.x, hy = axes[1] * s.halfExtents.y,
                  hz = axes[2] * s.halfExtents.z;
    const Vector3& e = o.halfExtents;
    for (int i = 0; i < 8; ++i) {
        const Vector3 p = base + ((i & 1) ? hx : -hx) + ((i & 2) ? hy : -hy) + ((i & 4) ? hz : -hz);
        const Vector3 q = glm::abs(p) - e;
        Vector3 n;
        float d;
        if (q.x > 0 || q.y > 0 || q.z > 0) {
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
        Contact& c = contacts_.emplace_back();
        c.key = obstacleKey_ | static_cast<uint32_t>(i);
        c.point = o.center + o.axes * p;
        c.normal = o.axes * n;
        c.separation = d;
    }
}

// Contact features of a body's shape against one obstacle: balls (the sphere, the capsule's ends and
// its point nearest the obstacle) and points (a box's corners, and its point nearest a round obstacle).
void PhysicsWorld::AddContactsOf(const geom::WorldShape& s, const geom::WorldShape& other, float margin) {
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
            AddBoxCorners(s, other, margin);
            break;
        }
        for (int i = 0; i < 8; ++i) {
            const Vector3 sign((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
            AddFeature(s.center + s.axes * (s.halfExtents * sign), 0, other, margin,
                       static_cast<uint32_t>(i));
        }
        if (other.kind != ShapeKind::Box) {
            const Vector3 target = other.kind == ShapeKind::Sphere
                                       ? other.center
                                       : geom::ClosestPointOnSegment(other.a, other.b, s.center);
            const Vector3 p = geom::ClosestPointOnBox(s, target);
            if (SqrMagnitude(p - target) > 1e-10f) AddFeature(p, 0, other, margin, 8);
        }
        break;
    }
    }
}

void PhysicsWorld::PrepareFriction(Contact& c, const Vector3& x, float invMass, const glm::mat3& invInertia) {
    const Vector3& n = c.normal;
    const Vector3 r = c.point - x;
    c.t1 = Normalized(std::fabs(n.x) > 0.57f ? Vector3(n.y, -n.x, 0) : Vector3(0, n.z, -n.y));
    c.t2 = glm::cross(n, c.t1);
    c.rt1 = glm::cross(r, c.t1);
    c.rt2 = glm::cross(r, c.t2);
    c.at1 = invInertia * c.rt1;
    c.at2 = invInertia * c.rt2;
    c.invKT1 = 1.0f / (invMass + glm::dot(c.rt1, c.at1));
    c.invKT2 = 1.0f / (invMass + glm::dot(c.rt2, c.at2));
    c.friction = true;
}

bool PhysicsWorld::SolveContacts(Rigidbody& rb, const Vector3& x, float invMass, const glm::mat3& invInertia,
                                 Vector3& v, Vector3& w, float dt, Vector3& correction) {
    contacts_.clear();
    geom::Aabb box;
    bool any = false;
    for (uint32_t id : rb.proxies_) {
        const Proxy& p = proxies_[id];
        if (p.isTrigger) continue;
        box = any ? box.Union(p.aabb) : p.aabb;
        any = true;
    }
    if (!any) return false;
    const Vector3 mid = (box.lo + box.hi) * 0.5f;
    const float reach = glm::length(box.hi - mid) + glm::length(mid - x);
    const float margin = kContactOffset + (glm::length(v) + glm::length(w) * reach) * dt;
    const geom::Aabb query = box.Expanded(margin);
    const uint32_t mark = NextMark();
    obstacles_.ForEachCandidate(query, [&](uint32_t id) {
        Proxy& o = proxies_[id];
        if (o.mark == mark) return;
        o.mark = mark;
        if (!o.aabb.Overlaps(query)) return;
        obstacleKey_ = (static_cast<uint64_t>(id) << 8) | ((o.generation & 0xFu) << 4);
        for (uint32_t own : rb.proxies_)
            if (!proxies_[own].isTrigger) AddContactsOf(proxies_[own].shape, o.shape, margin);
    });
    if (contacts_.empty()) {
        rb.contactMemory_.clear();
        return false;
    }
    if (contacts_.size() > kMaxContacts) {
        std::nth_element(contacts_.begin(), contacts_.begin() + kMaxContacts, contacts_.end(),
                         [](const Contact& a, const Contact& b) { return a.separation < b.separation; });
        contacts_.resize(kMaxContacts);
    }

    for (Contact& c : contacts_) {
        const Vector3& n = c.normal;
        c.rn = glm::cross(c.point - x, n);
        c.an = invInertia * c.rn;
        c.invKN = 1.0f / (invMass + glm::dot(c.rn, c.an));
        c.jn = c.jt1 = c.jt2 = 0;
        c.friction = false;
        const float vn = glm::dot(v, n) + glm::dot(w, c.rn);
        const bool fast = vn < -kBounceThreshold;
        c.impact = c.separation > kSlop && fast && -vn * dt > c.separation;
        if (c.separation > kSlop && !c.impact) {
            c.target = -c.separation / dt; // may close the gap within this step, no further
        } else {
            // Touching, or striking within this step: bounce a little off fast impacts.
            c.target = fast ? -kRestitution * vn : 0.0f;
        }
    }
    // Start from last step's impulses where the same feature touches the same obstacle again.
    if (!rb.contactMemory_.empty())
        for (Contact& c : contacts_) {
            if (c.impact) continue;
            for (const Rigidbody::ContactMemory& m : rb.contactMemory_) {
                if (m.key != c.key) continue;
                PrepareFriction(c, x, invMass, invInertia);
                c.jn = m.jn;
                const float limit = kFriction * c.jn;
                c.jt1 = std::clamp(m.jt1, -limit, limit);
                c.jt2 = std::clamp(m.jt2, -limit, limit);
                v += (c.normal * c.jn + c.t1 * c.jt1 + c.t2 * c.jt2) * invMass;
                w += c.an * c.jn + c.at1 * c.jt1 + c.at2 * c.jt2;
                break;
            }
        }

    // Sequential impulses: each contact's normal impulse stays pushing, its friction within
    // friction x normal impulse along each tangent.
    for (int it = 0; it < kIterations; ++it) {
        float change = 0;
        for (Contact& c : contacts_) {
            const float vn = glm::dot(v, c.normal) + glm::dot(w, c.rn);
            const float jn = std::max(c.jn + (c.target - vn) * c.invKN, 0.0f);
            float d = jn - c.jn;
            if (d != 0) {
                c.jn = jn;
                v += c.normal * (d * invMass);
                w += c.an * d;
                change = std::max(change, std::fabs(d) * invMass);
            }
            // A contact that neither pushes nor holds (a gap not closing this step) has no friction.
            if (c.jn == 0 && c.jt1 == 0 && c.jt2 == 0) continue;
            if (!c.friction) PrepareFriction(c, x, invMass, invInertia);
            const float limit = kFriction * c.jn;
            const float vt1 = glm::dot(v, c.t1) + glm::dot(w, c.rt1);
            const float jt1 = std::clamp(c.jt1 - vt1 * c.invKT1, -limit, limit);
            d = jt1 - c.jt1;
            c.jt1 = jt1;
            v += c.t1 * (d * invMass);
            w += c.at1 * d;
            const float vt2 = glm::dot(v, c.t2) + glm::dot(w, c.rt2);
            const float jt2 = std::clamp(c.jt2 - vt2 * c.invKT2, -limit, limit);
            const float d2 = jt2 - c.jt2;
            c.jt2 = jt2;
            v += c.t2 * (d2 * invMass);
            w += c.at2 * d2;
            change = std::max(change, (std::fabs(d) + std::fabs(d2)) * invMass);
        }
        if (change < kConverged) break;
    }

    rb.contactMemory_.clear();
    for (const Contact& c : contacts_)
        if (c.jn > 0) rb.contactMemory_.push_back({c.key, c.jn, c.jt1, c.jt2});

    bool touching = false;
    // A strike within this step: move the body onto the surface it meets first, so it bounces from
    // there rather than from the air in front of it.
    float strike = std::numeric_limits<float>::infinity();
    Vector3 strikeNormal(0);
    for (const Contact& c : contacts_)
        if (c.impact && c.jn > 0 && c.separation < strike) {
            strike = c.separation;
            strikeNormal = c.normal;
        }
    if (strikeNormal != Vector3(0)) {
        correction -= strikeNormal * strike;
        touching = true;
    }
    for (const Contact& c : contacts_) {
        if (c.separation <= 2 * kSlop) touching = true;
        if (c.separation < -kSlop) {
            const float need = (-c.separation - kSlop) * kCorrection - glm::dot(correction, c.normal);
            if (need > 0) correction += c.normal * need;
        }
    }
    return touching;
}

// ---------------------------------------------------------------- triggers

bool PhysicsWorld::Valid(uint32_t id, uint32_t gen) const {
    return id < proxies_.size() && proxies_[id].collider && proxies_[id].generation == gen;
}

void PhysicsWorld::UpdateTriggers() {
    current_.clear();
    for (size_t ti = 0; ti < triggers_.size(); ++ti) {
        const uint32_t t = triggers_[ti];
        const Proxy& tp = proxies_[t];
        const uint32_t mark = NextMark();
        grid_.ForEachCandidate(tp.aabb, [&](uint32_t id) {
            if (id == t) return;
            Proxy& o = proxies_[id];
            if (o.mark == mark) return;
            o.mark = mark;
            if (!tp.body && !o.body) return;   // one of the two must carry a rigid body
            if (tp.body == o.body) return;     // parts of one body do not touch each other
            if (o.isTrigger && id < t) return; // two triggers: found from the lower slot's side
            if (!tp.aabb.Overlaps(o.aabb) || !geom::Overlaps(tp.shape, o.shape)) return;
            current_.push_back({t, tp.generation, id, o.generation});
        });
    }
    std::sort(current_.begin(), current_.end());

    // Compare with the last step's contacts. A contact whose collider left the world (switched
    // off, deactivated, destroyed) has a stale generation and ends without an exit.
    enters_.clear();
    stays_.clear();
    exits_.clear();
    size_t i = 0, j = 0;
    while (i < pairs_.size() || j < current_.size()) {
        if (j == current_.size() || (i < pairs_.size() && pairs_[i] < current_[j])) {
            const Pair& p = pairs_[i++];
            if (Valid(p.a, p.ga) && Valid(p.b, p.gb)) exits_.push_back(p);
        } else if (i == pairs_.size() || current_[j] < pairs_[i]) {
            enters_.push_back(current_[j++]);
        } else {
            stays_.push_back(current_[j++]);
            ++i;
        }
    }
    pairs_.swap(current_);

    // Exits first, so stepping from one pad onto the next ends on the new pad.
    for (const Pair& p : exits_)
        Dispatch(p, TriggerEvent::Exit);
    for (const Pair& p : enters_)
        Dispatch(p, TriggerEvent::Enter);
    for (const Pair& p : stays_)
        Dispatch(p, TriggerEvent::Stay);
}

void PhysicsWorld::Dispatch(const Pair& p, TriggerEvent e) {
    // A callback may switch either collider off: its contacts then end where they stand.
    if (!Valid(p.a, p.ga) || !Valid(p.b, p.gb)) return;
    Send(e, p.a, *proxies_[p.b].collider);
    if (!Valid(p.a, p.ga) || !Valid(p.b, p.gb)) return;
    Send(e, p.b, *proxies_[p.a].collider);
}

bool PhysicsWorld::HasBehaviours(uint32_t id) {
    Proxy& p = proxies_[id];
    const auto& comps = p.collider->gameObject()->components();
    const int lastId = comps.empty() ? 0 : comps.back()->GetInstanceID();
    if (comps.size() != p.componentCount || lastId != p.lastComponentId) {
        p.componentCount = comps.size();
        p.lastComponentId = lastId;
        p.hasBehaviours = std::any_of(comps.begin(), comps.end(), [](const auto& c) {
            return dynamic_cast<Behaviour*>(c.get()) != nullptr;
        });
    }
    return p.hasBehaviours;
}

void PhysicsWorld::Send(TriggerEvent e, uint32_t target, Collider& other) {
    if (!HasBehaviours(target)) return;
    GameObject* g = proxies_[target].collider->gameObject();
    // Every behaviour of the object, disabled ones included; ones added by a callback wait.
    const size_t n = g->components().size();
    for (size_t i = 0; i < n && i < g->components().size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(g->components()[i].get());
        if (!b) continue;
        switch (e) {
        case TriggerEvent::Enter:
            b->OnTriggerEnter(other);
            break;
        case TriggerEvent::Stay:
            b->OnTriggerStay(other);
            break;
        case TriggerEvent::Exit:
            b->OnTriggerExit(other);
            break;
        }
    }
}

// ---------------------------------------------------------------- queries

int PhysicsWorld::OverlapSphere(const Vector3& c, float r, std::span<Collider*> results, int layerMask) {
    SyncTransforms();
    if (results.empty() || !(r >= 0)) return 0;
    const size_t cap = results.size();
    size_t count = 0;
    const geom::Aabb box{c - Vector3(r), c + Vector3(r)};
    const uint32_t mark = NextMark();
    grid_.ForEachCandidate(box, [&](uint32_t id) {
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
        int ix = std::clamp(grid_.CellOf(start.x), occ.x0, occ.x1);
        int iz = std::clamp(grid_.CellOf(start.z), occ.z0, occ.z1);
        const float inf = std::numeric_limits<float>::infinity();
        const int stepX = d.x > 0 ? 1 : -1, stepZ = d.z > 0 ? 1 : -1;
        float tMaxX = std::fabs(d.x) < 1e-8f ? inf : ((ix + (d.x > 0 ? 1 : 0)) * cs - origin.x) / d.x;
        float tMaxZ = std::fabs(d.z) < 1e-8f ? inf : ((iz + (d.z > 0 ? 1 : 0)) * cs - origin.z) / d.z;
        const float dX = std::fabs(d.x) < 1e-8f ? inf : cs / std::fabs(d.x);
        const float dZ = std::fabs(d.z) < 1e-8f ? inf : cs / std::fabs(d.z);
        for (;;) {
            if (const std::vector<uint32_t>* cell = grid_.Find(ix, iz))
                for (uint32_t id : *cell)
                    test(id);
            const float exit = std::min(tMaxX, tMaxZ);
            // A hit before this cell's exit cannot be beaten by a later cell.
            if (best <= exit || exit > t1) break;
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
    if (!bestCollider) return false;
    hit.point = origin + d * best;
    hit.normal = bestNormal;
    hit.distance = best;
    hit.collider = bestCollider;
    return true;
}

} // namespace engine
