// Colliders: sphere, box and capsule shapes on game objects. A live collider (enabled, on an
// object active in the hierarchy) sits in the physics world: overlap queries and ray casts find
// it, triggers report what enters them, and solid ones stop falling rigid bodies.
#pragma once

#include <cstdint>

#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"
#include "platform/physics/Geometry.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;

class Collider : public Component {
public:
    ~Collider() override;

    // An enabled collider takes part in physics while its object is active in the hierarchy.
    // Switching it off ends its trigger contacts without an exit.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // A trigger reports overlaps and never stops a body.
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool value);
    // Centre of the shape in the object's local space.
    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& value);

    // The rigid body that carries this collider: on its own object or the nearest parent that has
    // a live one; null when none does.
    Rigidbody* attachedRigidbody() const;
    // World-space bounds of the shape as placed now.
    Bounds bounds() const;
    // The shape as placed now by the object's transform.
    geom::WorldShape WorldShape() const;

    static void Describe(TypeBuilder<Collider>& t);

protected:
    void OnComponentEnable() override;
    void OnComponentDisable() override;
    // The shape in world space for the object's placement.
    virtual geom::WorldShape ComputeShape(const geom::Frame& frame) const = 0;
    // Inertia per kilogram about the shape's own axes, for the body that carries it (kg m² / kg).
    virtual Vector3 UnitInertia(const geom::WorldShape& shape) const = 0;
    // Tells the physics world that the shape's parameters changed.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    bool enabled_ = true;
    bool isTrigger_ = false;
    Vector3 center_{0};
    int32_t proxy_ = -1; // slot in the physics world while live
};

class SphereCollider : public Collider {
public:
    // Radius in the object's local units; world radius scales by the largest axis scale.
    float radius() const { return radius_; }
    void SetRadius(float value);

    static void Describe(TypeBuilder<SphereCollider>& t);

protected:
    geom::WorldShape ComputeShape(const geom::Frame& frame) const override;
    Vector3 UnitInertia(const geom::WorldShape& shape) const override;

private:
    float radius_ = 0.5f;
};

class BoxCollider : public Collider {
public:
    // Full size along each local axis.
    Vector3 size() const { return size_; }
    void SetSize(const Vector3& value);

    static void Describe(TypeBuilder<BoxCollider>& t);

protected:
    geom::WorldShape ComputeShape(const geom::Frame& frame) const override;
    Vector3 UnitInertia(const geom::WorldShape& shape) const override;

private:
    Vector3 size_{1, 1, 1};
};

class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float value);
    // Full height including both round ends, along the direction axis.
    float height() const { return height_; }
    void SetHeight(float value);
    // Local axis the capsule runs along: 0 = x, 1 = y, 2 = z.
    int direction() const { return direction_; }
    void SetDirection(int value);

    static void Describe(TypeBuilder<CapsuleCollider>& t);

protected:
    geom::WorldShape ComputeShape(const geom::Frame& frame) const override;
    Vector3 UnitInertia(const geom::WorldShape& shape) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

} // namespace engine
