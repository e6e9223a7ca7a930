/*
 * Keeps the settings of sphere, box and capsule colliders, tells PhysicsWorld when they change and
 * turns them into world-space shapes. Setters store the new value before they notify the world,
 * and a changed trigger flag or shape is passed on only while proxy_ holds a slot (zero or more).
 * WorldShape splits the transform's matrix into a frame and hands it to the subclass's
 * ComputeShape. UnitInertia takes its sizes from a world shape, not from the fields, so scale is
 * already in them.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Types.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

namespace {
bool ObjectActive(const Component& c) {
    return c.gameObject() && c.gameObject()->activeInHierarchy();
}
float MaxOf(const Vector3& v) {
    return std::max(v.x, std::max(v.y, v.z));
}
} // namespace

Collider::~Collider() {
    // The derived part is already destroyed here, so Unregister must not reach ComputeShape or
    // UnitInertia, which are pure virtual at this level.
    if (proxy_ >= 0) PhysicsWorld::Instance().Unregister(*this, /*teardown=*/true);
}

void Collider::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // On an inactive object only the flag is set; OnComponentEnable reads it and registers later.
    if (value && ObjectActive(*this))
        PhysicsWorld::Instance().Register(*this);
    else if (!value)
        PhysicsWorld::Instance().Unregister(*this);
}

void Collider::SetIsTrigger(bool value) {
    if (isTrigger_ == value) return;
    isTrigger_ = value;
    if (proxy_ >= 0) PhysicsWorld::Instance().TriggerChanged(*this);
}

void Collider::SetCenter(const Vector3& value) {
    center_ = value;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (proxy_ >= 0) PhysicsWorld::Instance().ShapeChanged(*this);
}

void Collider::OnComponentEnable() {
    if (enabled_) PhysicsWorld::Instance().Register(*this);
}

void Collider::OnComponentDisable() {
    PhysicsWorld::Instance().Unregister(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    // A live collider takes the world's answer; without a slot the parents are searched instead.
    if (proxy_ >= 0) return PhysicsWorld::Instance().AttachedBody(*this);
    return GetComponentInParent<Rigidbody>();
}

geom::WorldShape Collider::WorldShape() const {
    const Transform* t = transform();
    // Without a transform the default frame (zero origin, unit scale) leaves the shape in local
    // coordinates.
    return ComputeShape(t ? geom::Frame::FromMatrix(t->localToWorldMatrix()) : geom::Frame{});
}

Bounds Collider::bounds() const {
    geom::Aabb box = WorldShape().Bounds();
    return Bounds((box.lo + box.hi) * 0.5f, box.hi - box.lo);
}

void Collider::Describe(TypeBuilder<Collider>& t) {
    t.Field("enabled", &Collider::enabled_)
        .Field("isTrigger", &Collider::isTrigger_)
        .Field("center", &Collider::center_);
}

// ---------------------------------------------------------------- SphereCollider

void SphereCollider::SetRadius(float value) {
    radius_ = value;
    ShapeChanged();
}

geom::WorldShape SphereCollider::ComputeShape(const geom::Frame& f) const {
    // Scales are column lengths and so not negative: radius 0.5 under scale (1, 3, 2) gives 1.5.
    return geom::WorldShape::Sphere(f.Point(center()), std::fabs(radius_) * MaxOf(f.scale));
}

Vector3 SphereCollider::UnitInertia(const geom::WorldShape& s) const {
    return Vector3(0.4f * s.radius * s.radius);
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    t.Field("radius", &SphereCollider::radius_);
}

// ---------------------------------------------------------------- BoxCollider

void BoxCollider::SetSize(const Vector3& value) {
    size_ = value;
    ShapeChanged();
}

geom::WorldShape BoxCollider::ComputeShape(const geom::Frame& f) const {
    return geom::WorldShape::Box(f.Point(center()), f.axes, glm::abs(size_) * f.scale * 0.5f);
}

Vector3 BoxCollider::UnitInertia(const geom::WorldShape& s) const {
    Vector3 d = s.halfExtents * 2.0f, d2 = d * d;
    // Solid box about its centre: sizes (1, 2, 3) give (4 + 9) / 12 about x.
    return Vector3(d2.y + d2.z, d2.x + d2.z, d2.x + d2.y) / 12.0f;
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
    t.Field("size", &BoxCollider::size_);
}

// ---------------------------------------------------------------- CapsuleCollider

void CapsuleCollider::SetRadius(float value) {
    radius_ = value;
    ShapeChanged();
}
void CapsuleCollider::SetHeight(float value) {
    height_ = value;
    ShapeChanged();
}
void CapsuleCollider::SetDirection(int value) {
    direction_ = std::clamp(value, 0, 2);
    ShapeChanged();
}

geom::WorldShape CapsuleCollider::ComputeShape(const geom::Frame& f) const {
    const glm::mat3& axes = f.axes;
    const Vector3& scale = f.scale;
    // Describe exposes the field itself, so a value may arrive without SetDirection's clamp; as an
    // index it must be 0 to 2.
    const int axis = std::clamp(direction_, 0, 2);
    const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    const float r = std::fabs(radius_) * across;
    // Half the inner segment: height 2 and radius 0.5 at unit scale leave 0.5. A height below the
    // diameter gives 0, a plain ball.
    const float half = std::max(0.0f, std::fabs(height_) * scale[axis] * 0.5f - r);
    const Vector3 c = f.Point(center());
    return geom::WorldShape::Capsule(c - axes[axis] * half, c + axes[axis] * half, r);
}

Vector3 CapsuleCollider::UnitInertia(const geom::WorldShape& s) const {
    // As a box of the capsule's outer size: close enough for how items tumble.
    const int axis = std::clamp(direction_, 0, 2);
    Vector3 d(2 * s.radius);
    d[axis] = glm::length(s.b - s.a) + 2 * s.radius;
    Vector3 d2 = d * d;
    return Vector3(d2.y + d2.z, d2.x + d2.z, d2.x + d2.y) / 12.0f;
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
    t.Field("radius", &CapsuleCollider::radius_)
        .Field("height", &CapsuleCollider::height_)
        .Field("direction", &CapsuleCollider::direction_);
}

} // namespace engine
