/*
 * Converts between percentages of the view and world positions or sizes, and moves components by
 * percentage. View sizes come from the values ScreenUtils caches when it wakes, so a later camera
 * change is not seen until a ScreenUtils wakes again. Before that first caching both sizes are 0:
 * percentages then convert to 0, and the divisions yield infinity or NaN. ScreenUtils forwards its
 * own percent methods here, while ScreenWidth and ScreenHeight go the other way, so those two must
 * not be routed back.
 */
#include "framework/utils/TransformUtils.h"

namespace Orvane {

// With W = 20, 75 percent gives 20 / 100 * 75 - 10 = 5.
float TransformUtils::PercentToX(float percent) {
    const float w = ScreenWidth();
    return w / 100.0f * percent - w * 0.5f;
}

float TransformUtils::PercentToY(float percent) {
    const float h = ScreenHeight();
    return h / 100.0f * percent - h * 0.5f;
}

engine::Vector2 TransformUtils::PercentToXY(float xPercent, float yPercent) {
    return {PercentToX(xPercent), PercentToY(yPercent)};
}

float TransformUtils::GetPercentX(const engine::Component&, float percent) {
    return PercentToX(percent);
}
float TransformUtils::GetPercentY(const engine::Component&, float percent) {
    return PercentToY(percent);
}
engine::Vector2 TransformUtils::GetPercentXY(const engine::Component&, float percentX, float percentY) {
    return PercentToXY(percentX, percentY);
}

// Sizes have no origin offset, unlike positions: with W = 20, a width of 5 is 25 percent, while x
// = 5 lies at 75 percent.
float TransformUtils::WidthToPercent(float width) {
    return width / ScreenWidth() * 100.0f;
}
float TransformUtils::HeightToPercent(float height) {
    return height / ScreenHeight() * 100.0f;
}

float TransformUtils::XToPercent(float x) {
    return XToPercent(x, ScreenWidth());
}
float TransformUtils::YToPercent(float y) {
    return YToPercent(y, ScreenHeight());
}
// Inverse of PercentToX for a view of the given width. An x of 5 in a view 10 wide is 100 percent,
// which PercentToX turns into 10 when W is 20.
float TransformUtils::XToPercent(float x, float sourceScreenWidth) {
    return (sourceScreenWidth * 0.5f + x) / (sourceScreenWidth * 0.5f * 2.0f) * 100.0f;
}
float TransformUtils::YToPercent(float y, float sourceScreenHeight) {
    return (sourceScreenHeight * 0.5f + y) / (sourceScreenHeight * 0.5f * 2.0f) * 100.0f;
}

float TransformUtils::XInPercent(const engine::Component& component) {
    return XToPercent(component.transform()->position().x);
}
float TransformUtils::YInPercent(const engine::Component& component) {
    return YToPercent(component.transform()->position().y);
}

void TransformUtils::SetPercentX(const engine::Component& component, float percent) {
    engine::Transform* t = component.transform();
    // The position is read as a copy, so the change takes effect only through SetPosition.
    engine::Vector3 p = t->position();
    p.x = PercentToX(percent);
    t->SetPosition(p);
}
void TransformUtils::SetPercentY(const engine::Component& component, float percent) {
    engine::Transform* t = component.transform();
    engine::Vector3 p = t->position();
    p.y = PercentToY(percent);
    t->SetPosition(p);
}
void TransformUtils::SetPercentXY(const engine::Component& component, float xPercent, float yPercent) {
    engine::Transform* t = component.transform();
    engine::Vector3 p = t->position();
    p.x = PercentToX(xPercent);
    p.y = PercentToY(yPercent);
    t->SetPosition(p);
}

engine::Vector2 TransformUtils::PercentToScale(float percentWidth, float percentHeight) {
    return {PercentToScaleX(percentWidth), PercentToScaleY(percentHeight)};
}
// Gives a world length, which equals the needed scale only for an object one unit wide under
// unscaled parents. Sprites of other sizes need PercentToWidth, which divides by the sprite's own
// width.
float TransformUtils::PercentToScaleX(float percent) {
    return ScreenWidth() * percent / 100.0f;
}
float TransformUtils::PercentToScaleY(float percent) {
    return ScreenHeight() * percent / 100.0f;
}

} // namespace Orvane
