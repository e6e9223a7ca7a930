// The object model: game objects with a transform and components; behaviours with the hooks
// that the engine calls in its frame order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {

class GameObject;
class Transform;
class Scene;
class Collider;
class Routine;
struct TypeDesc;

// A part of a game object. Engine-side components (colliders, renderers) and the game's
// behaviours derive from it.
class Component;
// The engine's view of a component's kind.
class Behaviour;
struct EngineAccess {
    static bool IsBehaviour(const Component& c);
    // c as a behaviour, without a dynamic cast (this runs for every component at every activation).
    static Behaviour* AsBehaviour(Component* c);
};

class Component : public Object {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const TypeDesc* Type() const { return type_; }
    // 1 + the registered class's TypeDesc::id, or 0 for a class that was never registered.
    size_t TypeSlot() const { return typeSlot_; }

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

protected:
    friend class Engine;
    friend class GameObject;
    friend struct EngineAccess;
    // Engine-side notifications for components that are not behaviours (colliders register with
    // physics, renderers with the renderer): called when the component becomes live or stops.
    virtual void OnComponentEnable() {}
    virtual void OnComponentDisable() {}
    virtual bool IsBehaviour() const { return false; }

private:
    GameObject* gameObject_ = nullptr;
    const TypeDesc* type_ = nullptr;
    size_t typeSlot_ = 0;
    bool notifiedLive_ = false; // OnComponentEnable ran and OnComponentDisable has not yet
};

// A component with an `enabled` switch and the hooks. Hooks are called only by the engine.
class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Starts a routine owned by this behaviour; it runs until its first wait before this returns.
    // Starting one on an inactive object does nothing and logs.
    int StartRoutine(Routine routine);
    void StopRoutine(int id);
    void StopAllRoutines();

    bool awoken() const { return awoken_; }
    bool started() const { return started_; }
    // Rises whenever any behaviour's enabled switch changes.
    static uint64_t EnabledStamp() { return enabledStamp_; }

protected:
    friend class Engine;
    friend class GameObject;
    friend class Physics;
    friend class PhysicsWorld;
    template <typename T>
    friend struct TriggerHooks;
    template <typename T>
    friend struct FrameHooks;
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool) {}
    bool IsBehaviour() const override { return true; }

private:
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;    // OnEnable ran and OnDisable has not yet
    unsigned char frameHooks_ = 0; // FrameHook bits this class overrides
    unsigned char inLists_ = 0;    // FrameHook bits of the update lists that hold it now
    int listIndex_ = -1;           // slot in the engine's behaviour list
    uint64_t order_ = 0;           // creation order: the order in which updates reach it
    static inline uint64_t enabledStamp_ = 0;
};

// The per-frame hooks that the engine calls from its update lists, as bits.
enum FrameHook : unsigned char {
    kFixedUpdateHook = 1,
    kUpdateHook = 2,
    kLateUpdateHook = 4,
    kAllFrameHooks = 7,
};

// Whether behaviour class T may do anything in its trigger hooks: false only when T and its bases
// below Behaviour override none of OnTriggerEnter, OnTriggerStay and OnTriggerExit, so that a
// trigger callback would only run the empty defaults. (An override that cannot be seen from here,
// being protected or private, counts as one.)
template <typename T>
struct TriggerHooks {
    using Hook = void (Behaviour::*)(Collider&);
    static constexpr bool OnlyDefaults() {
        if constexpr (requires {
                          &T::OnTriggerEnter;
                          &T::OnTriggerStay;
                          &T::OnTriggerExit;
                      })
            return std::is_same_v<decltype(&T::OnTriggerEnter), Hook> &&
                   std::is_same_v<decltype(&T::OnTriggerStay), Hook> &&
                   std::is_same_v<decltype(&T::OnTriggerExit), Hook>;
        else
            return false;
    }
    static constexpr bool value = !OnlyDefaults();
};

