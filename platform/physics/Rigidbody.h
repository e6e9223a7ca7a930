// Rigid bodies: the physics world moves a dynamic body by gravity, drag and the forces added to it,
// and makes it land on static and kinematic colliders; a kinematic body stays where its transform
// puts it. A body carries the colliders on its own object and on children without a body of their
// own.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/EnumNames.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace engine {

class PhysicsWorld;

// How AddForce and AddTorque apply their vector.
enum class ForceMode {
    Force,         // newtons (N m for torque), spread over the next fixed step; scaled by mass
    Acceleration,  // m/s² (rad/s²) over the next fixed step; ignores mass
    Impulse,       // N s, applied at once at the next fixed step; scaled by mass
    VelocityChange // m/s (rad/s), applied at once at the next fixed step; ignores mass
};

// Axes along which a body may not move or turn (world axes).
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) != 0;
}

class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    // Mass in kilograms (kept above zero).
    float mass() const { return mass_; }
    void SetMass(float value);
    // Linear drag: the share of velocity lost per second.
    float drag() const { return drag_; }
    void SetDrag(float value) { drag_ = value < 0 ? 0 : value; }
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float value) { angularDrag_ = value < 0 ? 0 : value; }
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool value);
    // A kinematic body is not moved by physics; dynamic bodies land on it like on a static collider.
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool value);
    RigidbodyConstraints constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints value) { constraints_ = value; }

    // World velocity in m/s.
    Vector3 velocity() const { return velocity_; }
    void SetVelocity(const Vector3& value);
    // World angular velocity in rad/s.
    Vector3 angularVelocity() const { return angularVelocity_; }
    void SetAngularVelocity(const Vector3& value);

    // World placement of the body (its transform's).
    Vector3 position() const;
    Quaternion rotation() const;

    // Adds a force in world axes for the next fixed step (ignored while kinematic or not live).
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    // The same with the force in the body's own axes.
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    // Adds a torque in world axes for the next fixed step.
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    // The same with the torque in the body's own axes.
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

    // A sleeping body is not simulated until something wakes it (a force, a new velocity, a move
    // of its transform, a change of what it rests on).
    bool IsSleeping() const { return sleeping_; }
    void Sleep();
    void WakeUp();

    static void Describe(TypeBuilder<Rigidbody>& t);

protected:
    void OnComponentEnable() override;
    void OnComponentDisable() override;

private:
    friend class PhysicsWorld;
    bool Live() const { return body_ >= 0; }
    bool HasPendingForces() const;
    void ClearPendingForces();

    // Read by every fixed step, kept together in the first cache lines and in the order the
    // step reads them; the pending forces come last as most steps have none.
    bool isKinematic_ = false;
    bool sleeping_ = false;
    bool pending_ = false; // a force or torque was added since the last clear
    bool poseKnown_ = false;
    bool useGravity_ = true;
    bool soleBody_ = true; // no other live body on its object
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    int quietSteps_ = 0; // consecutive slow fixed steps, towards sleeping
    int32_t body_ = -1;  // slot in the physics world while live
    Vector3 velocity_{0};
    Vector3 angularVelocity_{0};

    // Where the world last put the body, so the next step need not read the transform back.
    Vector3 posePosition_{0};
    Quaternion poseRotation_{1, 0, 0, 0};
    glm::mat3 poseAxes_{1.0f}; // poseRotation_ as a matrix
    uint64_t poseStamp_ = 0;
    Transform* poseTransform_ = nullptr; // the body's transform, while live

    std::vector<uint32_t> proxies_; // the world's proxies of the colliders this body carries
    // Last step's contact impulses, to start the next solve from (N s): at most as many as a solve
    // takes, kept in the body rather than behind a pointer.
    struct ContactMemory {
        uint64_t key;
        float jn, jt1, jt2;
    };
    static constexpr size_t kRemembered = 16;
    uint8_t remembered_ = 0;
    uint8_t solveRounds_ = 0; // iterations its last contact solve took (whom it is solved with)
    // The obstacles found near the body at a step: the cells searched, the obstacle grid's version
    // then, and the proxies (count 0xFF: too many to keep). Valid while both stay the same.
    struct NearObstacles {
        int x0 = 0, z0 = 0, x1 = -1, z1 = -1;
        uint64_t version = 0;
        uint8_t count = 0xFF;
        uint32_t ids[6] = {};
    };
    NearObstacles near_;
    ContactMemory contactMemory_[kRemembered];

    // Pending for the next fixed step, per force mode.
    Vector3 force_{0}, acceleration_{0}, impulse_{0}, velocityChange_{0};
    Vector3 torque_{0}, angularAcceleration_{0}, angularImpulse_{0}, angularVelocityChange_{0};
};

} // namespace engine

WC_ENUM_NAMES(engine::RigidbodyConstraints, engine::RigidbodyConstraints::None,
              engine::RigidbodyConstraints::FreezePositionX, engine::RigidbodyConstraints::FreezePositionY,
              engine::RigidbodyConstraints::FreezePositionZ, engine::RigidbodyConstraints::FreezeRotationX,
              engine::RigidbodyConstraints::FreezeRotationY, engine::RigidbodyConstraints::FreezeRotationZ,
              engine::RigidbodyConstraints::FreezePosition, engine::RigidbodyConstraints::FreezeRotation,
              engine::RigidbodyConstraints::FreezeAll)
