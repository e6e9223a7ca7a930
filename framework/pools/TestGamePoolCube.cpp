/*
 * Throws a cube upward with a random sideways drift each time the pool lends it, and hands it back
 * once it has fallen far enough. Awake caches the components that OnSpawned then uses, and either
 * may be absent.
 */
#include "framework/pools/TestGamePoolCube.h"

#include "framework/constants/Const.h"
#include "framework/pools/GamePool.h"
#include "platform/engine/Time.h"

namespace Orvane {

void TestGamePoolCube::Awake() {
    rigidbody_ = GetComponent<engine::Rigidbody>();
    meshRenderer_ = GetComponent<engine::MeshRenderer>();
}

void TestGamePoolCube::OnSpawned() {
    if (Constants::Generated::Materials* materials = Constants::Const::Materials();
        materials && !materials->cube.empty() && meshRenderer_) {
        const int pick = engine::Random::Range(0, static_cast<int>(materials->cube.size()));
        meshRenderer_->SetSharedMaterial(materials->cube[static_cast<size_t>(pick)]);
    }
    if (engine::Rigidbody* body = rigidbody_.Get()) {
        body->SetVelocity(engine::Vec3::zero);
        // A reused cube would otherwise keep the spin of its last flight, since only the linear
        // velocity is set again below.
        body->SetAngularVelocity(engine::Vec3::zero);
        const float a = engine::Random::Range(-10.0f, 10.0f);
        const float b = engine::Random::Range(-10.0f, 10.0f);
        body->SetVelocity(engine::Vec3::up * 10.0f + engine::Vec3::right * a + engine::Vec3::forward * b);
    }
}

void TestGamePoolCube::Update() {
    if (transform()->position().y >= -10.0f) return;
    engine::Ref<GamePool> pool = GamePool::Instance();
    // Despawn throws for an object the pool did not make, so a cube from elsewhere just keeps
    // falling.
    if (pool && pool->Owns(*gameObject())) pool->Despawn(transform());
}

} // namespace Orvane
