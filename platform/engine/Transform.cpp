// Transforms: local placement, the cached world matrix, parents and sibling order.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace engine {

namespace {

// The columns of a 4 x 4 matrix, four lanes each: glm's products below are worked out lane by lane
// in the order glm sums them, so the numbers are the same, four to an instruction.
using Lanes = float __attribute__((vector_size(16)));
struct Columns {
    Lanes c[4];
};
static_assert(sizeof(Matrix4x4) == sizeof(Columns));

[[gnu::always_inline]] inline Columns ColumnsOf(const Matrix4x4& m) {
    return std::bit_cast<Columns>(m);
}
[[gnu::always_inline]] inline Matrix4x4 MatrixOf(const Columns& c) {
    return std::bit_cast<Matrix4x4>(c);
}
template <int I>
[[gnu::always_inline]] inline Lanes Splat(const Lanes& v) {
    return __builtin_shufflevector(v, v, I, I, I, I);
}
// a * b: column j is ((a0 b[j][0] + a1 b[j][1]) + a2 b[j][2]) + a3 b[j][3]. (Written out column by
// column: a loop over the columns reads the lanes of b through memory.)
[[gnu::always_inline]] inline Lanes Column(const Columns& a, const Lanes& b) {
    return ((a.c[0] * Splat<0>(b) + a.c[1] * Splat<1>(b)) + a.c[2] * Splat<2>(b)) + a.c[3] * Splat<3>(b);
}
[[gnu::always_inline]] inline Columns Product(const Columns& a, const Columns& b) {
    return {{Column(a, b.c[0]), Column(a, b.c[1]), Column(a, b.c[2]), Column(a, b.c[3])}};
}

// 1 / sqrt(d) in floats, for the 32 squared lengths d nearest 1 (16 below it, 1 and 15 above it),
// as glm::normalize works it out: a root, then a division.
constexpr float kInverseLengths[32] = {
    0x1.000008p+0f, 0x1.000008p+0f, 0x1.000008p+0f, 0x1.000008p+0f, 0x1.000006p+0f, 0x1.000006p+0f,
    0x1.000006p+0f, 0x1.000006p+0f, 0x1.000004p+0f, 0x1.000004p+0f, 0x1.000004p+0f, 0x1.000004p+0f,
    0x1.000002p+0f, 0x1.000002p+0f, 0x1.000002p+0f, 0x1.000002p+0f, 0x1p+0f,        0x1p+0f,
    0x1.fffffcp-1f, 0x1.fffffcp-1f, 0x1.fffff8p-1f, 0x1.fffff8p-1f, 0x1.fffff4p-1f, 0x1.fffff4p-1f,
    0x1.fffffp-1f,  0x1.fffffp-1f,  0x1.ffffecp-1f, 0x1.ffffecp-1f, 0x1.ffffe8p-1f, 0x1.ffffe8p-1f,
    0x1.ffffe4p-1f, 0x1.ffffe4p-1f};
constexpr uint32_t kOneBits = 0x3f800000; // 1.0f

// glm::normalize(q), to the bit. What is set is nearly always normalised already (a step's new
// turn, an Euler angle's quaternion), its squared length within a few places of 1: the reciprocal
// of its length is then read off the table instead of waiting for a root and then a division.
[[gnu::always_inline]] inline Quaternion Normalized(const Quaternion& q) {
    const float d = glm::dot(q, q);
    const uint32_t at = std::bit_cast<uint32_t>(d) - (kOneBits - 16);
    if (at >= 32) return glm::normalize(q);
    const float inv = kInverseLengths[at];
    return Quaternion(q.w * inv, q.x * inv, q.y * inv, q.z * inv);
}

} // namespace

void Transform::MarkChildrenDirty() {
    for (Transform* c : children_)
        if (!c->dirty_) c->MarkWorldDirty();
}

void Transform::SetLocalRotation(const Quaternion& q) {
    localRotation_ = Normalized(q);
    MarkDirty();
}

