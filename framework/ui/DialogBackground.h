// The full-screen dimmer behind the dialogs: transparent and letting taps through while no
// dialog is up, black at 60 % and swallowing taps while one is. A tap on it reaches the current
// dialog, which may close (the game's dialogs do not).
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/TypesFwd.h"

namespace engine {
class Image;
}

namespace Orvane {

class ButtonBaseEventTrigger;

class DialogBackground : public engine::Behaviour {
public:
    // The dimming image.
    engine::Ref<engine::Image> background;
    // Turns a tap on the image into a click (bound in the scene to OnBackgroundClicked).
    engine::Ref<ButtonBaseEventTrigger> buttonBaseEventTrigger;
    // The colour when no dialog is up, and while one is.
    engine::Color defaultColor{0, 0, 0, 0};
    engine::Color targetColor{0, 0, 0, 0.6f};

    // The image catches taps; its colour tweens to targetColor over `time` seconds.
    void FadeIn(float time);
    // The image stops catching taps at once; its colour tweens to defaultColor.
    void FadeOut(float time);
    void FadeInImmediately() { FadeIn(0); }
    void FadeOutImmediately() { FadeOut(0); }
    // The click of the trigger: forwarded to the live dialog manager.
    void OnBackgroundClicked();

    static void Describe(engine::TypeBuilder<DialogBackground>& t);

protected:
    // The image stops catching taps.
    void Awake() override;

private:
    void FadeTo(const engine::Color& to, float time);
};

} // namespace Orvane
