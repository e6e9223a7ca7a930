// Game objects: their components, their active switch and their place in the scene.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Fault.h"
#include "platform/engine/Types.h"

namespace engine {

static Behaviour* AsBehaviour(Component* c) {
    return EngineAccess::AsBehaviour(c);
}

// The Transform goes in first, so it is component 0. The object is not yet active in the
// hierarchy, so attaching it runs no enable notification.
GameObject::GameObject(std::string objectName) {
    name = std::move(objectName);
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    Attach(std::move(t), FindTypeDesc(typeid(Transform)));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string objectName, Scene* scene) {
    if (!scene) scene = Engine::ActiveScene();
    if (!scene) scene = Engine::CreateScene("Untitled");
    GameObject* g = Engine::NewObject(std::move(objectName), scene, nullptr);
    Engine::ActivateTree(*g);
    return g;
}

// Takes ownership and links the component to this object before any hook runs, so Awake can
// already use gameObject() and its siblings. On an object that is not active in the hierarchy, no
// hook runs here.
Component* GameObject::Attach(std::unique_ptr<Component> c, const TypeDesc* type) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    // A component's description names its exact class (component look-ups rely on it); a class
    // made under a base's description gets its own, or none when it was never registered.
    if (type && std::type_index(typeid(*raw)) != type->type) type = FindTypeDesc(typeid(*raw));
    raw->type_ = type;
    // Shifted by one so that 0 is left to mean an unregistered class: id 0 gets slot 1.
    raw->typeSlot_ = type ? type->id + 1 : 0;
    components_.push_back(std::move(c));
    KeepSlotsFrom(components_.size() - 1);
    ++componentsStamp_;
    if (auto* b = AsBehaviour(raw)) Engine::RegisterBehaviour(*b);
    if (activeInHierarchy_) {
        if (auto* b = AsBehaviour(raw)) {
            b->awoken_ = true;
            Guarded(b, "Awake", [b] { b->Awake(); });
            // Awake may have switched the object or the behaviour off, so both are read again
            // before enabling.
            if (activeInHierarchy_ && b->enabled_) Engine::EnableBehaviour(*b, true);
        } else {
            raw->notifiedLive_ = true;
            raw->OnComponentEnable();
        }
    }
    return raw;
}

// Erasing shifts the later components down by one, so the kept slots are rewritten from i on. The
// caller owns the result, and dropping it frees the component.
std::unique_ptr<Component> GameObject::Detach(size_t i) {
    std::unique_ptr<Component> c = std::move(components_[i]);
    components_.erase(components_.begin() + static_cast<std::ptrdiff_t>(i));
    KeepSlotsFrom(i);
    ++componentsStamp_;
    return c;
}

// Entries past the end of the list are zeroed. With three components, detaching index 1 moves the
// third one's slot to entry 1 and clears entries 2 to 11.
void GameObject::KeepSlotsFrom(size_t i) {
    const size_t n = components_.size();
    for (; i < kInlineSlots; ++i) {
        const size_t slot = i < n ? components_[i]->TypeSlot() : 0;
        // A slot too large to keep reads as "not kept": the look-up reads the component.
        inlineSlots_[i] = slot <= UINT16_MAX ? static_cast<uint16_t>(slot) : 0;
    }
}

Component* GameObject::AddComponent(const TypeDesc& type) {
    if (!type.create) return nullptr;
    return Attach(type.create(), &type);
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    Engine::ActivateTree(*this);
}

// Only flips flags and collects the objects that changed, parents before their children; no hook
// runs during the walk. An object whose own switch is off passes false down, so its whole subtree
// becomes inactive while each activeSelf_ stays as it was.
void GameObject::UpdateActiveInHierarchy(bool parentActive, std::vector<GameObject*>& changed) {
    bool now = parentActive && activeSelf_;
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        ++activityStamp_;
        changed.push_back(this);
    }
    for (Transform* c : transform_->children())
        c->gameObject()->UpdateActiveInHierarchy(now, changed);
}

void GameObject::SetSceneRecursive(Scene* s) {
    scene_ = s;
    for (Transform* c : transform_->children())
        c->gameObject()->SetSceneRecursive(s);
}

// Built from the leaf upwards by prepending each parent: "C", then "B/C", then "A/B/C".
std::string GameObject::Path() const {
    std::string p = name;
    for (Transform* t = transform_->parent(); t; t = t->parent())
        p = t->gameObject()->name + "/" + p;
    return p;
}

} // namespace engine
