// A pooled test object: a cube thrown up when lent, back to the pool once it falls below -10.
#pragma once

#include "framework/pools/PoolableObject.h"
#include "platform/engine/Assets.h"
#include "platform/physics/Rigidbody.h"

namespace Orvane {

class TestGamePoolCube : public PoolableObject {
public:
    // Takes a random material of Const::Materials()->cube, clears the body's velocities and
    // throws it with up × 10 + right × a + forward × b m/s, a and b uniform in [-10, 10].
    void OnSpawned() override;

protected:
    // Caches the rigid body and the mesh renderer only: the cube never subscribes to the
    // level-destroy event.
    void Awake() override;
    void Start() override {}
    // Returns the cube to the game pool once it is below the height -10.
    void Update() override;

private:
    engine::Ref<engine::Rigidbody> rigidbody_;
    engine::Ref<engine::MeshRenderer> meshRenderer_;
};

} // namespace Orvane
