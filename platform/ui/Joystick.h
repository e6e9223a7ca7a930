// The on-screen joystick: a press anywhere inside its rect sets its centre there; dragging
// gives a direction of length at most 1 (a full deflection at `handleRadius` pixels from the
// centre); the release sets it back to zero. It takes the pointer through the event system, so
// UI drawn above it keeps its presses.
#pragma once

#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace engine {

class Joystick : public Behaviour, public RaycastTarget, public PointerHandler {
public:
    // Pixels of pointer travel from the centre for a full deflection.
    float handleRadius = 100;
    // Optional pictures: the ring shows at the press while the joystick is held; the handle
    // follows the pointer within the radius.
    Ref<RectTransform> background;
    Ref<RectTransform> handle;

    // Deflection, x right and y up, of length 0 to 1.
    Vector2 Direction() const { return direction_; }
    float Horizontal() const { return direction_.x; }
    float Vertical() const { return direction_.y; }
    bool IsPressed() const { return pressed_; }
    // Screen position of the press that set the centre.
    Vector2 Centre() const { return centre_; }

    bool IsRaycastTarget() const override { return isActiveAndEnabled(); }
    bool HandlesPointerEvent(EventTriggerType type) const override;
    void OnPointerEvent(EventTriggerType type, PointerEventData& data) override;

    static void Describe(TypeBuilder<Joystick>& t);

protected:
    void OnDisable() override { Release(false); }

private:
    void Release(bool movePictures);
    void PlacePictures();
    bool pressed_ = false;
    int pointerId_ = 0;
    Vector2 centre_{0};
    Vector2 direction_{0};
};

} // namespace engine