// Which per-frame hooks behaviour class T overrides (FrameHook bits), as TriggerHooks tells for
// the trigger hooks: the engine's update lists hold only behaviours whose class may do something
// in that hook. (An override that cannot be seen from here counts as one.)
template <typename T>
struct FrameHooks {
    using Hook = void (Behaviour::*)();
    static constexpr unsigned char Mask() {
        unsigned char m = 0;
        if constexpr (requires { &T::FixedUpdate; }) {
            if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), Hook>) m |= kFixedUpdateHook;
        } else {
            m |= kFixedUpdateHook;
        }
        if constexpr (requires { &T::Update; }) {
            if constexpr (!std::is_same_v<decltype(&T::Update), Hook>) m |= kUpdateHook;
        } else {
            m |= kUpdateHook;
        }
        if constexpr (requires { &T::LateUpdate; }) {
            if constexpr (!std::is_same_v<decltype(&T::LateUpdate), Hook>) m |= kLateUpdateHook;
        } else {
            m |= kLateUpdateHook;
        }
        return m;
    }
    static constexpr unsigned char value = Mask();
};

class Transform : public Component {
public:
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p) {
        localPosition_ = p;
        MarkDirty();
    }
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s) {
        localScale_ = s;
        MarkDirty();
    }
    Vector3 localEulerAngles() const { return Quat::ToEuler(localRotation_); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quat::Euler(e)); }

    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return Quat::ToEuler(rotation()); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Quat::Euler(e)); }
    // World scale, ignoring shear.
    Vector3 lossyScale() const;
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 forward() const { return rotation() * Vec3::forward; }
    Vector3 right() const { return rotation() * Vec3::right; }
    Vector3 up() const { return rotation() * Vec3::up; }

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }
    Vector3 TransformVector(const Vector3& v) const;

    void Translate(const Vector3& delta, bool worldSpace = false);
    void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);
    void LookAt(const Vector3& worldPoint, const Vector3& worldUp = Vec3::up);
    void LookAt(const Transform& target, const Vector3& worldUp = Vec3::up) {
        LookAt(target.position(), worldUp);
    }

    Transform* parent() const { return parent_; }
    Transform* root() const;
    // Re-parents; with worldPositionStays the world placement is kept, else the local one.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const { return children_.at(static_cast<size_t>(index)); }
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // Finds a descendant by a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* other) const;
    // Rises whenever the world placement of this transform may have changed.
    uint64_t changeStamp() const { return changeStamp_; }
    // The latest change stamp given to any transform: unchanged means nothing moved since.
    static uint64_t LastChangeStamp() { return stampCounter_; }
    // Arms the watch of a transform whose placement was just read by someone who follows it (a
    // collider sits on it): its next change, and only that one until it is armed again, counts one
    // in WatchedChangeCount(). So that count stays put while only unwatched transforms move, and
    // rises by one per watched transform that moved since it was read.
    void ArmWatch() const { watch_ = 1; }
    static uint64_t WatchedChangeCount() { return watchedCounter_; }
    // Whether the world matrix is the parent's times the unit matrix: a child whose kept local
    // matrix is the unit one (at its parent's origin, unturned, unscaled). Where the parent's matrix
    // is finite, this one then holds the parent's numbers, but for the signs of its zeros.
    bool AtParentOrigin() const { return parent_ && !localDirty_ && localUnit_; }
    // For a follower that works out what it needs of the world matrix from the local placements
    // itself: the matrix counts as read (the next move of a parent stamps this transform, as after a
    // read) but is worked out only when someone reads it, to the same numbers.
    void CountAsRead() const {
        if (!dirty_) return;
        dirty_ = false;
        stale_ = true;
    }
    // Asks for the cache lines that a read or a write of the local placement touches, ahead of a
    // loop reaching this transform.
    void PrefetchPlacement() const {
        __builtin_prefetch(&localPosition_, 1);
        __builtin_prefetch(&children_, 1);
        __builtin_prefetch(&changeStamp_, 1);
    }
    // The same for a read of the world matrix of a child whose parent moved: its flags, its kept
    // local matrix and the world matrix it writes.
    void PrefetchWorldMatrix() const {
        __builtin_prefetch(&parent_);
        __builtin_prefetch(&world_, 1);
        __builtin_prefetch(reinterpret_cast<const char*>(&world_) + 63, 1);
        __builtin_prefetch(&local_);
        __builtin_prefetch(reinterpret_cast<const char*>(&local_) + 63);
        __builtin_prefetch(&changeStamp_, 1);
    }

    // The same for a follower that counts the world matrix as read (CountAsRead): the parent link,
    // the flags and the stamp.
    void PrefetchFlags() const {
        __builtin_prefetch(&parent_);
        __builtin_prefetch(&changeStamp_, 1);
    }

    // The same for a read of the world position: the parent link, the local position of a root,
    // and the dirty flag and translation of a child's world matrix.
    void PrefetchPosition() const {
        __builtin_prefetch(&localPosition_);
        __builtin_prefetch(&parent_);
        __builtin_prefetch(&world_[3]);
        __builtin_prefetch(&dirty_);
    }