// glm::translate(Matrix4x4(1), p) * glm::mat4_cast(r) * glm::scale(Matrix4x4(1), s), the same sums.
Matrix4x4 Transform::LocalMatrix() const {
    const Lanes e0{1, 0, 0, 0}, e1{0, 1, 0, 0}, e2{0, 0, 1, 0}, e3{0, 0, 0, 1};
    const Vector3& p = localPosition_;
    const Vector3& s = localScale_;
    const Columns translation{{e0, e1, e2, ((e0 * p.x + e1 * p.y) + e2 * p.z) + e3}};
    const Columns scale{{e0 * s.x, e1 * s.y, e2 * s.z, e3}};
    // glm::mat4_cast: the 3 x 3 rotation, its fourth row and column those of the unit matrix.
    const glm::mat3 r = glm::mat3_cast(localRotation_);
    const Columns rotation{{Lanes{r[0][0], r[0][1], r[0][2], 0}, Lanes{r[1][0], r[1][1], r[1][2], 0},
                            Lanes{r[2][0], r[2][1], r[2][2], 0}, e3}};
    return MatrixOf(Product(Product(translation, rotation), scale));
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    if (dirty_ || stale_) {
        if (!parent_) {
            world_ = LocalMatrix();
        } else {
            if (localDirty_) {
                local_ = LocalMatrix();
                localUnit_ = local_ == Matrix4x4(1.0f);
                localDirty_ = false;
            }
            world_ = MatrixOf(Product(ColumnsOf(parent_->localToWorldMatrix()), ColumnsOf(local_)));
        }
        dirty_ = false;
        stale_ = false;
    }
    return world_;
}

Vector3 Transform::position() const {
    if (!parent_) return localPosition_; // roots need no matrix
    return Vector3(localToWorldMatrix()[3]);
}

void Transform::SetPosition(const Vector3& p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

// As SetPosition(p) then SetRotation(q), to the same numbers and stamps: the position's change
// stamps this transform and the children whose matrices were read, the rotation's change stamps it
// once more (its watch has counted already, and the children are marked).
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    if (parent_) {
        SetPosition(p);
        SetRotation(q);
        return;
    }
    localPosition_ = p;
    localRotation_ = Normalized(q);
    MarkDirty();
    changeStamp_ = ++stampCounter_;
}

Vector3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    return Vector3(localToWorldMatrix() * Vector4(p, 1));
}
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(glm::inverse(localToWorldMatrix()) * Vector4(p, 1));
}
Vector3 Transform::TransformVector(const Vector3& v) const {
    return Vector3(localToWorldMatrix() * Vector4(v, 0));
}

void Transform::Translate(const Vector3& d, bool worldSpace) {
    SetPosition(position() + (worldSpace ? d : rotation() * d));
}

void Transform::Rotate(const Vector3& e, bool worldSpace) {
    if (worldSpace)
        SetRotation(Quat::Euler(e) * rotation());
    else
        SetLocalRotation(localRotation_ * Quat::Euler(e));
}

void Transform::LookAt(const Vector3& p, const Vector3& up) {
    Vector3 d = p - position();
    if (glm::length(d) < 1e-6f) return;
    SetRotation(Quat::LookRotation(d, up));
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : std::vector<Transform*>{};
    if (!parent_) {
        Scene* s = gameObject()->scene();
        if (!s) return 0;
        auto it = std::find(s->roots_.begin(), s->roots_.end(), gameObject());
        return static_cast<int>(it - s->roots_.begin());
    }
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    ++GameObject::hierarchyStamp_;
    if (parent_) {
        auto& list = parent_->children_;
        list.erase(std::find(list.begin(), list.end(), this));
        index = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + index, this);
    } else if (Scene* s = gameObject()->scene()) {
        auto& list = s->roots_;
        list.erase(std::find(list.begin(), list.end(), gameObject()));
        index = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + index, gameObject());
    }
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(1 << 30);
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view head = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject()->name == head) {
                next = c;
                break;
            }
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
    if (p == parent_) return;
    if (p && p->IsChildOf(this)) {
        Debug::LogError("Cannot make an object a child of its own descendant: " + gameObject()->name);
        return;
    }
    ++GameObject::hierarchyStamp_;
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    GameObject* go = gameObject();
    if (parent_) {
        auto& list = parent_->children_;
        list.erase(std::find(list.begin(), list.end(), this));
    } else {
        Engine::RemoveRoot(*go);
    }
    parent_ = p;
    if (p) {
        p->children_.push_back(this);
        if (p->gameObject()->scene() != go->scene()) go->SetSceneRecursive(p->gameObject()->scene());
    } else if (Scene* s = go->scene()) {
        s->roots_.push_back(go);
    }
    if (worldPositionStays) {
        localPosition_ = p ? p->InverseTransformPoint(wp) : wp;
        localRotation_ = Normalized(p ? glm::inverse(p->rotation()) * wr : wr);
        Vector3 ps = p ? p->lossyScale() : Vector3(1);
        localScale_ =
            Vector3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
    }
    MarkDirty();
    Engine::ActivateTree(*go);
}

} // namespace engine
