/*
 * Holds the state callers set on a body and passes changes on to the physics world. The slot body_
 * tells whether the body is live: enabling asks the world to add it, disabling or destruction to
 * remove it, and the other calls into the world are skipped while the slot is negative. Forces and
 * torques pile up in one vector per mode until ClearPendingForces empties them. Changes that could
 * set a resting body moving also wake it.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>

#include "platform/engine/FieldTraits.h"
#include "platform/engine/Types.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

namespace {
bool IsZero(const Vector3& v) {
    return v.x == 0 && v.y == 0 && v.z == 0;
}
} // namespace

Rigidbody::~Rigidbody() {
    if (body_ >= 0) PhysicsWorld::Instance().RemoveBody(*this, /*teardown=*/true);
}

void Rigidbody::OnComponentEnable() {
    PhysicsWorld::Instance().AddBody(*this);
}
void Rigidbody::OnComponentDisable() {
    PhysicsWorld::Instance().RemoveBody(*this);
}

// Zero and negative values, such as -5, are stored as 1e-7.
void Rigidbody::SetMass(float value) {
    mass_ = std::max(value, 1e-7f);
}

void Rigidbody::SetUseGravity(bool value) {
    if (useGravity_ == value) return;
    useGravity_ = value;
    WakeUp();
}

// The flag changes before the world is told, so KinematicChanged finds the new mode on the body.
// Forces queued under the old mode are dropped, and the count towards sleeping starts again.
void Rigidbody::SetIsKinematic(bool value) {
    if (isKinematic_ == value) return;
    isKinematic_ = value;
    ClearPendingForces();
    quietSteps_ = 0;
    if (body_ >= 0) PhysicsWorld::Instance().KinematicChanged(*this);
}

// A zero velocity does not wake the body, so stopping a sleeping one leaves it asleep.
void Rigidbody::SetVelocity(const Vector3& value) {
    velocity_ = value;
    if (!IsZero(value)) WakeUp();
}

void Rigidbody::SetAngularVelocity(const Vector3& value) {
    angularVelocity_ = value;
    if (!IsZero(value)) WakeUp();
}

Vector3 Rigidbody::position() const {
    return transform() ? transform()->position() : Vector3(0);
}
Quaternion Rigidbody::rotation() const {
    return transform() ? transform()->rotation() : Quat::identity;
}

// Calls add up within a mode: two forces of (0, 10, 0) leave force_ at (0, 20, 0).
void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (body_ < 0 || isKinematic_) return;
    switch (mode) {
    case ForceMode::Force:
        force_ += force;
        break;
    case ForceMode::Acceleration:
        acceleration_ += force;
        break;
    case ForceMode::Impulse:
        impulse_ += force;
        break;
    case ForceMode::VelocityChange:
        velocityChange_ += force;
        break;
    }
    pending_ = true;
    WakeUp();
}

// Uses the rotation at the time of the call: turning the body afterwards does not turn the queued
// force.
void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
    AddForce(rotation() * force, mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (body_ < 0 || isKinematic_) return;
    switch (mode) {
    case ForceMode::Force:
        torque_ += torque;
        break;
    case ForceMode::Acceleration:
        angularAcceleration_ += torque;
        break;
    case ForceMode::Impulse:
        angularImpulse_ += torque;
        break;
    case ForceMode::VelocityChange:
        angularVelocityChange_ += torque;
        break;
    }
    pending_ = true;
    WakeUp();
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) {
    AddTorque(rotation() * torque, mode);
}

// pending_ only says that something was added, so the sums are checked too: +5 and -5 on one axis
// cancel out and count as nothing pending.
bool Rigidbody::HasPendingForces() const {
    if (!pending_) return false;
    return !IsZero(force_) || !IsZero(acceleration_) || !IsZero(impulse_) || !IsZero(velocityChange_) ||
           !IsZero(torque_) || !IsZero(angularAcceleration_) || !IsZero(angularImpulse_) ||
           !IsZero(angularVelocityChange_);
}

void Rigidbody::ClearPendingForces() {
    force_ = acceleration_ = impulse_ = velocityChange_ = Vector3(0);
    torque_ = angularAcceleration_ = angularImpulse_ = angularVelocityChange_ = Vector3(0);
    pending_ = false;
}

void Rigidbody::Sleep() {
    if (body_ >= 0) PhysicsWorld::Instance().SleepBody(*this);
}

void Rigidbody::WakeUp() {
    if (body_ >= 0) PhysicsWorld::Instance().WakeBody(*this);
}

void Rigidbody::Describe(TypeBuilder<Rigidbody>& t) {
    t.Field("mass", &Rigidbody::mass_)
        .Field("drag", &Rigidbody::drag_)
        .Field("angularDrag", &Rigidbody::angularDrag_)
        .Field("useGravity", &Rigidbody::useGravity_)
        .Field("isKinematic", &Rigidbody::isKinematic_)
        .Field("constraints", &Rigidbody::constraints_);
}

} // namespace engine
