#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/engine/Engine.h"
#include "platform/engine/Types.h"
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
constexpr float kContactAngularDamping = 2.0f; // 1/s while touching: rolling resistance
constexpr float kMaxAngularVelocity = 7.0f;    // rad/s
constexpr float kSleepEnergy = 0.005f; // J/kg: kinetic energy per kilogram below which a body may sleep
constexpr int kStepsToSleep = 10;      // slow steps in a row before a body sleeps
constexpr float kConverged = 1e-3f;    // m/s: an iteration that changes no velocity more ends the solve
constexpr uint32_t kHotSteps = 8;      // fixed steps a moved collider stays on the hot list without moving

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

// R D Rᵀ for a diagonal D: the inverse inertia in world axes of a body turned by R.
glm::mat3 WorldInverseInertia(const glm::mat3& R, const Vector3& d) {
    const Vector3 a = R[0] * d.x, b = R[1] * d.y, c = R[2] * d.z;
    return glm::mat3(a * R[0].x + b * R[1].x + c * R[2].x, a * R[0].y + b * R[1].y + c * R[2].y,
                     a * R[0].z + b * R[1].z + c * R[2].z);
}

// Four float lanes (x, y, z and a spare 0) in one SIMD register, on desktop and phone targets alike:
// the contact solve works on these. Dot, Cross and the matrix product sum in the order glm's vector
// code does, so they give the same numbers.
using Lanes = float __attribute__((vector_size(16)));
using Mask = int32_t __attribute__((vector_size(16))); // per lane: all ones (true) or zero

Lanes AbsLanes(const Lanes& v) {
    return std::bit_cast<Lanes>(std::bit_cast<Mask>(v) & 0x7fffffff);
}

Lanes ToLanes(const Vector3& v) {
    return Lanes{v.x, v.y, v.z, 0.0f};
}
Vector3 ToVector(const Lanes& l) {
    return {l[0], l[1], l[2]};
}
float Dot(const Lanes& a, const Lanes& b) {
    const Lanes m = a * b;
    return m[0] + m[1] + m[2];
}
Lanes Cross(const Lanes& a, const Lanes& b) {
    const Lanes a1 = __builtin_shufflevector(a, a, 1, 2, 0, 3),
                b1 = __builtin_shufflevector(b, b, 1, 2, 0, 3);
    const Lanes c = a * b1 - a1 * b; // z, x, y of the cross product
    return __builtin_shufflevector(c, c, 1, 2, 0, 3);
}
// a / b lane by lane: one division instruction for up to four quotients.
Lanes Quotients(const Lanes& a, Lanes b) {
    b[3] = 1.0f; // the spare lane divides nothing by zero
    return a / b;
}
// The unit vector along v (as Normalized(v)), with its three quotients in one division.
Lanes UnitLanes(const Vector3& v) {
    // A vector of length 1 exactly (a tangent of a contact on level ground) is its own quotient:
    // the root and the division are skipped, the numbers stay the same.
    const float m2 = glm::dot(v, v);
    if (m2 == 1.0f) return ToLanes(v);
    const float m = std::sqrt(m2);
    return m > 1e-5f ? Quotients(ToLanes(v), Lanes{m, m, m, 1.0f}) : Lanes{};
}

// A 3 x 3 matrix by its columns.
struct LaneMatrix {
    Lanes c0, c1, c2;
    explicit LaneMatrix(const glm::mat3& m) : c0(ToLanes(m[0])), c1(ToLanes(m[1])), c2(ToLanes(m[2])) {}
    Lanes operator*(const Lanes& v) const { return c0 * v[0] + c1 * v[1] + c2 * v[2]; }
};

bool IsIdentity(const glm::mat3& m) {
    return m[0] == Vector3(1, 0, 0) && m[1] == Vector3(0, 1, 0) && m[2] == Vector3(0, 0, 1);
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

PhysicsWorld::PhysicsWorld()
    : contacts_(4 * kMaxContacts), solver_(std::make_unique<SolverContact[]>(kGroup * kMaxContacts)),
      rows_(std::make_unique<SolverRow[]>(kMaxContacts)), group_(std::make_unique<BodyStep[]>(kGroup)) {}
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

// A fresh stamp for the contact links of one collider's re-test; on wrap-around every link is
// cleared, so an old stamp never matches.
uint32_t PhysicsWorld::NextVisit() {
    if (++visit_ == 0) {
        for (Links& l : links_)
            l.visit = 0;
        visit_ = 1;
    }
    return visit_;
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
        b->remembered_ = 0;
        b->poseKnown_ = false;
        b->proxies_.clear();
        b->sleeping_ = false;
    }
    proxies_.clear();
    freeProxies_.clear();
    live_.clear();
    watch_.clear();
    hot_.clear();
    triggers_.clear();
    bodies_.clear();
    sleeping_ = 0;
    grid_.Clear();
    obstacles_.Clear();
    touches_.clear();
    freeTouches_.clear();
    links_.clear();
    dirty_.clear();
    loud_.clear();
    hooksStamp_ = ~uint64_t{0};
    gathered_ = 0;
    movedOwn_ = false;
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
        links_.emplace_back();
    }
    Links& l = links_[id];
    l.componentCount = ~size_t{0};
    l.hooksStamp = ~uint64_t{0};
    Proxy& p = proxies_[id];
    p.collider = &c;
    p.transform = c.transform();
    p.body = nullptr;
    p.bodySlot = -1;
    p.isTrigger = c.isTrigger_;
    p.layer = &c.gameObject()->layer;
    p.hot = -1;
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
    DropTouches(id);
    Proxy& p = proxies_[id];
    const geom::Aabb box = p.aabb;
    const bool wasSupport = !teardown && !p.isTrigger && !IsDynamic(p.body);
    grid_.Remove(id, p.cells);
    if (p.obstacle) obstacles_.Remove(id, p.cells);
    p.obstacle = false;
    DropHot(id);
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
    TriggerDirty(id);
}

