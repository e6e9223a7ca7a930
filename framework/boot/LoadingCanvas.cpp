/*
 * Moves the one loading bar that outlives scene loads: Awake registers it and empties it, and the
 * static SetProgress then finds it through Instance() from either start-up scene.
 */
#include "framework/boot/LoadingCanvas.h"

#include <cmath>

#include "platform/engine/Types.h"
#include "platform/tween/DO.h"
#include "platform/ui/Graphic.h"

namespace Orvane {

void LoadingCanvas::Awake() {
    SceneSingleton<LoadingCanvas>::Awake();
    engine::DontDestroyOnLoad(gameObject());
    if (engine::Image* image = fill.Get()) image->fillAmount = 0;
}

void LoadingCanvas::SetProgress(float progress) {
    LoadingCanvas* bar = Instance().Get();
    if (!bar) return;
    if (onProgress) onProgress(progress);
    engine::Image* image = bar->fill.Get();
    if (!image) return;
    // An earlier tween still running on this image would go on writing fillAmount against the new
    // value. The new one starts from the fill shown now, so an interrupted move continues without
    // a jump.
    engine::Tweens::Kill(image);
    if (std::fabs(progress - 1.0f) <= 0.01f) {
        image->fillAmount = 1;
        return;
    }
    engine::Ref<engine::Image> target(image);
    engine::DO::FillAmount(
        image, [target] { return target ? target->fillAmount : 0.0f; },
        [target](float v) {
            if (engine::Image* i = target.Get()) i->fillAmount = v;
        },
        progress, 0.2f);
}

void LoadingCanvas::Describe(engine::TypeBuilder<LoadingCanvas>& t) {
    t.Field("fill", &LoadingCanvas::fill);
}

void DDOL::Awake() {
    engine::DontDestroyOnLoad(gameObject());
}

} // namespace Orvane