private:
    friend class GameObject;
    friend class Engine;
    // The local placement changed: its matrix and the world matrix are worked out anew when next
    // read, the world matrices below too.
    void MarkDirty() {
        localDirty_ = true;
        MarkWorldDirty();
    }
    // The world matrix is worked out anew when next read, here and below (children already marked
    // stop the walk: their own children were marked with them).
    void MarkWorldDirty() {
        dirty_ = true;
        changeStamp_ = ++stampCounter_;
        const bool armed = watch_ == 1;
        watchedCounter_ += armed;
        watch_ += armed;
        if (!children_.empty()) MarkChildrenDirty();
    }
    void MarkChildrenDirty();
    // The matrix of the local placement alone: translation, rotation, scale.
    Matrix4x4 LocalMatrix() const;
    Vector3 localPosition_{0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable Matrix4x4 world_{1};
    // A child's local matrix, kept while its local placement stays (a root's is its world matrix):
    // a move of the parent then costs the child one matrix product.
    mutable Matrix4x4 local_{1};
    mutable bool dirty_ = true;
    mutable bool localDirty_ = true;
    mutable bool localUnit_ = false; // local_ is the unit matrix (while localDirty_ is false)
    // Counted as read since the last change, but world_ not worked out yet (see CountAsRead).
    mutable bool stale_ = false;
    mutable uint8_t watch_ = 0; // 0 unwatched, 1 armed, 2 changed since armed
    uint64_t changeStamp_ = 0;
    static inline uint64_t stampCounter_ = 0;
    static inline uint64_t watchedCounter_ = 0;
};

// The cast behind the component look-ups: what dynamic_cast<T*> answers, remembered per pair
// of (registered class, T) so that a look-up costs an array read instead of a walk of the
// run-time type information. Components of unregistered classes fall back to dynamic_cast.
// Look-ups run on the main thread only.
template <typename T>
struct ComponentCast {
    static T* From(Component* c) {
        if constexpr (std::is_same_v<T, Component>) {
            return c;
        } else {
            const size_t slot = c->TypeSlot();
            if (!slot) return dynamic_cast<T*>(c);
            if (slot >= known_.size()) known_.resize(slot + 1, -1);
            signed char& k = known_[slot];
            if (k < 0) k = dynamic_cast<T*>(c) ? 1 : 0;
            if (!k) return nullptr;
            if constexpr (std::is_base_of_v<Component, T>)
                return static_cast<T*>(c);
            else
                return dynamic_cast<T*>(c); // an interface beside Component
        }
    }
    // True when a component of that type slot is known not to be a T, told without reading the
    // component (slot 0, an unregistered class, is never known).
    static bool KnownNot(size_t slot) {
        if constexpr (std::is_same_v<T, Component>) {
            return false;
        } else {
            return slot && slot < known_.size() && known_[slot] == 0;
        }
    }
    // True when a component of that type slot is known to be a T, told without reading the
    // component: a look-up for a T derived from Component then hands out the pointer it holds
    // and leaves the component unread.
    static bool KnownIs(size_t slot) {
        if constexpr (std::is_same_v<T, Component>) {
            return true;
        } else {
            return slot && slot < known_.size() && known_[slot] == 1;
        }
    }

private:
    static inline std::vector<signed char> known_{}; // by type slot: -1 not yet asked, 0 no, 1 yes
};