void PhysicsWorld::Attach(uint32_t id) {
    Proxy& p = proxies_[id];
    Rigidbody* body = FindBody(*p.collider);
    if (body != p.body) {
        Detach(id);
        TriggerDirty(id);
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

void PhysicsWorld::Place(Proxy& p, const geom::Frame& frame, bool reshaped) {
    const bool rescaled = frame.scale != p.scale;
    p.scale = frame.scale;
    p.shape = p.collider->ComputeShape(frame);
    p.aabb = p.shape.Bounds();
    p.aligned = p.shape.kind == geom::ShapeKind::Box && IsIdentity(p.shape.axes);
    if (reshaped || rescaled) p.unitInertia = p.collider->UnitInertia(p.shape);
    p.localKnown = false;
    watch_[static_cast<size_t>(p.live)].stamp = p.transform->changeStamp();
    TriggerDirty(static_cast<uint32_t>(&p - proxies_.data()));
}

void PhysicsWorld::PlaceOwn(uint32_t id, const Vector3& x, const glm::mat3& axes) {
    Proxy& p = proxies_[id];
    if (!p.localKnown) {
        p.local = p.collider->ComputeShape({Vector3(0), glm::mat3(1.0f), p.scale});
        p.localKnown = true;
    }
    const geom::WorldShape& l = p.local;
    geom::WorldShape& s = p.shape;
    s.radius = l.radius;
    s.halfExtents = l.halfExtents;
    switch (l.kind) {
    case geom::ShapeKind::Sphere:
        s.center = x + axes * l.center;
        p.aabb = {s.center - Vector3(s.radius), s.center + Vector3(s.radius)};
        break;
    case geom::ShapeKind::Box: {
        s.center = x + axes * l.center;
        s.axes = axes;
        const Vector3 e = geom::Abs(axes[0]) * s.halfExtents.x + geom::Abs(axes[1]) * s.halfExtents.y +
                          geom::Abs(axes[2]) * s.halfExtents.z;
        p.aabb = {s.center - e, s.center + e};
        break;
    }
    case geom::ShapeKind::Capsule:
        s.a = x + axes * l.a;
        s.b = x + axes * l.b;
        s.center = (s.a + s.b) * 0.5f;
        p.aabb = {glm::min(s.a, s.b) - Vector3(s.radius), glm::max(s.a, s.b) + Vector3(s.radius)};
        break;
    }
    p.aligned = false;
    watch_[static_cast<size_t>(p.live)].stamp = p.transform->changeStamp();
    TriggerDirty(id);
    Rehome(id);
}

void PhysicsWorld::Rehome(uint32_t id) {
    Proxy& p = proxies_[id];
    const geom::SpatialGrid::Range cells = grid_.RangeOf(p.aabb);
    if (cells == p.cells) return;
    grid_.Remove(id, p.cells);
    grid_.Insert(id, cells);
    if (p.obstacle) {
        obstacles_.Remove(id, p.cells);
        obstacles_.Insert(id, cells);
    }
    p.cells = cells;
}

void PhysicsWorld::Refresh(uint32_t id, bool ownMove) {
    Proxy& p = proxies_[id];
    const geom::Aabb old = p.aabb;
    // (Colliders on a moved body's children read their matrices: that also keeps them clean, so the
    // transform sends them a new stamp when the body is next moved from outside.)
    Place(p, geom::Frame::FromMatrix(p.transform->localToWorldMatrix()), /*reshaped=*/!ownMove);
    Rehome(id);
    if (ownMove) return;
    // A new parent may bring another body (or none).
    if (ChainOf(p.transform, p.body) != p.chain) Attach(id);
    if (p.body && p.body->sleeping_) WakeBody(*p.body);
    if (!p.isTrigger && !IsDynamic(p.body)) WakeAround(old.Union(p.aabb));
}

// Every transform change takes the next number of one counter, and a transform's stamp is the number
// of its latest change. So when the distinct new stamps of the hot colliders number as many as the
// counter rose since the last sync, every change went to them and no other collider moved.
void PhysicsWorld::SyncTransforms() {
    const uint64_t now = Transform::LastChangeStamp();
    if (now == syncedStamp_) return;
    if (movedOwn_ || !SyncHot(now)) SyncAll();
    movedOwn_ = false;
    syncedStamp_ = now;
}

bool PhysicsWorld::SyncHot(uint64_t now) {
    const uint64_t rose = now - syncedStamp_;
    // Past a quarter of the world (and a few), reading them all costs little more.
    if (hot_.empty() || rose > hot_.size() || hot_.size() > std::max<size_t>(32, live_.size() / 4))
        return false;
    hotStamps_.clear();
    for (size_t i = 0; i < hot_.size(); ++i) {
        const uint32_t id = hot_[i].id;
        const uint64_t stamp = proxies_[id].transform->changeStamp();
        if (stamp <= syncedStamp_) continue;
        hotStamps_.push_back(stamp);
        if (stamp != watch_[static_cast<size_t>(proxies_[id].live)].stamp) {
            hot_[i].step = stepCount_;
            Refresh(id);
        }
    }
    if (hotStamps_.size() < rose) return false;
    if (hotStamps_.size() > 1) {
        // Colliders on one object share its stamp.
        std::sort(hotStamps_.begin(), hotStamps_.end());
        hotStamps_.erase(std::unique(hotStamps_.begin(), hotStamps_.end()), hotStamps_.end());
    }
    return hotStamps_.size() == rose;
}

void PhysicsWorld::SyncAll() {
    for (size_t i = 0; i < watch_.size(); ++i)
        if (watch_[i].transform->changeStamp() != watch_[i].stamp) {
            const uint32_t id = live_[i];
            Refresh(id);
            MarkHot(id);
        }
}

void PhysicsWorld::MarkHot(uint32_t id) {
    Proxy& p = proxies_[id];
    if (p.hot < 0) {
        p.hot = static_cast<int32_t>(hot_.size());
        hot_.push_back({id, stepCount_});
    } else {
        hot_[static_cast<size_t>(p.hot)].step = stepCount_;
    }
}

void PhysicsWorld::DropHot(uint32_t id) {
    Proxy& p = proxies_[id];
    if (p.hot < 0) return;
    const size_t i = static_cast<size_t>(p.hot);
    hot_[i] = hot_.back();
    proxies_[hot_[i].id].hot = static_cast<int32_t>(i);
    hot_.pop_back();
    p.hot = -1;
}

void PhysicsWorld::CoolHot() {
    for (size_t i = hot_.size(); i-- > 0;)
        if (stepCount_ - hot_[i].step > kHotSteps) DropHot(hot_[i].id);
}

// ---------------------------------------------------------------- bodies

bool PhysicsWorld::IsDynamic(const Rigidbody* rb) const {
    return rb && !rb->isKinematic_;
}

void PhysicsWorld::AddBody(Rigidbody& rb) {
    if (rb.body_ >= 0) return;
    rb.body_ = static_cast<int32_t>(bodies_.size());
    bodies_.push_back(&rb);
    rb.poseTransform_ = rb.transform();
    rb.near_.count = 0xFF;
    // Colliders on an object with two bodies go with the first; a move of the other leaves them
    // behind, which only a full sync sees.
    rb.soleBody_ = true;
    if (GameObject* g = rb.gameObject())
        for (const auto& comp : g->components())
            if (auto* other = dynamic_cast<Rigidbody*>(comp.get());
                other && other != &rb && other->body_ >= 0) {
                other->soleBody_ = false;
                rb.soleBody_ = false;
            }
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
        TriggerDirty(id);
        if (!teardown) UpdateObstacle(id);
    }
    // A body further up may carry them now.
    if (!teardown)
        for (uint32_t id : carried)
            Attach(id);
    rb.remembered_ = 0;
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
    rb.remembered_ = 0;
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

// A contact as the solve's set-up and end see it, one body's contacts in a row. The solve itself
// works on SolverRow.
struct physics_detail::SolverContact {
    Lanes n, r; // normal; from the body's centre to the contact point
    float separation;
    uint64_t key;
    bool impact; // reached within this step at a bouncing speed
};

// Contact i of each body of a group, one body to a lane, each vector by its x, y and z: an iteration
// works on four bodies' contacts with every sum of a body's summed in the order one body's solve
// alone sums it. Per direction (normal and two tangents) a contact keeps r x dir, the spin change
// per unit impulse and the effective mass, so each iteration is a few products. Every field of a
// lane in the solve is set when the solve starts, the tangent terms once the contact pushes.
struct physics_detail::SolverRow {
    Lanes n[3], rn[3], an[3]; // normal; r x n; I⁻¹ (r x n)
    Lanes t1[3], rt1[3], at1[3], t2[3], rt2[3], at2[3];
    Lanes invKN, target, jn, jt1, jt2, invKT1, invKT2;
    Mask friction; // tangent terms worked out
};

// A body in the middle of its step: what the solve needs and what placing it afterwards needs.
struct physics_detail::BodyStep {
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
    size_t lane;             // its lane in rows_
    size_t count;            // contacts in the solve
};

namespace {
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
    // dependent sums, and four chains then cost about what one does. Bodies do not touch each other,
    // so the order changes no result.
    size_t grouped = 0;
    const size_t n = bodies_.size();
    for (size_t i = 0; i < n; ++i) {
        // The bodies are scattered in memory: ask early for the fields a step reads (up to the
        // remembered impulses) of the body four ahead, then, two ahead, for what those fields
        // point to: its transform and the proxies of its colliders.
        if (i + 4 < n) {
            const char* ahead = reinterpret_cast<const char*>(bodies_[i + 4]);
            for (size_t line = 0; line < kBodyStepLines; ++line)
                __builtin_prefetch(ahead + 64 * line);
        }
        if (i + 2 < n) {
            const Rigidbody& next = *bodies_[i + 2];
            __builtin_prefetch(next.poseTransform_);
            __builtin_prefetch(reinterpret_cast<const char*>(next.poseTransform_) + 64);
            for (uint32_t id : next.proxies_) {
                const char* p = reinterpret_cast<const char*>(&proxies_[id]);
                for (size_t line = 0; line < 6; ++line)
                    __builtin_prefetch(p + 64 * line);
            }
        }
        BodyStep& b = group_[grouped];
        b.contacts = solver_.get() + grouped * kMaxContacts;
        b.lane = grouped;
        if (!BeginStep(*bodies_[i], dt, b)) continue;
        if (b.count == 0) {
            FinishStep(b, dt);
        } else if (++grouped == kGroup) {
            SolveGroup(grouped);
            for (size_t k = 0; k < grouped; ++k)
                FinishStep(group_[k], dt);
            grouped = 0;
        }
    }
    if (grouped > 0) {
        SolveGroup(grouped);
        for (size_t k = 0; k < grouped; ++k)
            FinishStep(group_[k], dt);
    }
    // When every stamp handed out since the sync above went to a body's own childless transform
    // whose colliders were all placed with it, no collider is behind its transform.
    if (ownExact_ && Transform::LastChangeStamp() - syncedStamp_ == ownStamps_) {
        syncedStamp_ = Transform::LastChangeStamp();
        movedOwn_ = false;
    }
    SyncTransforms();
    CoolHot();
    UpdateTriggers();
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

void PhysicsWorld::FinishStep(BodyStep& b, float dt) {
    Rigidbody& rb = *b.rb;
    Vector3 correction(0);
    bool touching = false;
    if (b.count > 0) touching = EndContacts(b, correction);
    Vector3 v = ToVector(b.v), w = ToVector(b.w);
    if (touching) w *= std::max(0.0f, 1.0f - kContactAngularDamping * dt);
    Vector3 unused(0);
    Constrain(rb.constraints_, v, w);
    Constrain(rb.constraints_, correction, unused);

    // Placement.
    Transform* t = b.t;
    const Vector3 x = b.x + (v * dt + correction);
    Quaternion q = b.q;
    glm::mat3 axes = b.R;
    if (SqrMagnitude(w) > 0) {
        const Quaternion spin(0, w.x, w.y, w.z);
        q = glm::normalize(q + spin * q * (0.5f * dt));
        axes = glm::mat3_cast(q);
    }
    const uint64_t before = Transform::LastChangeStamp();
    t->SetPositionAndRotation(x, q);
    movedOwn_ = true;
    if (rb.soleBody_ && t->childCount() == 0)
        ownStamps_ += Transform::LastChangeStamp() - before;
    else
        ownExact_ = false;
    rb.posePosition_ = x;
    rb.poseRotation_ = q;
    rb.poseAxes_ = axes;
    rb.poseStamp_ = t->changeStamp();
    rb.poseKnown_ = true;
    rb.velocity_ = v;
    rb.angularVelocity_ = w;
    // Bring its colliders along now, so the next sync does not take this move for someone else's. A
    // root body's own colliders are placed from the pose it was just given.
    const bool root = !t->parent();
    for (size_t k = rb.proxies_.size(); k-- > 0;) {
        if (k >= rb.proxies_.size()) continue;
        const uint32_t id = rb.proxies_[k];
        if (root && proxies_[id].transform == t)
            PlaceOwn(id, x, axes);
        else
            Refresh(id, /*ownMove=*/true);
    }

    // Sleep once slow for a while: kinetic energy per kilogram, the spin's share by the inertia.
    const bool resting = touching || !rb.useGravity_ || SqrMagnitude(Physics::gravity) == 0;
    const Vector3 wl = glm::transpose(b.R) * w;
    const float energy = 0.5f * (SqrMagnitude(v) + glm::dot(wl * b.unit, wl));
    if (resting && energy < kSleepEnergy) {
        if (++rb.quietSteps_ >= kStepsToSleep) SleepBody(rb);
    } else {
        rb.quietSteps_ = 0;
    }
}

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
    auto visit = [&](uint32_t id) {
        const Proxy& o = proxies_[id];
        if (!o.aabb.Overlaps(query)) return;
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

namespace {

using physics_detail::BodyStep;
using physics_detail::SolverContact;
using physics_detail::SolverRow;

Lanes Splat(float f) {
    return Lanes{f, f, f, f};
}
// Per lane: a where the mask is set, else b.
Lanes Select(const Mask& m, const Lanes& a, const Lanes& b) {
    return std::bit_cast<Lanes>((m & std::bit_cast<Mask>(a)) | (~m & std::bit_cast<Mask>(b)));
}
// std::max(a, 0.0f) lane by lane: a unless a < 0.
Lanes MaxZero(const Lanes& a) {
    return std::bit_cast<Lanes>(~(a < Lanes{}) & std::bit_cast<Mask>(a));
}
// std::clamp(v, -limit, limit) lane by lane, for limits that are not below zero (then the lower
// bound never exceeds the upper one, -0 against +0 included).
Lanes ClampLanes(const Lanes& v, const Lanes& low, const Lanes& limit) {
#if defined(__SSE2__)
    // maxps and minps keep their second operand unless the first is greater or less: so
    // max(low, min(limit, v)) is v < low ? low : limit < v ? limit : v.
    return std::bit_cast<Lanes>(_mm_max_ps(
        std::bit_cast<__m128>(low), _mm_min_ps(std::bit_cast<__m128>(limit), std::bit_cast<__m128>(v))));
#else
    return Select(v < low, low, Select(limit < v, limit, v));
#endif
}
bool Any(const Mask& m) {
#if defined(__SSE2__)
    return _mm_movemask_ps(std::bit_cast<__m128>(m)) != 0;
#else
    return ((m[0] | m[1]) | (m[2] | m[3])) != 0;
#endif
}
// What a lane adds to a sum: the term where the mask is set, else -0, which leaves every number as
// it is (-0 and +0 included). `off` is ~mask & the sign bit.
Lanes Term(const Lanes& term, const Mask& m, const Mask& off) {
    return std::bit_cast<Lanes>((std::bit_cast<Mask>(term) & m) | off);
}
constexpr int32_t kSignBit = std::numeric_limits<int32_t>::min();
// a . b + c . d of each lane's vectors (given by their x, y and z), with each product pair summed
// first, then x + y + z.
Lanes Dot2Rows(const Lanes* a, const Lanes* b, const Lanes* c, const Lanes* d) {
    return ((a[0] * b[0] + c[0] * d[0]) + (a[1] * b[1] + c[1] * d[1])) + (a[2] * b[2] + c[2] * d[2]);
}

// The tangent terms of a contact: two directions across the normal, and per direction r x dir, the
// spin change per unit impulse and 1 / effective mass.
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
        std::nth_element(first, first + kMaxContacts, first + static_cast<std::ptrdiff_t>(gathered_),
                         [](const Contact& a, const Contact& b) { return a.separation < b.separation; });
        gathered_ = kMaxContacts;
    }
    const size_t count = gathered_;
    SolverContact* const cs = b.contacts;
    SolverRow* const rows = rows_.get();
    const size_t lane = b.lane;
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
    // than kConverged. The group's bodies are solved in the lanes of one register, contact i of each
    // at once; a lane whose body has fewer contacts, or has converged, is left as it is (selects
    // rather than branches, so every lane gives the numbers its body's solve alone gives).
    static_assert(kGroup == 4);
    SolverRow* const rows = rows_.get();
    Lanes v[3] = {}, w[3] = {}, invMass = Splat(0);
    Mask count{0, 0, 0, 0}, active{0, 0, 0, 0};
    for (size_t k = 0; k < bodies; ++k) {
        const BodyStep& b = group_[k];
        for (int j = 0; j < 3; ++j) {
            v[j][k] = b.v[j];
            w[j][k] = b.w[j];
        }
        invMass[k] = b.invMass;
        count[k] = static_cast<int32_t>(b.count);
        active[k] = -1;
    }
    const Lanes zero = Splat(0), friction = Splat(kFriction), converged = Splat(kConverged);
    for (int it = 0; it < kIterations && Any(active); ++it) {
        // Whether a change of velocity reached kConverged in this iteration (as the largest change
        // not being below it: a NaN change counts for nothing either way).
        Mask big{0, 0, 0, 0};
        // Contacts up to the most of a body still solving: settled ones drop out of the walk.
        size_t longest = 0;
        for (size_t k = 0; k < bodies; ++k)
            longest = active[k] != 0 ? std::max(longest, group_[k].count) : longest;
        for (size_t i = 0; i < longest; ++i) {
            SolverRow& c = rows[i];
            const int32_t at = static_cast<int32_t>(i);
            const Mask live = active & (Mask{at, at, at, at} < count);
            // The normal impulse stays pushing.
            const Lanes vn = Dot2Rows(v, c.n, w, c.rn);
            const Lanes jn = MaxZero(c.jn + (c.target - vn) * c.invKN);
            const Lanes d = jn - c.jn;
            const Mask moved = live & (d != zero);
            c.jn = Select(moved, jn, c.jn);
            const Lanes s = d * invMass;
            const Mask movedOff = ~moved & kSignBit;
            for (int j = 0; j < 3; ++j) {
                v[j] += Term(c.n[j] * s, moved, movedOff);
                w[j] += Term(c.an[j] * d, moved, movedOff);
            }
            big |= moved & (AbsLanes(d) * invMass >= converged);
            // Friction within friction x normal impulse along each tangent, for a contact that
            // pushes or holds (a gap not closing this step has none).
            const Mask holds = live & ~((c.jn == zero) & (c.jt1 == zero) & (c.jt2 == zero));
            if (!Any(holds)) continue;
            if (const Mask fresh = holds & ~c.friction; Any(fresh))
                for (size_t k = 0; k < bodies; ++k)
                    if (fresh[k]) {
                        const BodyStep& b = group_[k];
                        StoreFriction(
                            c, k, PrepareFriction(b.contacts[i].n, b.contacts[i].r, b.invMass, b.invInertia));
                    }
            const Lanes limit = friction * c.jn, low = -limit;
            const Lanes vt1 = Dot2Rows(v, c.t1, w, c.rt1);
            const Lanes jt1 = ClampLanes(c.jt1 - vt1 * c.invKT1, low, limit);
            const Lanes d1 = jt1 - c.jt1;
            c.jt1 = Select(holds, jt1, c.jt1);
            const Lanes s1 = d1 * invMass;
            const Mask holdsOff = ~holds & kSignBit;
            for (int j = 0; j < 3; ++j) {
                v[j] += Term(c.t1[j] * s1, holds, holdsOff);
                w[j] += Term(c.at1[j] * d1, holds, holdsOff);
            }
            const Lanes vt2 = Dot2Rows(v, c.t2, w, c.rt2);
            const Lanes jt2 = ClampLanes(c.jt2 - vt2 * c.invKT2, low, limit);
            const Lanes d2 = jt2 - c.jt2;
            c.jt2 = Select(holds, jt2, c.jt2);
            const Lanes s2 = d2 * invMass;
            for (int j = 0; j < 3; ++j) {
                v[j] += Term(c.t2[j] * s2, holds, holdsOff);
                w[j] += Term(c.at2[j] * d2, holds, holdsOff);
            }
            big |= holds & ((AbsLanes(d1) + AbsLanes(d2)) * invMass >= converged);
        }
        active &= big;
    }
    for (size_t k = 0; k < bodies; ++k) {
        BodyStep& b = group_[k];
        b.v = Lanes{v[0][k], v[1][k], v[2][k], 0.0f};
        b.w = Lanes{w[0][k], w[1][k], w[2][k], 0.0f};
    }
}

bool PhysicsWorld::EndContacts(BodyStep& b, Vector3& correction) {
    Rigidbody& rb = *b.rb;
    const SolverContact* const cs = b.contacts;
    const SolverRow* const rows = rows_.get();
    const size_t lane = b.lane;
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

// ---------------------------------------------------------------- triggers

bool PhysicsWorld::Valid(uint32_t id, uint32_t gen) const {
    return id < proxies_.size() && proxies_[id].collider && proxies_[id].generation == gen;
}

namespace {

// A loud entry whose contact ended: dropped when the stays are next listed.
constexpr uint32_t kEnded = ~0u;

// A component that trigger callbacks go to: a behaviour whose class may do something in its trigger
// hooks (as one of a class the type registry does not know may).
bool TakesCallbacks(const Component& c) {
    return EngineAccess::IsBehaviour(c) && (!c.Type() || c.Type()->triggerHooks);
}

} // namespace

void PhysicsWorld::TriggerDirty(uint32_t id) {
    Links& l = links_[id];
    if (l.dirty) return;
    l.dirty = true;
    dirty_.push_back(id);
}

PhysicsWorld::Pair PhysicsWorld::KeyOf(const Touch& t) const {
    return {t.a, proxies_[t.a].generation, t.b, proxies_[t.b].generation};
}

uint32_t PhysicsWorld::AddTouch(uint32_t a, uint32_t b) {
    uint32_t t;
    if (!freeTouches_.empty()) {
        t = freeTouches_.back();
        freeTouches_.pop_back();
    } else {
        t = static_cast<uint32_t>(touches_.size());
        touches_.emplace_back();
    }
    Links& la = links_[a];
    Links& lb = links_[b];
    // A collider's flag is kept up to date only while it has contacts: its first one reads it anew.
    if (la.touches.empty()) la.loudHooks = TakesTriggers(a);
    if (lb.touches.empty()) lb.loudHooks = TakesTriggers(b);
    Touch& r = touches_[t];
    r = {a,
         b,
         static_cast<uint32_t>(la.touches.size()),
         static_cast<uint32_t>(lb.touches.size()),
         pass_,
         true,
         la.loudHooks || lb.loudHooks};
    la.touches.push_back(t);
    lb.touches.push_back(t);
    if (r.loud) {
        enters_.push_back(KeyOf(r));
        ListLoud(t);
    } else {
        quietEnters_.push_back(KeyOf(r));
    }
    return t;
}

void PhysicsWorld::RemoveTouch(uint32_t t) {
    const Touch r = touches_[t];
    if (r.loud) UnlistLoud(t);
    auto unlink = [&](uint32_t id, uint32_t at) {
        std::vector<uint32_t>& list = links_[id].touches;
        const uint32_t moved = list.back();
        list[at] = moved;
        Touch& m = touches_[moved];
        (m.a == id ? m.ia : m.ib) = at;
        list.pop_back();
    };
    unlink(r.a, r.ia);
    unlink(r.b, r.ib);
    freeTouches_.push_back(t);
}

void PhysicsWorld::DropTouches(uint32_t id) {
    std::vector<uint32_t>& list = links_[id].touches;
    while (!list.empty())
        RemoveTouch(list.back());
}

void PhysicsWorld::ListLoud(uint32_t t) {
    loudNew_.push_back({KeyOf(touches_[t]), t});
}

void PhysicsWorld::UnlistLoud(uint32_t t) {
    const Loud probe{KeyOf(touches_[t]), t};
    const auto [lo, hi] = std::equal_range(loud_.begin(), loud_.end(), probe);
    for (auto it = lo; it != hi; ++it)
        if (it->touch == t) {
            it->touch = kEnded;
            return;
        }
    for (Loud& e : loudNew_)
        if (e.touch == t) e.touch = kEnded;
}

void PhysicsWorld::FoldLoud() {
    if (loudNew_.empty()) return;
    std::sort(loudNew_.begin(), loudNew_.end());
    loudScratch_.resize(loud_.size() + loudNew_.size());
    std::merge(loud_.begin(), loud_.end(), loudNew_.begin(), loudNew_.end(), loudScratch_.begin());
    loud_.swap(loudScratch_);
    loudNew_.clear();
}

bool PhysicsWorld::TakesTriggers(uint32_t id) {
    Links& l = links_[id];
    const uint64_t stamp = GameObject::ComponentsStamp();
    if (l.hooksStamp == stamp) return l.hooks;
    l.hooksStamp = stamp;
    const auto& comps = proxies_[id].collider->gameObject()->components();
    const int lastId = comps.empty() ? 0 : comps.back()->GetInstanceID();
    if (comps.size() != l.componentCount || lastId != l.lastComponentId) {
        l.componentCount = comps.size();
        l.lastComponentId = lastId;
        l.hooks = std::any_of(comps.begin(), comps.end(), [](const auto& c) { return TakesCallbacks(*c); });
    }
    return l.hooks;
}

void PhysicsWorld::RefreshHooks() {
    hooksStamp_ = GameObject::ComponentsStamp();
    changedHooks_.clear();
    for (uint32_t id = 0; id < links_.size(); ++id) {
        Links& l = links_[id];
        if (l.touches.empty()) continue;
        const bool now = TakesTriggers(id);
        if (now == l.loudHooks) continue;
        l.loudHooks = now;
        changedHooks_.push_back(id);
    }
    for (uint32_t id : changedHooks_)
        for (uint32_t t : links_[id].touches) {
            Touch& r = touches_[t];
            const bool loud = links_[r.a].loudHooks || links_[r.b].loudHooks;
            if (loud == r.loud) continue;
            r.loud = loud;
            if (loud)
                ListLoud(t);
            else
                UnlistLoud(t);
        }
    FoldLoud();
}

void PhysicsWorld::UpdateTriggers() {
    if (++pass_ == 0) {
        // Kept contacts must not pass for ones found in this pass.
        for (Touch& t : touches_)
            t.born = 0;
        pass_ = 1;
    }
    enters_.clear();
    exits_.clear();
    quietEnters_.clear();
    quietExits_.clear();
    if (GameObject::ComponentsStamp() != hooksStamp_) RefreshHooks();
    RetestTriggers();
    DispatchPass();
}

// A contact can only begin or end where one of its two colliders was placed, registered or given
// another body since the last pass: only those colliders are looked at. Each one's contacts are
// first marked unseen, the grid then finds what overlaps it, and the contacts still unseen have
// ended. A contact between two such colliders is settled by whichever comes first.
void PhysicsWorld::RetestTriggers() {
    if (dirty_.size() > triggers_.size()) {
        RetestFromTriggers();
        return;
    }
    for (uint32_t m : dirty_) {
        links_[m].dirty = false;
        const Proxy& mp = proxies_[m];
        if (!mp.collider) continue; // left the world (its contacts went with it)
        const uint32_t visit = NextVisit();
        for (uint32_t t : links_[m].touches) {
            Touch& r = touches_[t];
            Links& lo = links_[r.a == m ? r.b : r.a];
            if (lo.done) continue;
            lo.visit = visit;
            lo.touch = t;
            r.seen = false;
        }
        const uint32_t mark = NextMark();
        grid_.ForEachCandidate(mp.aabb, [&](uint32_t id) {
            if (id == m) return;
            Proxy& o = proxies_[id];
            if (o.mark == mark) return;
            o.mark = mark;
            if (!mp.isTrigger && !o.isTrigger) return; // two solid colliders make no trigger contact
            if (!mp.body && !o.body) return;           // one of the two must carry a rigid body
            if (mp.body == o.body) return;             // parts of one body do not touch each other
            const Links& lo = links_[id];
            if (lo.done) return;
            if (!mp.aabb.Overlaps(o.aabb)) return;
            // The trigger first; of two triggers the lower slot.
            const bool first = mp.isTrigger && (!o.isTrigger || m < id);
            if (!geom::Overlaps(first ? mp.shape : o.shape, first ? o.shape : mp.shape)) return;
            if (lo.visit == visit)
                touches_[lo.touch].seen = true;
            else
                AddTouch(first ? m : id, first ? id : m);
        });
        std::vector<uint32_t>& list = links_[m].touches;
        // Backwards, so that a removal moves a contact already looked at into the gap.
        for (size_t i = list.size(); i-- > 0;) {
            const uint32_t t = list[i];
            const Touch& r = touches_[t];
            if (r.seen) continue;
            (r.loud ? exits_ : quietExits_).push_back(KeyOf(r));
            RemoveTouch(t);
        }
        links_[m].done = true;
    }
    for (uint32_t id : dirty_)
        links_[id].done = false;
    dirty_.clear();
    FoldLoud();
}

// Many colliders moved (a burst of thrown items): every trigger looks round itself instead, and each
// contact is settled from its trigger's side (of two triggers, from the lower slot's), where one of
// its two colliders is marked.
void PhysicsWorld::RetestFromTriggers() {
    for (uint32_t t : triggers_) {
        const Proxy& tp = proxies_[t];
        const bool moved = links_[t].dirty;
        const uint32_t visit = NextVisit();
        for (uint32_t k : links_[t].touches) {
            Touch& r = touches_[k];
            if (r.a != t) continue;
            Links& lo = links_[r.b];
            if (!moved && !lo.dirty) continue;
            lo.visit = visit;
            lo.touch = k;
            r.seen = false;
        }
        const uint32_t mark = NextMark();
        grid_.ForEachCandidate(tp.aabb, [&](uint32_t id) {
            if (id == t) return;
            Proxy& o = proxies_[id];
            if (o.mark == mark) return;
            o.mark = mark;
            if (!tp.body && !o.body) return;
            if (tp.body == o.body) return;
            if (o.isTrigger && id < t) return;
            const Links& lo = links_[id];
            if (!moved && !lo.dirty) return; // neither moved: the contact, or its absence, stands
            if (!tp.aabb.Overlaps(o.aabb) || !geom::Overlaps(tp.shape, o.shape)) return;
            if (lo.visit == visit)
                touches_[lo.touch].seen = true;
            else
                AddTouch(t, id);
        });
    }
    for (uint32_t m : dirty_) {
        if (!proxies_[m].collider) continue;
        std::vector<uint32_t>& list = links_[m].touches;
        for (size_t i = list.size(); i-- > 0;) {
            const uint32_t t = list[i];
            const Touch& r = touches_[t];
            if (r.seen) continue;
            (r.loud ? exits_ : quietExits_).push_back(KeyOf(r));
            RemoveTouch(t);
        }
    }
    for (uint32_t id : dirty_)
        links_[id].dirty = false;
    dirty_.clear();
    FoldLoud();
}

void PhysicsWorld::DispatchPass() {
    std::sort(exits_.begin(), exits_.end());
    std::sort(enters_.begin(), enters_.end());
    // The stays: the loud contacts older than this pass (the entries of ended ones go now).
    stays_.clear();
    size_t kept = 0;
    for (const Loud& e : loud_) {
        if (e.touch == kEnded) continue;
        loud_[kept++] = e;
        if (touches_[e.touch].born != pass_) stays_.push_back(e.key);
    }
    loud_.resize(kept);

    // Exits first, so stepping from one pad onto the next ends on the new pad.
    constexpr TriggerEvent kEvents[] = {TriggerEvent::Exit, TriggerEvent::Enter, TriggerEvent::Stay};
    std::vector<Pair>* const lists[] = {&exits_, &enters_, &stays_};
    for (int phase = 0; phase < 3; ++phase)
        for (size_t i = 0; i < lists[phase]->size(); ++i) {
            Dispatch((*lists[phase])[i], kEvents[phase]);
            if (GameObject::ComponentsStamp() != hooksStamp_) Relist(phase, i);
        }
}

void PhysicsWorld::Relist(int phase, size_t at) {
    RefreshHooks();
    const Pair sent = phase == 0 ? exits_[at] : phase == 1 ? enters_[at] : stays_[at];
    auto takes = [&](const Pair& p) {
        return Valid(p.a, p.ga) && Valid(p.b, p.gb) && (TakesTriggers(p.a) || TakesTriggers(p.b));
    };
    // The quiet enters and exits still due that some behaviour takes now join the loud ones.
    auto join = [&](std::vector<Pair>& list, std::vector<Pair>& quiet, int listPhase) {
        if (listPhase < phase) return;
        const size_t due = listPhase == phase ? at + 1 : 0, before = list.size();
        for (size_t i = 0; i < quiet.size();) {
            if ((listPhase > phase || sent < quiet[i]) && takes(quiet[i])) {
                list.push_back(quiet[i]);
                quiet[i] = quiet.back();
                quiet.pop_back();
            } else {
                ++i;
            }
        }
        if (list.size() != before) std::sort(list.begin() + static_cast<std::ptrdiff_t>(due), list.end());
    };
    join(exits_, quietExits_, 0);
    join(enters_, quietEnters_, 1);
    // The stays still due, listed anew from the loud contacts.
    stays_.resize(phase == 2 ? at + 1 : 0);
    for (const Loud& e : loud_)
        if (e.touch != kEnded && touches_[e.touch].born != pass_ && (phase < 2 || sent < e.key))
            stays_.push_back(e.key);
}

void PhysicsWorld::Dispatch(const Pair& p, TriggerEvent e) {
    // A callback may switch either collider off: its contacts then end where they stand.
    if (!Valid(p.a, p.ga) || !Valid(p.b, p.gb)) return;
    Send(e, p.a, *proxies_[p.b].collider);
    if (!Valid(p.a, p.ga) || !Valid(p.b, p.gb)) return;
    Send(e, p.b, *proxies_[p.a].collider);
}

void PhysicsWorld::Send(TriggerEvent e, uint32_t target, Collider& other) {
    if (!TakesTriggers(target)) return;
    GameObject* g = proxies_[target].collider->gameObject();
    // Every behaviour of the object that takes trigger callbacks, disabled ones included; ones added
    // by a callback wait.
    const size_t n = g->components().size();
    for (size_t i = 0; i < n && i < g->components().size(); ++i) {
        Component* c = g->components()[i].get();
        if (!TakesCallbacks(*c)) continue;
        auto* b = static_cast<Behaviour*>(c);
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
