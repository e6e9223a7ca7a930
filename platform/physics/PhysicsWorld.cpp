// The world's registry: colliders as proxies in the grids, their bodies, the sync that follows
// their transforms, and bodies falling asleep and waking.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/engine/Engine.h"
#include "platform/engine/Types.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorldDetail.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

using namespace physics_detail;

namespace {

uint64_t Mix(uint64_t h, const void* p) {
    const uint64_t v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
    return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

bool IsIdentity(const glm::mat3& m) {
    return m[0] == Vector3(1, 0, 0) && m[1] == Vector3(0, 1, 0) && m[2] == Vector3(0, 0, 1);
}

} // namespace

PhysicsWorld::PhysicsWorld()
    : contacts_(4 * kMaxContacts), solver_(std::make_unique<SolverContact[]>(kKinds * kGroup * kMaxContacts)),
      rows_(std::make_unique<SolverRow[]>(kGroup / kLanes * kMaxContacts)),
      group_(std::make_unique<BodyStep[]>((2 * kKinds + 1) * kGroup)) {}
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
uint32_t PhysicsWorld::RestartVisits() {
    for (Links& l : links_)
        l.visit = 0;
    visit_ = 1;
    return visit_;
}

uint32_t PhysicsWorld::RestartMarks() {
    for (Proxy& p : proxies_)
        p.mark = 0;
    mark_ = 1;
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
    sift_.clear();
    triggerSlot_.clear();
    freeProxies_.clear();
    live_.clear();
    watch_.clear();
    hot_.clear();
    triggers_.clear();
    bodies_.clear();
    mayStep_.clear();
    sleeping_ = 0;
    grid_.Clear();
    obstacles_.Clear();
    touches_.clear();
    freeTouches_.clear();
    links_.clear();
    dirty_.clear();
    retest_.clear();
    unseen_.clear();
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
        retest_.push_back(0);
        sift_.emplace_back();
        triggerSlot_.push_back(0);
    }
    Links& l = links_[id];
    l.componentCount = ~size_t{0};
    l.hooksStamp = ~uint64_t{0};
    Proxy& p = proxies_[id];
    p.collider = &c;
    p.transform = c.transform();
    p.body = nullptr;
    sift_[id].carrier = nullptr;
    p.bodySlot = -1;
    p.isTrigger = c.isTrigger_;
    p.ball = dynamic_cast<const SphereCollider*>(&c);
    triggerSlot_[id] = p.isTrigger ? 1 : 0;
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
    TriggerDirty(id);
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

const geom::WorldShape* PhysicsWorld::PlacedShape(const Collider& c) const {
    return c.proxy_ >= 0 ? &proxies_[static_cast<size_t>(c.proxy_)].shape : nullptr;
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
    sift_[id].carrier = nullptr;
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
            sift_[id].carrier = body;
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

void PhysicsWorld::Followed(Proxy& p) {
    watch_[static_cast<size_t>(p.live)].stamp = p.transform->changeStamp();
    p.transform->ArmWatch();
}

bool PhysicsWorld::Place(Proxy& p, const geom::Frame& frame, bool reshaped) {
    const bool rescaled = frame.scale != p.scale;
    p.scale = frame.scale;
    const geom::WorldShape shape = p.collider->ComputeShape(frame);
    // (Compared bit for bit: a zero of the other sign counts as a move.)
    const bool moved = std::memcmp(&shape, &p.shape, sizeof shape) != 0;
    p.shape = shape;
    p.aabb = p.shape.Bounds();
    sift_[static_cast<size_t>(&p - proxies_.data())].box = p.aabb;
    p.aligned = p.shape.kind == geom::ShapeKind::Box && IsIdentity(p.shape.axes);
    if ((reshaped || rescaled) && !p.isTrigger) p.unitInertia = p.collider->UnitInertia(p.shape);
    p.localKnown = false;
    Followed(p);
    return moved;
}

// An item's pickup trigger: a ball on a child at the item's origin. Its frame's axes only turn the
// ball's centre, which is nought, so they are not worked out: for an origin with no coordinate
// nought and finite axes (columns of finite length above FromMatrix's least), the centre is the
// origin itself, with the bits Frame::Point gives. The scales are the columns' lengths as
// FromMatrix works them out, and the rest is SphereCollider::ComputeShape and Place.
bool PhysicsWorld::PlaceBall(Proxy& p, const Matrix4x4& m) {
    const Vector3 origin(m[3]);
    if (p.ball->center() != Vector3(0) || origin.x == 0 || origin.y == 0 || origin.z == 0) return false;
    const Vector3 c[3] = {Vector3(m[0]), Vector3(m[1]), Vector3(m[2])};
    return PlaceBallAt(p, origin, Lanes{c[0].x, c[1].x, c[2].x, 0}, Lanes{c[0].y, c[1].y, c[2].y, 0},
                       Lanes{c[0].z, c[1].z, c[2].z, 0});
}

// The ball on a child at the origin of a root body just placed at x, turned by q: the child's
// matrix is the body's translation by rotation by scale times the unit matrix, whose every lane is
// one term plus products with nought. Where the placement is finite those products are zeros, which
// change no number but a zero's sign, and so the child's origin is x itself (with no coordinate
// nought) and its columns' coordinates are the rotation's times the scales, but for the signs of
// zeros, which their squares lose. Neither matrix is worked out: the child's counts as read.
bool PhysicsWorld::PlaceBallBelow(Proxy& p, const Transform& body, const Vector3& x, const Quaternion& q,
                                  const glm::mat3& axes) {
    if (p.ball->center() != Vector3(0) || x.x == 0 || x.y == 0 || x.z == 0 || !std::isfinite(x.x) ||
        !std::isfinite(x.y) || !std::isfinite(x.z))
        return false;
    // The transform keeps q normalised once more: mostly the same bits, and then the same matrix.
    const Quaternion turn = body.localRotation();
    const glm::mat3 r = std::memcmp(&turn, &q, sizeof q) == 0 ? axes : glm::mat3_cast(turn);
    const Vector3 s = body.localScale();
    const Lanes scale{s.x, s.y, s.z, 0};
    // (Finite lengths of those columns, which PlaceBallAt asks for, mean finite scales and rotation.)
    if (!PlaceBallAt(p, x, Lanes{r[0].x, r[1].x, r[2].x, 0} * scale, Lanes{r[0].y, r[1].y, r[2].y, 0} * scale,
                     Lanes{r[0].z, r[1].z, r[2].z, 0} * scale))
        return false;
    p.transform->CountAsRead();
    Rehome(static_cast<uint32_t>(&p - proxies_.data()));
    return true;
}

bool PhysicsWorld::PlaceBallAt(Proxy& p, const Vector3& origin, const Lanes& cx, const Lanes& cy,
                               const Lanes& cz) {
    const SphereCollider& ball = *p.ball;
    Lanes length = (cx * cx + cy * cy) + cz * cz;
#if defined(__SSE2__)
    length = std::bit_cast<Lanes>(_mm_sqrt_ps(std::bit_cast<__m128>(length))); // the three roots at once
#else
    for (int i = 0; i < 3; ++i)
        length[i] = std::sqrt(length[i]);
#endif
    constexpr float kLeast = 1e-8f, kInf = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i)
        if (!(length[i] > kLeast && length[i] < kInf)) return false;
    const Vector3 scale{length[0], length[1], length[2]};
    const bool rescaled = scale != p.scale;
    p.scale = scale;
    // (The ball's other fields keep the values WorldShape::Sphere gave them, which no placement of a
    // ball changes. Everything is worked out in registers and stored once: a store read back at once
    // in wider pieces would wait.)
    const float radius = std::fabs(ball.radius()) * std::max(scale.x, std::max(scale.y, scale.z));
    geom::WorldShape& s = p.shape;
    s.kind = geom::ShapeKind::Sphere;
    s.center = origin;
    s.radius = radius;
    const geom::Aabb box{origin - Vector3(radius), origin + Vector3(radius)};
    p.aabb = box;
    const uint32_t id = static_cast<uint32_t>(&p - proxies_.data());
    sift_[id].box = box;
    p.aligned = false;
    if (rescaled && !p.isTrigger) p.unitInertia = p.collider->UnitInertia(p.shape);
    p.localKnown = false;
    Followed(p);
    TriggerDirty(id);
    return true;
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
    geom::Aabb box; // (stored once, from registers: see PlaceBall)
    switch (l.kind) {
    case geom::ShapeKind::Sphere:
        s.center = x + axes * l.center;
        box = {s.center - Vector3(s.radius), s.center + Vector3(s.radius)};
        break;
    case geom::ShapeKind::Box: {
        s.center = x + axes * l.center;
        s.axes = axes;
        const Vector3 e = geom::Abs(axes[0]) * s.halfExtents.x + geom::Abs(axes[1]) * s.halfExtents.y +
                          geom::Abs(axes[2]) * s.halfExtents.z;
        box = {s.center - e, s.center + e};
        break;
    }
    case geom::ShapeKind::Capsule:
        s.a = x + axes * l.a;
        s.b = x + axes * l.b;
        s.center = (s.a + s.b) * 0.5f;
        box = {glm::min(s.a, s.b) - Vector3(s.radius), glm::max(s.a, s.b) + Vector3(s.radius)};
        break;
    }
    p.aabb = box;
    sift_[id].box = box;
    p.aligned = false;
    Followed(p);
    TriggerDirty(id);
    Rehome(id);
}

void PhysicsWorld::Rehome(uint32_t id) {
    Proxy& p = proxies_[id];
    // Mostly it stays in the cells it was in: that is told without working out the range.
    if (!grid_.Keeps(p.cells, p.aabb)) MoveCells(id);
}

void PhysicsWorld::MoveCells(uint32_t id) {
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
    // Re-placed just where it was (its transform was set to the same placement, or a parent moved
    // and came back), its trigger contacts stand: a contact can only change where one of its
    // colliders changed shape, and the other one is re-tested when it did. (An item's pickup ball
    // placed with its body's move is always re-tested.)
    const Matrix4x4& m = p.transform->localToWorldMatrix();
    if (!(ownMove && p.ball && PlaceBall(p, m)) &&
        Place(p, geom::Frame::FromMatrix(m), /*reshaped=*/!ownMove))
        TriggerDirty(id);
    Rehome(id);
    if (ownMove) return;
    // A new parent may bring another body (or none).
    if (ChainOf(p.transform, p.body) != p.chain) Attach(id);
    if (p.body && p.body->sleeping_) WakeBody(*p.body);
    if (!p.isTrigger && !IsDynamic(p.body)) WakeAround(old.Union(p.aabb));
}

// Every transform change takes the next number of one counter, and a transform's stamp is the number
// of its latest change. Each placing of a collider arms its transform's watch, and the first change
// of an armed transform counts one in Transform::WatchedChangeCount(): after a sync every collider's
// transform is armed, so that count rises by one per collider transform that moved since (more if
// one was placed again in between). It stays put while only transforms without colliders move (the
// camera, a tweened prop): nothing is read then. And when the distinct new stamps of the hot
// colliders number as many as it rose, every collider that moved is hot, however often it moved.
void PhysicsWorld::SyncTransforms() {
    const uint64_t now = Transform::LastChangeStamp();
    if (now == syncedStamp_) return;
    const uint64_t watched = Transform::WatchedChangeCount();
    if (movedOwn_ || (watched != syncedWatched_ && !SyncHot(watched - syncedWatched_))) SyncAll();
    movedOwn_ = false;
    syncedStamp_ = now;
    syncedWatched_ = watched;
}

bool PhysicsWorld::SyncHot(uint64_t rose) {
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
    if (mayStep_.size() * 64 < bodies_.size()) mayStep_.push_back(0);
    SetMayStep(bodies_.size() - 1);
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
    const size_t last = bodies_.size() - 1;
    bodies_.pop_back();
    // The last body's bit goes with it into the slot it fills (its own when it is the one leaving).
    if (MayStepBit(last))
        SetMayStep(bi);
    else
        ClearMayStep(bi);
    ClearMayStep(last);
    if (mayStep_.size() * 64 >= bodies_.size() + 64) mayStep_.pop_back();
    rb.body_ = -1;
    std::vector<uint32_t> carried;
    carried.swap(rb.proxies_);
    for (uint32_t id : carried) {
        proxies_[id].body = nullptr;
        sift_[id].carrier = nullptr;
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
    // (Also the way of every force added: a sleeping body with one pending is stepped.)
    if (rb.body_ >= 0) SetMayStep(static_cast<size_t>(rb.body_));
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
} // namespace engine
