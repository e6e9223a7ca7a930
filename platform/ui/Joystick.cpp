/*
 * Turns the pointer events of one press into a direction and moves the joystick's pictures to
 * match. The down event fixes the centre and the owning pointer, drags set the direction from the
 * distance to that centre, and the up event goes through Release, which disabling also uses.
 */
#include "platform/ui/Joystick.h"

#include "platform/engine/Types.h"
#include "platform/ui/Canvas.h"

namespace engine {

bool Joystick::HandlesPointerEvent(EventTriggerType type) const {
    return type == EventTriggerType::PointerDown || type == EventTriggerType::Drag ||
           type == EventTriggerType::PointerUp;
}

void Joystick::OnPointerEvent(EventTriggerType type, PointerEventData& data) {
    switch (type) {
    case EventTriggerType::PointerDown:
        if (pressed_) return; // a second finger does not take over
        pressed_ = true;
        pointerId_ = data.pointerId;
        centre_ = data.position;
        direction_ = Vector2(0);
        break;
    case EventTriggerType::Drag: {
        if (!pressed_ || data.pointerId != pointerId_) return;
        // With radius 100, an offset of (30, 40) gives (0.3, 0.4). An offset of (150, 200) gives
        // (1.5, 2), of length 2.5, and is cut to (0.6, 0.8). A radius of zero or less gives no
        // direction instead of a division by zero.
        Vector2 d = handleRadius > 0 ? (data.position - centre_) / handleRadius : Vector2(0);
        const float len = glm::length(d);
        direction_ = len > 1.0f ? d / len : d;
        break;
    }
    case EventTriggerType::PointerUp:
        if (!pressed_ || data.pointerId != pointerId_) return;
        Release(true);
        // Release has already placed the pictures.
        return;
    default:
        return;
    }
    PlacePictures();
}

void Joystick::Release(bool movePictures) {
    pressed_ = false;
    direction_ = Vector2(0);
    if (!movePictures) return; // switching off: the pictures go with the object
    if (RectTransform* bg = background.Get()) {
        // Never hide the joystick itself with its ring.
        if (!transform()->IsChildOf(bg->transform())) bg->gameObject()->SetActive(false);
    }
    PlacePictures();
}

void Joystick::PlacePictures() {
    RectTransform* rt = GetComponent<RectTransform>();
    Canvas* c = rt ? rt->canvas() : nullptr;
    Canvas* root = c ? c->rootCanvas() : nullptr;
    if (!root) return;
    if (RectTransform* bg = background.Get(); bg && pressed_) {
        bg->gameObject()->SetActive(true);
        if (auto p = root->ScreenToPlane(centre_)) bg->transform()->SetPosition(*p);
    }
    if (RectTransform* h = handle.Get()) {
        // After a release the direction is zero, so the handle goes back to the centre of the last
        // press.
        if (auto p = root->ScreenToPlane(centre_ + direction_ * handleRadius))
            h->transform()->SetPosition(*p);
    }
}

void Joystick::Describe(TypeBuilder<Joystick>& t) {
    t.Field("handleRadius", &Joystick::handleRadius)
        .Field("background", &Joystick::background)
        .Field("handle", &Joystick::handle);
}

} // namespace engine
