#include "framework/utils/ScreenUtils.h"

#include "framework/utils/TransformUtils.h"
#include "platform/engine/Log.h"

namespace Orvane {

void ScreenUtils::Awake() {
    engine::Camera* camera = engine::Camera::main();
    MainCamera = camera;
    if (!camera) {
        // The scene must hold an enabled main camera that wakes before this component; without one
        // the cached sizes stay as they were.
        engine::Debug::LogError("ScreenUtils woke without a main camera");
        return;
    }
    orthographicSize = camera->orthographicSize;
    aspect = camera->aspect();
}

float ScreenUtils::ScreenWidth() {
    return orthographicSize * 2.0f * aspect;
}
float ScreenUtils::ScreenHeight() {
    return orthographicSize * 2.0f;
}

float ScreenUtils::PercentToX(float percent) const {
    return TransformUtils::PercentToX(percent);
}
float ScreenUtils::PercentToY(float percent) const {
    return TransformUtils::PercentToY(percent);
}
engine::Vector2 ScreenUtils::PercentToXY(float xPercent, float yPercent) const {
    return TransformUtils::PercentToXY(xPercent, yPercent);
}
float ScreenUtils::WidthToPercent(float width) const {
    return TransformUtils::WidthToPercent(width);
}
float ScreenUtils::HeightToPercent(float height) const {
    return TransformUtils::HeightToPercent(height);
}

} // namespace Orvane
