/*
 * Thin front for the physics world: queries and syncs are forwarded to the single PhysicsWorld
 * instance, which does the work. Registration makes the component types known, then hooks the
 * world's step into the engine's fixed-step phase. Both registration functions also touch the
 * instance, so it exists, with its reset listener, whichever runs first.
 */
#include "platform/physics/Physics.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

int Physics::OverlapSphereNonAlloc(const Vector3& position, float radius, std::span<Collider*> results,
                                   int layerMask) {
    return PhysicsWorld::Instance().OverlapSphere(position, radius, results, layerMask);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    return PhysicsWorld::Instance().Raycast(ray.origin, ray.direction, maxDistance, layerMask, hit);
}

void Physics::SyncTransforms() {
    PhysicsWorld::Instance().SyncTransforms();
}

void RegisterPhysicsTypes() {
    // Bases before the types that derive from them.
    RegisterType<Collider, Component>("Collider");
    RegisterType<SphereCollider, Collider>("SphereCollider");
    RegisterType<BoxCollider, Collider>("BoxCollider");
    RegisterType<CapsuleCollider, Collider>("CapsuleCollider");
    RegisterType<Rigidbody, Component>("Rigidbody");
    PhysicsWorld::Instance(); // hooks the world's reset into Engine::Reset
}

void RegisterPhysicsSystem() {
    static bool registered = false;
    // A repeated call must not add the system again, or each fixed step would advance the
    // simulation twice. The flag lasts for the life of the process.
    if (registered) return;
    registered = true;
    PhysicsWorld::Instance();
    Engine::AddSystem(Phase::FixedStep, "Physics",
                      [] { PhysicsWorld::Instance().Step(Time::fixedDeltaTime()); });
}

} // namespace engine
