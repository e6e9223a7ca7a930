// The physics queries and settings the game calls, and the entry points that register the
// physics components and hook the simulation into the engine's fixed step.
//
// Each fixed step (0.02 s of game time) moves the dynamic bodies, lands them on static and
// kinematic colliders, then sends the trigger callbacks:
// - a pair (trigger, other collider, which may be a trigger too) counts only when one of the two
//   is carried by a rigid body (its own object's or a parent's), and never two parts of one body;
// - OnTriggerEnter in the step the overlap begins, OnTriggerStay in every later step while it
//   lasts, OnTriggerExit in the step it ends; within a step all exits go first, then the enters,
//   then the stays, so stepping from one pad onto the next ends on the new pad;
// - each callback goes to every behaviour of both objects, disabled ones included, the
//   trigger's object first (the lower one for two triggers);
// - a collider switched off, deactivated or destroyed leaves its contacts without an exit;
//   back on inside a trigger, it enters anew.
// Queries see colliders where their transforms are now.
#pragma once

#include <limits>
#include <span>

#include "platform/engine/Math.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

struct RaycastHit {
    Vector3 point{0};
    Vector3 normal{0};
    float distance = 0;           // metres from the ray's origin
    Collider* collider = nullptr; // valid for the frame of the query
    Transform* transform() const { return collider ? collider->transform() : nullptr; }
    Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
};

class Physics {
public:
    // Every layer.
    static constexpr int AllLayers = ~0;
    static constexpr Vector3 kDefaultGravity{0, -9.81f, 0};
    // Acceleration of bodies that use gravity, in m/s²; back to the default at Engine::Reset().
    static inline Vector3 gravity = kDefaultGravity;

    // Fills `results` with the live colliders, triggers included, on the layers of `layerMask`
    // that overlap the ball; returns how many it stored (at most the buffer's size).
    static int OverlapSphereNonAlloc(const Vector3& position, float radius, std::span<Collider*> results,
                                     int layerMask = AllLayers);
    // The nearest live collider, triggers included, on the layers of `layerMask` that the ray
    // enters within maxDistance. A collider the ray starts inside is not hit.
    static bool Raycast(const Ray& ray, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        int layerMask = AllLayers);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        int layerMask = AllLayers) {
        return Raycast(Ray{origin, direction}, hit, maxDistance, layerMask);
    }
    // Brings every collider up to its transform's placement now. Queries and fixed steps do this
    // themselves; it is here for code that wants the cost at a moment of its choosing.
    static void SyncTransforms();
};

// Registers Collider, SphereCollider, BoxCollider, CapsuleCollider and Rigidbody with the type
// registry, so data files can author them. Call once at start-up, before loading data.
void RegisterPhysicsTypes();
// Hooks the simulation (bodies, then trigger callbacks) into the engine's fixed step.
void RegisterPhysicsSystem();

} // namespace engine
