/*
 * Shows an energy fraction as a bar, setting the image's fill and picking its colour from the
 * shared colour constants.
 */
#include "gameplay/workers/EnergyCanvas.h"

#include "framework/constants/Const.h"
#include "platform/engine/Camera.h"

namespace Orvane {

namespace {
constexpr float kLowBand = 0.2f;
constexpr float kMediumBand = 0.5f;
} // namespace

void EnergyCanvas::Awake() {
    if (const engine::Camera* camera = engine::Camera::main())
        transform()->SetRotation(camera->transform()->rotation());
}

void EnergyCanvas::SetEnergy(float energy) {
    engine::Image* image = fillImage.Get();
    if (!image) return;
    image->fillAmount = energy;
    // The comparisons are strict, so a value on a limit belongs to the band above it. Without the
    // colour constants the fill still changes and the old colour stays.
    if (const auto* colors = Constants::Const::Colors())
        image->color = energy < kLowBand      ? colors->energyLow
                       : energy < kMediumBand ? colors->energyMedium
                                              : colors->energyMax;
}

void EnergyCanvas::Describe(engine::TypeBuilder<EnergyCanvas>& t) {
    t.Field("fillImage", &EnergyCanvas::fillImage);
    t.Method("SetEnergy", &EnergyCanvas::SetEnergy);
}

} // namespace Orvane
