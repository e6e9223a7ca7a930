/*
 * Copies an object tree in two passes. Copier first builds every object and component, recording
 * which copy stands for which source slot; CloneTree then remaps the copied fields through that
 * table. Both Instantiate overloads choose a scene, clone into it and activate the result last, so
 * the tree is complete and its references are turned before it is activated.
 */
#include "platform/engine/Clone.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Types.h"

namespace engine {

namespace {

struct Copier {
    // Source slot index to its copy, for objects, transforms and the other components alike, so a
    // reference to any of them can be remapped.
    RemapTable table;
    std::vector<std::pair<Component*, const TypeDesc*>> copies;
    const GameObject* rootCopy = nullptr; // placed inside the source tree when copied under itself

    GameObject* Copy(const GameObject& src, Scene* scene, Transform* parent) {
        GameObject* dst = Engine::NewObject(src.name, scene, parent);
        // Set by the outermost call, before any children are walked. When the parent lies inside
        // the source tree, the new root turns up among the children below; without the check
        // there, the copy would copy itself without end.
        if (!rootCopy) rootCopy = dst;
        dst->layer = src.layer;
        dst->tag = src.tag;
        Engine::SetActiveSelfSilently(*dst, src.activeSelf());
        Transform* st = src.transform();
        Transform* dt = dst->transform();
        dt->SetLocalPosition(st->localPosition());
        dt->SetLocalRotation(st->localRotation());
        dt->SetLocalScale(st->localScale());
        table.map[src.SlotIndex()] = dst;
        table.map[st->SlotIndex()] = dt;
        for (auto& c : src.components()) {
            // The new object already has its own transform, placed above.
            if (c.get() == st) continue;
            const TypeDesc* type = c->Type();
            if (!type || !type->create) {
                Debug::LogError("Cannot copy component of unregistered type on " + src.name);
                continue;
            }
            Component* nc = dst->AddComponent(*type);
            ForEachField(*type, [&](const TypeDesc& owner, const FieldDesc& f) {
                // A field is reached through the type that owns it, so both pointers are cast to
                // that type first.
                f.copy(owner.castFromComponent(nc), owner.castFromComponent(c.get()));
            });
            // The enabled switch is carried over apart from the fields. The static cast holds
            // because nc was made from the type of the component that sb points to.
            if (auto* sb = dynamic_cast<Behaviour*>(c.get()))
                static_cast<Behaviour*>(nc)->SetEnabled(sb->enabled());
            table.map[c->SlotIndex()] = nc;
            copies.emplace_back(nc, type);
        }
        for (Transform* ch : st->children())
            if (ch->gameObject() != rootCopy) Copy(*ch->gameObject(), scene, dt);
        return dst;
    }
};

} // namespace

GameObject* CloneTree(const GameObject& src, Scene* scene, Transform* parent) {
    Copier c;
    GameObject* root = c.Copy(src, scene, parent);
    // Waits until the whole tree exists: a first child may refer to the second, which has no table
    // entry while the first is being copied.
    for (auto& [copy, type] : c.copies) {
        Component* comp = copy; // clang 14 cannot capture a structured binding in a lambda
        ForEachField(*type, [&](const TypeDesc& owner, const FieldDesc& f) {
            f.remap(owner.castFromComponent(comp), c.table);
        });
    }
    return root;
}

GameObject* Engine::Instantiate(const GameObject& original, Transform* parent, Scene* scene) {
    // An explicit scene comes first, then the parent's, then the active one; with none of these, a
    // new scene is made.
    if (!scene) scene = parent ? parent->gameObject()->scene() : activeScene_;
    if (!scene) scene = CreateScene("Untitled");
    GameObject* copy = CloneTree(original, scene, parent);
    ActivateTree(*copy);
    return copy;
}

GameObject* Engine::Instantiate(const GameObject& original, const Vector3& position,
                                const Quaternion& rotation, Transform* parent) {
    Scene* scene = parent ? parent->gameObject()->scene() : activeScene_;
    if (!scene) scene = CreateScene("Untitled");
    GameObject* copy = CloneTree(original, scene, parent);
    // Placed before activation, so code that runs on activation finds the object at its final
    // position and rotation.
    copy->transform()->SetPosition(position);
    copy->transform()->SetRotation(rotation);
    ActivateTree(*copy);
    return copy;
}

} // namespace engine
