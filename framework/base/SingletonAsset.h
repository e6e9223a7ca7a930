// The base of the game's authored singleton assets (the constants asset): one cached handle to
// the loaded asset of type T, found on first use.
#pragma once

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace Orvane {

// An asset of this engine is a component on an object of the asset scene (where templates live),
// so it has a handle and dies with the engine's assets. T may provide `static T* LoadAsset()`,
// which Instance() calls when no asset of the type is loaded yet.
template <typename T>
class SingletonAsset : public engine::Component {
public:
    // The T asset: the cached one while it lives, else the first T among every loaded object
    // (scene objects and assets alike), else the one T::LoadAsset() loads; null when there is none,
    // in which case the next call searches again.
    static engine::Ref<T> Instance() {
        if (instance_.Get() != nullptr) return instance_;
        instance_ = FindLoaded();
        if constexpr (requires { T::LoadAsset(); }) {
            if (instance_.Get() == nullptr) instance_ = engine::Ref<T>(T::LoadAsset());
        }
        return instance_;
    }

protected:
    SingletonAsset() = default;

private:
    static T* FindIn(engine::GameObject& g) {
        if (T* t = g.GetComponent<T>()) return t;
        for (engine::Transform* child : g.transform()->children())
            if (T* t = FindIn(*child->gameObject())) return t;
        return nullptr;
    }
    // Scenes in the engine's order; objects depth-first in sibling order.
    static T* FindLoaded() {
        for (const auto& scene : engine::Engine::Scenes())
            for (engine::GameObject* root : scene->roots())
                if (root->IsAlive())
                    if (T* t = FindIn(*root)) return t;
        return nullptr;
    }

    static inline engine::Ref<T> instance_{};
};

} // namespace Orvane
