// The main camera with its orthographic size and aspect, cached when this component wakes, and
// the percent-of-screen conversions built on them.
#pragma once

#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace Orvane {

class ScreenUtils : public engine::Behaviour {
public:
    // Cached by the last ScreenUtils to wake; zero or absent before any has woken.
    static inline engine::Ref<engine::Camera> MainCamera{};
    static inline float orthographicSize = 0; // half the view height, world units
    static inline float aspect = 0;           // view width / view height

    // The view width W = orthographicSize × 2 × aspect, in world units.
    static float ScreenWidth();
    // The view height H = orthographicSize × 2, in world units.
    static float ScreenHeight();

    // The same results as the TransformUtils operations of these names.
    float PercentToX(float percent) const;
    float PercentToY(float percent) const;
    engine::Vector2 PercentToXY(float xPercent, float yPercent) const;
    float WidthToPercent(float width) const;
    float HeightToPercent(float height) const;

    static void Describe(engine::TypeBuilder<ScreenUtils>&) {}

protected:
    // Caches the engine's main camera and its size and aspect.
    void Awake() override;
};

} // namespace Orvane
