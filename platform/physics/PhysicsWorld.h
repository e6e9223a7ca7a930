// The process-wide physics world behind Physics:: and the components: the live colliders (as
// proxies in a uniform grid), the live rigid bodies, the trigger contacts, and the fixed step that
// moves the bodies and then sends trigger enter, stay and exit.
//
// Colliders follow their transforms through Transform::changeStamp(): before a query or a step the
// world re-reads every collider whose stamp moved since it last looked. That scan is skipped when
// no transform at all has changed since the last one (see MoveDetector).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/physics/Geometry.h"
#include "platform/physics/SpatialGrid.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;
class GameObject;
struct RaycastHit;

class PhysicsWorld {
public:
    static PhysicsWorld& Instance();

    // One fixed step of `dt` seconds: bodies move and land, then trigger callbacks go out.
    void Step(float dt);
    void SyncTransforms();
    int OverlapSphere(const Vector3& center, float radius, std::span<Collider*> results, int layerMask);
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                 RaycastHit& hit);
    // Forgets every collider, body and contact (Engine::Reset).
    void Clear();

    size_t ColliderCount() const { return live_.size(); }
    size_t BodyCount() const { return bodies_.size(); }
    size_t TriggerContactCount() const { return pairs_.size(); }

    // --- called by the components ---
    void Register(Collider& c);
    // With `teardown` the collider's object is being freed: touch nothing but the world.
    void Unregister(Collider& c, bool teardown = false);
    void ShapeChanged(Collider& c);
    void TriggerChanged(Collider& c);
    Rigidbody* AttachedBody(const Collider& c);
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb, bool teardown = false);
    void KinematicChanged(Rigidbody& rb);
    void SleepBody(Rigidbody& rb);
    void WakeBody(Rigidbody& rb);

private:
    PhysicsWorld();
    ~PhysicsWorld();

    // Tells in O(1) whether any transform may have moved since the last call.
    class MoveDetector;

    struct Proxy {
        // Read by every query that meets the proxy: kept in the first cache line.
        uint32_t mark = 0;       // de-duplicates a query's candidates
        uint32_t generation = 1; // rises when the slot's collider leaves the world
        bool isTrigger = false;
        bool obstacle = false; // in obstacles_: solid and not carried by a dynamic body
        Rigidbody* body = nullptr;
        geom::Aabb aabb;
        const int* layer = nullptr;   // the object's layer field, read live by queries
        Collider* collider = nullptr; // null: a free slot
        const Transform* transform = nullptr;

        geom::WorldShape shape;
        geom::SpatialGrid::Range cells;
        Vector3 unitInertia{0};
        Vector3 scale{1};      // the placement's scale when last read
        uint64_t chain = 0;    // identity of the transforms from the collider up to its body (or root)
        int32_t live = -1;     // index in live_ and watch_
        int32_t trigger = -1;  // index in triggers_
        int32_t bodySlot = -1; // index in body->proxies_
        // Whether the collider's object has behaviours to call, and the component list it was
        // worked out for (components are only ever appended, so count and last id tell a change).
        bool hasBehaviours = false;
        size_t componentCount = 0;
        int lastComponentId = 0;
    };
    // What the stamp scan reads, packed apart from the proxies so the scan stays in cache.
    struct Watch {
        const Transform* transform;
        uint64_t stamp;
    };
    // A trigger contact: `a` and `b` are proxy slots with their generations; in a trigger-solid
    // pair `a` is the trigger, in a trigger-trigger pair `a` is the lower slot.
    struct Pair {
        uint32_t a, ga, b, gb;
        bool operator==(const Pair&) const = default;
        auto operator<=>(const Pair&) const = default;
    };
    // A contact of the body being stepped against one obstacle. The solver state keeps, per
    // direction (normal and two tangents), r x dir, the spin change per unit impulse and the
    // effective mass, so each iteration is a few dot products.
    struct Contact {
        Vector3 point, normal; // on the body's surface; the obstacle's outward normal
        uint64_t key;          // obstacle and feature, to find last step's impulses
        float separation;      // m, negative when penetrating
        bool impact = false;   // reached within this step at a bouncing speed
        bool friction = false; // tangent terms worked out (only once the contact pushes)
        Vector3 t1{0}, t2{0}, rn{0}, rt1{0}, rt2{0}, an{0}, at1{0}, at2{0};
        float invKN = 0, invKT1 = 0, invKT2 = 0, target = 0, jn = 0, jt1 = 0, jt2 = 0;
    };
    enum class TriggerEvent { Enter, Stay, Exit };

    uint32_t NextMark();
    // Re-reads a collider's placement; `ownMove` when the world itself just moved its body.
    void Refresh(uint32_t id, bool ownMove = false);
    void Place(Proxy& p, const geom::Frame& frame, bool sameScale = false);
    void Attach(uint32_t id);
    // Puts the proxy into the obstacle grid or takes it out, as its kind and body now say.
    void UpdateObstacle(uint32_t id);
    void Detach(uint32_t id);
    Rigidbody* FindBody(const Collider& c) const;
    uint64_t ChainOf(const Transform* t, const Rigidbody* body) const;
    void WakeAround(const geom::Aabb& box);
    bool IsDynamic(const Rigidbody* rb) const;
    void StepBody(Rigidbody& rb, float dt);
    bool SolveContacts(Rigidbody& rb, const Vector3& x, float invMass, const glm::mat3& invInertia,
                       Vector3& v, Vector3& w, float dt, Vector3& correction);
    void AddContactsOf(const geom::WorldShape& body, const geom::WorldShape& other, float margin);
    void AddFeature(const Vector3& p, float radius, const geom::WorldShape& other, float margin,
                    uint32_t feature);
    void AddBoxCorners(const geom::WorldShape& body, const geom::WorldShape& box, float margin);
    static void PrepareFriction(Contact& c, const Vector3& x, float invMass, const glm::mat3& invInertia);
    void UpdateTriggers();
    bool Valid(uint32_t id, uint32_t gen) const;
    void Dispatch(const Pair& p, TriggerEvent e);
    void Send(TriggerEvent e, uint32_t target, Collider& other);
    bool HasBehaviours(uint32_t id);

    std::unique_ptr<MoveDetector> moves_;
    std::vector<Proxy> proxies_;
    std::vector<uint32_t> freeProxies_;
    std::vector<uint32_t> live_;
    std::vector<Watch> watch_;
    std::vector<uint32_t> triggers_;
    std::vector<Rigidbody*> bodies_;
    size_t sleeping_ = 0;
    geom::SpatialGrid grid_{2.0f};      // every live collider
    geom::SpatialGrid obstacles_{2.0f}; // what dynamic bodies land on
    uint32_t mark_ = 0;
    std::vector<Pair> pairs_, current_, enters_, stays_, exits_;
    std::vector<Contact> contacts_;
    uint64_t obstacleKey_ = 0; // the obstacle whose contacts are being gathered
};

} // namespace engine
