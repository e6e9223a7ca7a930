/*
 * Drives the dimmer image behind the dialogs. Both fades first switch whether the image catches
 * taps and then hand the colour change to FadeTo, which keeps at most one fade running on the
 * image. Clicks go the other way, through the live DialogMgr to the dialog it holds as current.
 */
#include "framework/ui/DialogBackground.h"

#include "framework/ui/ButtonBaseEventTrigger.h"
#include "framework/ui/DialogMgr.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Types.h"
#include "platform/tween/DO.h"
#include "platform/ui/Graphic.h"

namespace Orvane {

void DialogBackground::Awake() {
    // Without its image the dimmer can neither darken nor block taps, so the load fails with the
    // scene file, object and field named.
    if (!background) {
        const engine::Scene* scene = gameObject()->scene();
        throw engine::LoadError(
            (engine::Resources::DataRoot() / "scenes" / ((scene ? scene->name : std::string("?")) + ".json"))
                .string() +
            ": object \"" + gameObject()->Path() + "\": field \"background\": is not set");
    }
    background.Get()->raycastTarget = false;
}

void DialogBackground::FadeTo(const engine::Color& to, float time) {
    engine::Image* image = background.Get();
    if (!image) return;
    // A fade already running stops where it stands and the new one starts from there.
    engine::Tweens::Kill(image);
    // A zero time sets the colour within the call, with no tween; the immediate variants rely on
    // this.
    if (time <= 0) {
        image->color = to;
        return;
    }
    engine::DO::Color(
        image, [image] { return image->color; }, [image](engine::Color c) { image->color = c; }, to, time);
}

void DialogBackground::FadeIn(float time) {
    // Taps are caught from the start of the fade, not from its end.
    if (engine::Image* image = background.Get()) image->raycastTarget = true;
    FadeTo(targetColor, time);
}

void DialogBackground::FadeOut(float time) {
    // Taps pass through while the image is still fading.
    if (engine::Image* image = background.Get()) image->raycastTarget = false;
    FadeTo(defaultColor, time);
}

void DialogBackground::OnBackgroundClicked() {
    if (DialogMgr* mgr = DialogMgr::Instance().Get()) mgr->OnDialogBackgroundClicked();
}

void DialogBackground::Describe(engine::TypeBuilder<DialogBackground>& t) {
    t.Field("background", &DialogBackground::background)
        .Field("buttonBaseEventTrigger", &DialogBackground::buttonBaseEventTrigger)
        .Field("defaultColor", &DialogBackground::defaultColor)
        .Field("targetColor", &DialogBackground::targetColor);
    t.Method("OnBackgroundClicked", &DialogBackground::OnBackgroundClicked);
}

} // namespace Orvane
