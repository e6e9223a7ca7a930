// The base of the game's scene-wide managers: the one live component of each manager type is
// published through a static Instance().
#pragma once

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace Orvane {

// T is the manager class itself, so every manager type has its own static handle.
template <typename T>
class SceneSingleton : public engine::Behaviour {
public:
    // The manager that won the creation race for this type. The handle is never cleared: it turns
    // null once its object has been destroyed, so callers test it before use.
    static engine::Ref<T> Instance() { return instance_; }

protected:
    SceneSingleton() = default;

    // Registers this component, or, when a live manager of the type is already registered,
    // destroys this component's whole object (at the end of the frame) and keeps the earlier one.
    // Subclasses call this first; it gives no result back, so their own steps still run once on
    // a doomed copy.
    void Awake() override {
        if (instance_.Get() != nullptr) {
            engine::Destroy(gameObject());
            return;
        }
        instance_ = engine::Ref<T>(static_cast<T*>(this));
    }

private:
    static inline engine::Ref<T> instance_{};
};

} // namespace Orvane
