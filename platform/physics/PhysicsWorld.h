// The process-wide physics world behind Physics:: and the components: the live colliders (as
// proxies in a uniform grid), the live rigid bodies, the trigger contacts, and the fixed step that
// moves the bodies and then sends trigger enter, stay and exit.
//
// Colliders follow their transforms through Transform::changeStamp(): before a query or a step the
// world re-reads every collider whose stamp moved since it last looked. Nothing is read when no
// transform that carries a collider changed (Transform::WatchedChangeCount()); when only colliders
// that moved lately changed (the player walking), only those are read; any other change of a
// collider's transform reads every collider's stamp.
// A step's own moves of bodies that place every collider they carry, on their objects and below
// (an item with its pickup trigger), leave nothing to read. An item's pickup ball, on a child at the
// item's origin, is placed from the pose the step gave the item: neither world matrix is worked out
// until someone asks for it.
//
// Trigger contacts are kept from step to step. A step re-tests only the contacts of colliders that
// were placed, registered or given another body since the last step (a resting pile is left
// alone), and calls only behaviours whose class overrides a trigger hook: a contact with none on
// either side (an item's pickup trigger in a pile of items) costs nothing while it lasts. A
// re-test first sifts the grid's candidates by their bounds, packed apart from the proxies and
// tested without a branch, and loads the proxies of only the few whose bounds meet the collider.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/physics/Geometry.h"
#include "platform/physics/SpatialGrid.h"

namespace engine {

class Collider;
class SphereCollider;
class Rigidbody;
class Transform;
class GameObject;
struct RaycastHit;

namespace physics_detail {
// A contact in the solve, a group's contacts side by side, and a body between gathering its
// contacts and being placed (in PhysicsWorldDetail.h).
struct SolverContact;
struct SolverRow;
struct BodyStep;
// Four float lanes in one SIMD register, which the contact solve works on (PhysicsWorldDetail.h).
using Lanes = float __attribute__((vector_size(16)));
} // namespace physics_detail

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
    size_t TriggerContactCount() const { return touches_.size() - freeTouches_.size(); }
    // The shape of a live collider as the world last placed it (null when it is not live).
    const geom::WorldShape* PlacedShape(const Collider& c) const;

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

    // Whole cache lines: the first two hold what a query, a trigger re-test and a body's contacts
    // read of a collider they meet.
    struct alignas(64) Proxy {
        uint32_t mark = 0;       // de-duplicates a query's candidates
        uint32_t generation = 1; // rises when the slot's collider leaves the world
        bool isTrigger = false;
        bool obstacle = false;   // in obstacles_: solid and not carried by a dynamic body
        bool aligned = false;    // a box along the world axes (the ground, most stumps and walls)
        bool localKnown = false; // `local` worked out for the current scale and shape settings
        geom::WorldShape shape;
        geom::Aabb aabb;

        Rigidbody* body = nullptr;
        const int* layer = nullptr;   // the object's layer field, read live by queries
        Collider* collider = nullptr; // null: a free slot
        const Transform* transform = nullptr;
        geom::SpatialGrid::Range cells;
        Vector3 unitInertia{0}; // of a solid collider (a body's inertia never comes from a trigger)
        Vector3 scale{1};       // the placement's scale when last read
        uint64_t chain = 0;     // identity of the transforms from the collider up to its body (or root)
        int32_t live = -1;      // index in live_ and watch_
        int32_t trigger = -1;   // index in triggers_
        int32_t bodySlot = -1;  // index in body->proxies_
        int32_t hot = -1;       // index in hot_
        // The shape in its body's frame (scale applied), for placing a root body's own collider
        // from the pose the world just gave it without reading the transform back.
        geom::WorldShape local;
        // The collider as a ball, when it is one: a ball at its object's origin is placed from the
        // origin and the scales of its matrix alone (see PlaceBall).
        const SphereCollider* ball = nullptr;
    };
    static_assert(offsetof(Proxy, aabb) + sizeof(geom::Aabb) <= 128);
    // What the stamp scan reads, packed apart from the proxies so the scan stays in cache.
    struct Watch {
        const Transform* transform;
        uint64_t stamp;
    };
    // A collider whose transform moved lately: read on every sync, so that a move of only such
    // colliders (the player walking between two queries) needs no scan of all the others.
    struct Hot {
        uint32_t id;
        uint32_t step; // the fixed step it was last seen moving in
    };
    // A trigger contact as callbacks go out: `a` and `b` are proxy slots with their generations; in
    // a trigger-solid pair `a` is the trigger, in a trigger-trigger pair `a` is the lower slot.
    // Callbacks of one kind go out in this order.
    struct Pair {
        uint32_t a, ga, b, gb;
        bool operator==(const Pair&) const = default;
        auto operator<=>(const Pair&) const = default;
    };
    // A kept trigger contact between two live colliders (slots as in Pair).
    struct Touch {
        uint32_t a, b;
        uint32_t ia, ib; // positions in links_[a].touches and links_[b].touches
        uint32_t born;   // the trigger pass that found it
        bool seen;       // found again by the pass re-testing it
        bool loud;       // a behaviour on either side takes trigger callbacks: listed in loud_
    };
    // The trigger bookkeeping of one proxy slot, beside the proxies so the step's scans of them stay
    // small.
    struct Links {
        std::vector<uint32_t> touches; // its contacts, as indices in touches_
        uint32_t visit = 0;            // scratch of a pass: the re-test that last listed it as a partner
        uint32_t touch = 0;            // ... and its contact with the collider being re-tested
        bool done = false;             // re-tested in this pass already
        // Whether the collider's object has behaviours that take trigger callbacks, as last worked
        // out, with the component list it was worked out for (count and last id tell a change) and
        // GameObject::ComponentsStamp() when it was last checked.
        bool hooks = false;
        bool loudHooks = false; // the `hooks` its contacts' `loud` flags were worked out with
        size_t componentCount = ~size_t{0};
        int lastComponentId = 0;
        uint64_t hooksStamp = ~uint64_t{0};
    };
    struct Loud {
        Pair key;
        uint32_t touch;
        bool operator<(const Loud& o) const { return key < o.key; }
    };
    // A contact point of the body being stepped against one obstacle, as gathered.
    struct Contact {
        Vector3 point, normal; // on the body's surface; the obstacle's outward normal
        uint64_t key;          // obstacle and feature, to find last step's impulses
        float separation;      // m, negative when penetrating
    };
    using SolverContact = physics_detail::SolverContact;
    using SolverRow = physics_detail::SolverRow;
    using BodyStep = physics_detail::BodyStep;
    enum class TriggerEvent { Enter, Stay, Exit };

