// The framework button's press feel, beside its ButtonBaseEventTrigger on the same UI object:
// while pressed, `gobToScale` shrinks to 90 % (x and y) and springs back on the release.
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace engine {
class Image;
}

namespace Orvane {

class ButtonBaseEventTrigger;

class ButtonBase : public engine::Behaviour {
public:
    // The trigger on the same object, taken when this component wakes.
    engine::Ref<ButtonBaseEventTrigger> eventTrigger;
    // Whether presses scale `gobToScale`.
    bool scaleOnClick = true;
    // The image that ToggleGrey tints.
    engine::Ref<engine::Image> imageToGrey;
    // The graphic that shrinks while pressed; with none, presses change nothing visible.
    engine::Ref<engine::GameObject> gobToScale;

    // The button is held.
    bool IsDown() const { return isDown_; }
    void SetIsDown(bool down) { isDown_ = down; }
    // Sets the trigger's enable flag (write-only).
    void SetButtonEnabled(bool enabled);

    // Press: nothing while input is locked or the button is disabled; else the graphic shrinks.
    void PointerDown();
    // Release: the graphic springs back (unless input is locked); the enable flag is not read.
    void PointerUp();
    // A cancelled release: back to full size at once, the input lock not read.
    void PointerUpCancelled();
    // Tints `imageToGrey` white (true) or mid-grey (false).
    void ToggleGrey(bool toggle);

    // The press scale and its time (seconds, sine ease-out).
    static constexpr float kPressedScale = 0.9f;
    static constexpr float kPressTime = 0.1f;

    static void Describe(engine::TypeBuilder<ButtonBase>& t);

protected:
    void Awake() override;
    // Releases a held press when the finger or mouse went up anywhere this frame.
    void Update() override;

private:
    // Finishes the tweens on the graphic at once and tweens its x and y scale to `to`.
    void ScaleGraphic(float to);
    bool isDown_ = false;
};

} // namespace Orvane