class GameObject : public Object {
public:
    explicit GameObject(std::string objectName = "GameObject");
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // A new active object at the root of the active scene.
    static GameObject* Create(std::string objectName = "GameObject", Scene* scene = nullptr);

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    template <typename T>
    T* AddComponent();
    Component* AddComponent(const TypeDesc& type);
    // The look-ups tell the components that are not a T by the type slots the object keeps, so
    // that only the one that matches is read, and not even that one once its class is known to
    // be a T.
    template <typename T>
    T* GetComponent() const {
        const size_t n = components_.size();
        for (size_t i = 0; i < n; ++i) {
            const size_t slot = InlineSlot(i);
            if (ComponentCast<T>::KnownNot(slot)) continue;
            Component* c = components_[i].get();
            if constexpr (std::is_base_of_v<Component, T>)
                if (ComponentCast<T>::KnownIs(slot)) return static_cast<T*>(c);
            if (auto* t = ComponentCast<T>::From(c)) return t;
        }
        return nullptr;
    }
    template <typename T>
    void GetComponents(std::vector<T*>& out) const {
        const size_t n = components_.size();
        for (size_t i = 0; i < n; ++i) {
            const size_t slot = InlineSlot(i);
            if (ComponentCast<T>::KnownNot(slot)) continue;
            Component* c = components_[i].get();
            if constexpr (std::is_base_of_v<Component, T>) {
                if (ComponentCast<T>::KnownIs(slot)) {
                    out.push_back(static_cast<T*>(c));
                    continue;
                }
            }
            if (auto* t = ComponentCast<T>::From(c)) out.push_back(t);
        }
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Rises whenever a component is added to or removed from any object.
    static uint64_t ComponentsStamp() { return componentsStamp_; }
    // Rises whenever an object joins, leaves or moves within a tree or a scene's list of roots,
    // and whenever a scene comes or goes.
    static uint64_t HierarchyStamp() { return hierarchyStamp_; }
    // Rises whenever an object becomes active or inactive in the hierarchy.
    static uint64_t ActivityStamp() { return activityStamp_; }
    // Path of names from the scene root, "A/B/C".
    std::string Path() const;

private:
    friend class Engine;
    friend class Transform;
    friend class Scene;
    friend class Behaviour;
    Component* Attach(std::unique_ptr<Component> c, const TypeDesc* type);
    // Takes the component at index i out of the list (it is not freed here).
    std::unique_ptr<Component> Detach(size_t i);
    void UpdateActiveInHierarchy(bool parentActive, std::vector<GameObject*>& changed);
    void SetSceneRecursive(Scene* s);
    // The type slot kept for component i, or 0 when it is not kept (0 also stands for an
    // unregistered class): a look-up then reads the component itself.
    size_t InlineSlot(size_t i) const { return i < kInlineSlots ? inlineSlots_[i] : 0; }
    // Writes the kept type slots of components i onwards anew from the list.
    void KeepSlotsFrom(size_t i);

    // What a look-up and an activity check read sit together on one cache line: the component
    // list, the type slots of its first components, the active flags and the transform.
    static constexpr size_t kInlineSlots = 12;
    alignas(64) std::vector<std::unique_ptr<Component>> components_;
    uint16_t inlineSlots_[kInlineSlots] = {};
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false; // false until placed in a live scene
    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    size_t ownerIndex_ = 0; // slot in the engine's object list

public:
    // (Declared after the engine's fields so that those start the object's second cache line.)
    int layer = 0;
    std::string tag = "Untagged";

private:
    static inline uint64_t componentsStamp_ = 0;
    static inline uint64_t hierarchyStamp_ = 0;
    static inline uint64_t activityStamp_ = 0;
};

// The registered description of a C++ type, or null when it was never registered.
const TypeDesc* FindTypeDesc(const std::type_info& type);

template <typename T>
T* GameObject::AddComponent() {
    return static_cast<T*>(Attach(std::make_unique<T>(), FindTypeDesc(typeid(T))));
}

inline bool EngineAccess::IsBehaviour(const Component& c) {
    return c.IsBehaviour();
}
inline Behaviour* EngineAccess::AsBehaviour(Component* c) {
    return c && c->IsBehaviour() ? static_cast<Behaviour*>(c) : nullptr;
}

inline Transform* Component::transform() const {
    return gameObject_ ? gameObject_->transform() : nullptr;
}

template <typename T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <typename T>
T* Component::GetComponentInParent() const {
    return gameObject_ ? gameObject_->GetComponentInParent<T>() : nullptr;
}
template <typename T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentsInChildren<T>(includeInactive) : std::vector<T*>{};
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* c = GetComponent<T>()) return c;
    for (Transform* ch : transform_->children())
        if (auto* c = ch->gameObject()->GetComponentInChildren<T>(includeInactive)) return c;
    return nullptr;
}
template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    // Depth-first in sibling order.
    auto walk = [&](auto&& self, const GameObject* g) -> void {
        if (!includeInactive && !g->activeInHierarchy_) return;
        g->GetComponents<T>(out);
        for (Transform* ch : g->transform_->children())
            self(self, ch->gameObject());
    };
    walk(walk, this);
    return out;
}
template <typename T>
T* GameObject::GetComponentInParent() const {
    for (Transform* t = transform_; t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

} // namespace engine
