// The loading bar of the start-up scenes. Made in the first scene, it lives across the loads of
// the second scene and the game scene; the game manager removes it when the game scene wakes.
#pragma once

#include <functional>

#include "framework/base/SceneSingleton.h"
#include "platform/engine/TypesFwd.h"

namespace engine {
class Image;
}

namespace Orvane {

class LoadingCanvas : public SceneSingleton<LoadingCanvas> {
public:
    // The bar's image; its fill amount (0 to 1) is the progress shown.
    engine::Ref<engine::Image> fill;

    // Shows a progress between 0 and 1: within 0.01 of 1 the bar fills at once, else it moves to
    // the value over 0.2 s. Nothing without a live loading bar.
    static void SetProgress(float progress);
    // Sees every progress asked of a live bar, in order (tests and the start-up bench).
    static inline std::function<void(float)> onProgress{};

    static void Describe(engine::TypeBuilder<LoadingCanvas>& t);

protected:
    void Awake() override;
};

// Keeps its object alive across scene loads.
class DDOL : public engine::Behaviour {
protected:
    void Awake() override;
};

} // namespace Orvane