    // (In line: each trigger of a re-test takes one of each; a wrap round starts the marks anew.)
    uint32_t NextMark() {
        if (++mark_ == 0) [[unlikely]]
            return RestartMarks();
        return mark_;
    }
    uint32_t NextVisit() {
        if (++visit_ == 0) [[unlikely]]
            return RestartVisits();
        return visit_;
    }
    uint32_t RestartMarks();
    uint32_t RestartVisits();
    // Re-reads a collider's placement; `ownMove` when the world itself just moved its body.
    void Refresh(uint32_t id, bool ownMove = false);
    // Places a root body's own collider at the pose the world just gave the body.
    void PlaceOwn(uint32_t id, const Vector3& x, const glm::mat3& axes);
    // Moves the proxy to the grid cells of its new bounds.
    void Rehome(uint32_t id);
    void MoveCells(uint32_t id); // (Rehome's move, when the cells may have changed)
    // Places the shape by the frame; its inertia is worked out anew when `reshaped` or rescaled.
    // False when the shape came out exactly as it was.
    bool Place(Proxy& p, const geom::Frame& frame, bool reshaped = true);
    // The collider now stands as its transform does: its stamp is recorded and its watch armed, so
    // the transform's next change counts in Transform::WatchedChangeCount().
    void Followed(Proxy& p);
    // Places a ball at its object's origin, moved with its body, as Place places it from the
    // matrix's frame, and marks it for re-testing; false (nothing done) where the shortcut would
    // not give the same numbers.
    bool PlaceBall(Proxy& p, const Matrix4x4& m);
    // The same for the ball on a child at the origin of a root body just placed at x turned by q (as
    // the matrix axes), from that pose, without working out a matrix; it is rehomed too.
    bool PlaceBallBelow(Proxy& p, const Transform& body, const Vector3& x, const Quaternion& q,
                        const glm::mat3& axes);
    // Places the ball at `origin` with the columns of its matrix given by their x, y and z lanes.
    bool PlaceBallAt(Proxy& p, const Vector3& origin, const physics_detail::Lanes& cx,
                     const physics_detail::Lanes& cy, const physics_detail::Lanes& cz);
    // Reads the stamps of the colliders that moved lately; false when the `rose` watched transforms
    // that changed since the last sync (Transform::WatchedChangeCount()) may not all be theirs.
    bool SyncHot(uint64_t rose);
    void SyncAll();
    void MarkHot(uint32_t id);
    void DropHot(uint32_t id);
    // Forgets the colliders that have not moved for a while (once per fixed step).
    void CoolHot();
    void Attach(uint32_t id);
    // Puts the proxy into the obstacle grid or takes it out, as its kind and body now say.
    void UpdateObstacle(uint32_t id);
    void Detach(uint32_t id);
    Rigidbody* FindBody(const Collider& c) const;
    uint64_t ChainOf(const Transform* t, const Rigidbody* body) const;
    void WakeAround(const geom::Aabb& box);
    bool IsDynamic(const Rigidbody* rb) const;
    // Whether the step will move the body (a hint for reading ahead: kinematic or asleep with nothing
    // pending, it will not).
    static bool MayStep(const Rigidbody& rb);
    // A body's step in three parts: velocities and contacts (false: the body is not stepped), the
    // solve of a group of bodies' contacts, then the bodies' new placements and their sleep counts.
    bool BeginStep(Rigidbody& rb, float dt, BodyStep& b);
    void SolveGroup(BodyStep* group, size_t bodies, float dt);
    template <bool kNegativeZeros> // whether a velocity of the group is -0
    void SolveGroupAs(BodyStep* group, size_t bodies, float dt);
    void FinishStep(BodyStep* group, size_t bodies, float dt);
    // Gives the body the new pose kept with it and brings its colliders along; `quiet`: it was slow
    // enough to count towards sleeping.
    void PlaceBody(const BodyStep& b, bool quiet);
    // How many transforms below the body's own that carry its colliders took a stamp after `before`.
    uint64_t StampedBelow(const Rigidbody& rb, uint64_t before) const;
    // Gathers the contacts of the body's solid colliders with the obstacles near it into contacts_.
    void GatherContacts(Rigidbody& rb, const Vector3& x, const Vector3& v, const Vector3& w, float dt);
    // Turns contacts_ into the body's solver contacts, each with last step's impulses under its key,
    // in the next place of the waiting group of its kind (b.kind).
    void SetUpContacts(BodyStep& b, float dt);
    // Keeps the impulses for the next step and says how far to push the body out; true when it
    // touches something.
    bool EndContacts(BodyStep& b, Vector3& correction);
    void AddContactsOf(const geom::WorldShape& body, const geom::WorldShape& other, bool otherAligned,
                       float margin);
    void AddContact(const Contact& c);
    void AddFeature(const Vector3& p, float radius, const geom::WorldShape& other, float margin,
                    uint32_t feature);
    void AddBoxCorners(const geom::WorldShape& body, const geom::WorldShape& box, bool boxAligned,
                       float margin);
    void AddBoxAgainstRound(const geom::WorldShape& body, const geom::WorldShape& round, float margin);
    void UpdateTriggers();
    // Marks a collider for re-testing its trigger contacts at the next pass. (In line: every placing
    // of a collider marks it.)
    void TriggerDirty(uint32_t id) {
        if (retest_[id]) return;
        retest_[id] = 1;
        dirty_.push_back(id);
    }
    // Re-tests the contacts of the colliders marked since the last pass, listing enters and exits:
    // from each marked collider's side, or, when more colliders are marked than there are
    // triggers, from every trigger's side.
    void RetestTriggers();
    void RetestFromTriggers();
    // Calls fn(id) for the grid's candidates whose bounds meet `box`, whose body is not `body` (that of
    // the collider looking round, which is turned away with it) and that `admit(id)` lets through.
    template <typename Admit, typename F>
    void ForEachNear(const geom::Aabb& box, const Rigidbody* body, Admit&& admit, F&& fn);
    // The same for a registered collider's own bounds, whose cells it keeps (`cells`, its cells in the
    // grid, are those of `box` at every pass: each placing re-homes the collider before it).
    template <typename Admit, typename F>
    void ForEachNear(const geom::Aabb& box, const geom::SpatialGrid::Range& cells, const Rigidbody* body,
                     Admit&& admit, F&& fn);
    uint32_t AddTouch(uint32_t a, uint32_t b);
    // Forgets a contact without a callback.
    void RemoveTouch(uint32_t t);
    // Ends every contact of a collider that leaves the world, without exits.
    void DropTouches(uint32_t id);
    Pair KeyOf(const Touch& t) const;
    // Lists a contact that became loud (in loudNew_, until FoldLoud), or unlists one that ended or
    // became quiet.
    void ListLoud(uint32_t t);
    void UnlistLoud(uint32_t t);
    void FoldLoud();
    // Brings the contacts' `loud` flags up to date after components were added or removed.
    void RefreshHooks();
    // After a callback added components: lists the callbacks still due in this pass, from the
    // contact after `done` in `phase` (0 exits, 1 enters, 2 stays) on, for behaviours that take
    // them now.
    void Relist(int phase, size_t at);
    void DispatchPass();
    bool Valid(uint32_t id, uint32_t gen) const;
    void Dispatch(const Pair& p, TriggerEvent e);
    void Send(TriggerEvent e, uint32_t target, Collider& other);
    // Whether the collider's object has behaviours that take trigger callbacks.
    bool TakesTriggers(uint32_t id);

    std::vector<Proxy> proxies_;
    // Each proxy's bounds (as its aabb) and body (as its body) packed apart, two to a cache line, so
    // that a trigger re-test turns away the grid's candidates that lie clear of it, and the parts of
    // the collider's own body, itself among them (or, without one, the others without one and
    // itself), without loading their proxies.
    struct alignas(32) Sift {
        geom::Aabb box;
        const Rigidbody* carrier = nullptr;
    };
    std::vector<Sift> sift_;
    // Per proxy slot, whether it is a trigger: a solid collider's re-test turns away the solid
    // candidates (no contact between two of them) from this small array, without their proxies.
    std::vector<uint8_t> triggerSlot_;
    std::vector<uint32_t> freeProxies_;
    std::vector<uint32_t> live_;
    std::vector<Watch> watch_;
    std::vector<Hot> hot_;
    std::vector<uint64_t> hotStamps_; // scratch of SyncHot
    uint64_t syncedStamp_ = ~0ULL;    // Transform::LastChangeStamp() when every proxy was last up to date
    uint64_t syncedWatched_ = 0;      // Transform::WatchedChangeCount() at the same time
    uint32_t stepCount_ = 0;
    bool movedOwn_ = false; // the world moved bodies since the last sync
    // The stamps that the step's own moves of bodies handed out, and whether each went to a
    // transform whose colliders were all placed with the move (see Step).
    uint64_t ownStamps_ = 0;
    bool ownExact_ = true;
    std::vector<uint32_t> triggers_;
    std::vector<Rigidbody*> bodies_;
    // Per body (as in bodies_), bit i % 64 of word i / 64: clear only while it sleeps or is
    // kinematic, with no force pending: the step then passes it by without reading it (a resting
    // pile's bodies lie scattered in memory), and without a look at it either, as it walks only the
    // set bits, 64 bodies a word. Waking a body, which every added force and every change of
    // kinematic does, sets it again.
    std::vector<uint64_t> mayStep_;
    std::vector<uint32_t> stepping_; // scratch of Step: the bodies whose bit is set, in their order
    void SetMayStep(size_t i) { mayStep_[i >> 6] |= uint64_t{1} << (i & 63); }
    void ClearMayStep(size_t i) { mayStep_[i >> 6] &= ~(uint64_t{1} << (i & 63)); }
    bool MayStepBit(size_t i) const { return (mayStep_[i >> 6] >> (i & 63)) & 1; }
    size_t sleeping_ = 0;
    geom::SpatialGrid grid_{2.0f};      // every live collider
    geom::SpatialGrid obstacles_{2.0f}; // what dynamic bodies land on
    uint32_t mark_ = 0;
    // Trigger contacts: the kept ones (a free list of slots), each collider's links, the colliders to
    // re-test, and the loud contacts sorted by key.
    std::vector<Touch> touches_;
    std::vector<uint32_t> freeTouches_;
    std::vector<Links> links_;
    std::vector<uint32_t> dirty_;
    // Per proxy slot, whether it is listed in dirty_: packed apart from the links, so that marking
    // the thousand colliders of a busy step and reading the marks back stays in cache.
    std::vector<uint8_t> retest_;
    std::vector<uint32_t> unseen_; // scratch of RetestFromTriggers: the contacts it re-tests
    std::vector<Loud> loud_, loudNew_, loudScratch_;
    uint32_t pass_ = 0;
    uint32_t visit_ = 0;
    uint64_t hooksStamp_ = ~uint64_t{0}; // GameObject::ComponentsStamp() at the last RefreshHooks
    // One pass's callbacks, sorted, and the enters and exits that no behaviour takes (unsorted).
    std::vector<Pair> enters_, stays_, exits_, quietEnters_, quietExits_;
    std::vector<uint32_t> changedHooks_; // scratch of RefreshHooks
    std::vector<Contact> contacts_;      // the first gathered_ are the body's (the vector only grows)
    size_t gathered_ = 0;
    static constexpr size_t kMaxContacts = 16; // the deepest ones are solved when more are found
    static constexpr size_t kLanes = 4;        // bodies in the lanes of one register
    static constexpr size_t kGroup = 8;        // bodies solved side by side, in two registers
    // Touching bodies wait for their solve in groups of a kind: whether they are likely to settle
    // after one iteration, and how many contacts they have (see SetUpContacts).
    static constexpr size_t kKinds = 5;
    std::unique_ptr<SolverContact[]> solver_; // kMaxContacts per place of each kind's group
    // kMaxContacts per register: contact i of each of its bodies (the solved group's body k is in
    // lane k % kLanes of the rows from (k / kLanes) * kMaxContacts on).
    std::unique_ptr<SolverRow[]> rows_;
    // kGroup places per kind, then as many for the groups' last bodies, solved together, then kGroup
    // for bodies in the air waiting to be placed.
    std::unique_ptr<BodyStep[]> group_;
    size_t waiting_[kKinds] = {};
    uint64_t obstacleKey_ = 0; // the obstacle whose contacts are being gathered
};

} // namespace engine
