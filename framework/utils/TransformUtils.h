// Conversions between percentages of the screen and world coordinates, world sizes, sprite
// scales and UI pixel sizes. The world view is taken to be centred on the origin: 0 % is the
// left (bottom) edge at -W/2 (-H/2), 100 % the right (top) edge. Nothing is clamped.
#pragma once

#include <concepts>
#include <vector>

#include "framework/utils/ScreenUtils.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"

namespace Orvane {

// What the sprite operations read from a sprite renderer: its transform (a sprite's size is its
// local scale), its bounds in the world (every scale on the way included) and its sprite's own
// bounds in the sprite's local units.
template <typename R>
concept SpriteRendererLike = requires(const R& r) {
    { r.transform() } -> std::convertible_to<engine::Transform*>;
    { r.bounds().size.x } -> std::convertible_to<float>;
    { r.bounds().size.y } -> std::convertible_to<float>;
    { r.spriteBounds().size.x } -> std::convertible_to<float>;
    { r.spriteBounds().size.y } -> std::convertible_to<float>;
};

// What the UI operations read and write on a rect transform: its size delta in pixels.
template <typename R>
concept RectTransformLike = requires(R& r, engine::Vector2 v) {
    { r.sizeDelta } -> std::convertible_to<engine::Vector2>;
    r.SetSizeDelta(v);
};

class TransformUtils {
public:
    // ---- screen percent and world coordinates (W, H from ScreenUtils' cache) ----

    // W, the view width in world units.
    static float ScreenWidth() { return ScreenUtils::ScreenWidth(); }
    // H, the view height in world units.
    static float ScreenHeight() { return ScreenUtils::ScreenHeight(); }
    // W ÷ 100 × percent − W × 0.5.
    static float PercentToX(float percent);
    // H ÷ 100 × percent − H × 0.5.
    static float PercentToY(float percent);
    // (PercentToX(xPercent), PercentToY(yPercent)).
    static engine::Vector2 PercentToXY(float xPercent, float yPercent);
    // PercentToX; the component is not consulted.
    static float GetPercentX(const engine::Component& component, float percent);
    // PercentToY; the component is not consulted.
    static float GetPercentY(const engine::Component& component, float percent);
    // PercentToXY; the component is not consulted.
    static engine::Vector2 GetPercentXY(const engine::Component& component, float percentX, float percentY);
    // width ÷ W × 100.
    static float WidthToPercent(float width);
    // height ÷ H × 100.
    static float HeightToPercent(float height);
    // (W × 0.5 + x) ÷ (W × 0.5 × 2) × 100.
    static float XToPercent(float x);
    // (H × 0.5 + y) ÷ (H × 0.5 × 2) × 100.
    static float YToPercent(float y);
    // XToPercent with W replaced by sourceScreenWidth.
    static float XToPercent(float x, float sourceScreenWidth);
    // YToPercent with H replaced by sourceScreenHeight.
    static float YToPercent(float y, float sourceScreenHeight);
    // XToPercent of the component's world x.
    static float XInPercent(const engine::Component& component);
    // YToPercent of the component's world y.
    static float YInPercent(const engine::Component& component);
    // Moves the component's world x to PercentToX(percent), keeping y and z.
    static void SetPercentX(const engine::Component& component, float percent);
    // Moves the component's world y to PercentToY(percent), keeping x and z.
    static void SetPercentY(const engine::Component& component, float percent);
    // Moves the component's world x and y, keeping z.
    static void SetPercentXY(const engine::Component& component, float xPercent, float yPercent);
    // (W × percentWidth ÷ 100, H × percentHeight ÷ 100).
    static engine::Vector2 PercentToScale(float percentWidth, float percentHeight);
    // W × percent ÷ 100.
    static float PercentToScaleX(float percent);
    // H × percent ÷ 100.
    static float PercentToScaleY(float percent);

    // ---- sprite renderers ----

    // Local scale x of the renderer's transform.
    template <SpriteRendererLike R>
    static float GetWidth(const R& renderer) {
        return renderer.transform()->localScale().x;
    }
    // Local scale y of the renderer's transform.
    template <SpriteRendererLike R>
    static float GetHeight(const R& renderer) {
        return renderer.transform()->localScale().y;
    }
    // Local scale x = width; y and z kept.
    template <SpriteRendererLike R>
    static void SetWidth(const R& renderer, float width) {
        SetScaleXY(*renderer.transform(), width, renderer.transform()->localScale().y);
    }
    // Local scale y = height; x and z kept.
    template <SpriteRendererLike R>
    static void SetHeight(const R& renderer, float height) {
        SetScaleXY(*renderer.transform(), renderer.transform()->localScale().x, height);
    }
    // Local scale x and y; z kept.
    template <SpriteRendererLike R>
    static void SetSize(const R& renderer, float width, float height) {
        SetScaleXY(*renderer.transform(), width, height);
    }
    // World bounds width ÷ W × 100.
    template <SpriteRendererLike R>
    static float WidthInPercent(const R& renderer) {
        return static_cast<float>(renderer.bounds().size.x) / ScreenWidth() * 100.0f;
    }
    // World bounds height ÷ H × 100.
    template <SpriteRendererLike R>
    static float HeightInPercent(const R& renderer) {
        return static_cast<float>(renderer.bounds().size.y) / ScreenHeight() * 100.0f;
    }
    // The local scale x at which the sprite spans `percent` of the view width:
    // W ÷ (sprite's own width) ÷ 100 × percent.
    template <SpriteRendererLike R>
    static float PercentToWidth(const R& renderer, float percent) {
        return ScreenWidth() / static_cast<float>(renderer.spriteBounds().size.x) / 100.0f * percent;
    }
    // The local scale y at which the sprite spans `percent` of the view height:
    // H ÷ 100 × percent ÷ (sprite's own height).
    template <SpriteRendererLike R>
    static float PercentToHeight(const R& renderer, float percent) {
        return ScreenHeight() / 100.0f * percent / static_cast<float>(renderer.spriteBounds().size.y);
    }
    // (PercentToWidth, PercentToHeight).
    template <SpriteRendererLike R>
    static engine::Vector2 GetPercentSize(const R& renderer, float percentWidth, float percentHeight) {
        return {PercentToWidth(renderer, percentWidth), PercentToHeight(renderer, percentHeight)};
    }
    // Local scale x = PercentToWidth(renderer, percent); y and z kept.
    template <SpriteRendererLike R>
    static void SetPercentWidth(const R& renderer, float percent) {
        SetWidth(renderer, PercentToWidth(renderer, percent));
    }
    // Local scale y = PercentToHeight(renderer, percent); x and z kept.
    template <SpriteRendererLike R>
    static void SetPercentHeight(const R& renderer, float percent) {
        SetHeight(renderer, PercentToHeight(renderer, percent));
    }
    // Local scale x and y from the two rules above; z kept.
    template <SpriteRendererLike R>
    static void SetPercentSize(const R& renderer, float percentWidth, float percentHeight) {
        SetSize(renderer, PercentToWidth(renderer, percentWidth), PercentToHeight(renderer, percentHeight));
    }

    // ---- UI rectangles (display pixels, read at each call) ----

    // Display width ÷ 100 × percentWidth; the rectangle is not consulted.
    template <RectTransformLike R>
    static float PercentToWidth(const R&, float percentWidth) {
        return DisplayWidth() / 100.0f * percentWidth;
    }
    // The same as PercentToWidth(rect, percentWidth).
    template <RectTransformLike R>
    static float GetPercentWidth(const R& rectTransform, float percentWidth) {
        return PercentToWidth(rectTransform, percentWidth);
    }
    // Display height ÷ 100 × percentHeight; the rectangle is not consulted.
    template <RectTransformLike R>
    static float PercentToHeight(const R&, float percentHeight) {
        return DisplayHeight() / 100.0f * percentHeight;
    }
    // The same as PercentToHeight(rect, percentHeight).
    template <RectTransformLike R>
    static float GetPercentHeight(const R& rectTransform, float percentHeight) {
        return PercentToHeight(rectTransform, percentHeight);
    }
    // (display width ÷ 100 × percentWidth, display height ÷ 100 × percentHeight).
    template <RectTransformLike R>
    static engine::Vector2 GetPercentSize(const R& rectTransform, float percentWidth, float percentHeight) {
        return {PercentToWidth(rectTransform, percentWidth), PercentToHeight(rectTransform, percentHeight)};
    }
    // Size delta = (width, height).
    template <RectTransformLike R>
    static void SetSize(R& rectTransform, float width, float height) {
        rectTransform.SetSizeDelta(engine::Vector2(width, height));
    }
    // Size delta x = width; y kept.
    template <RectTransformLike R>
    static void SetWidth(R& rectTransform, float width) {
        rectTransform.SetSizeDelta(engine::Vector2(width, engine::Vector2(rectTransform.sizeDelta).y));
    }
    // Size delta y = height; x kept.
    template <RectTransformLike R>
    static void SetHeight(R& rectTransform, float height) {
        rectTransform.SetSizeDelta(engine::Vector2(engine::Vector2(rectTransform.sizeDelta).x, height));
    }
    // Size delta from percentages of the display size.
    template <RectTransformLike R>
    static void SetPercentSize(R& rectTransform, float percentWidth, float percentHeight) {
        SetSize(rectTransform, PercentToWidth(rectTransform, percentWidth),
                PercentToHeight(rectTransform, percentHeight));
    }
    // Size delta x from a percentage of the display width; y kept.
    template <RectTransformLike R>
    static void SetPercentWidth(R& rectTransform, float percentWidth) {
        SetWidth(rectTransform, PercentToWidth(rectTransform, percentWidth));
    }
    // Size delta y from a percentage of the display height; x kept.
    template <RectTransformLike R>
    static void SetPercentHeight(R& rectTransform, float percentHeight) {
        SetHeight(rectTransform, PercentToHeight(rectTransform, percentHeight));
    }

    // ---- lists ----

    // True at the first element, from index 0, that sits on the same object as `component`
    // (another component of that object counts as contained); false for none or an empty list.
    template <std::derived_from<engine::Component> T>
    static bool ContainsComponent(const std::vector<T*>& list, const T* component) {
        const int target = component->gameObject()->GetInstanceID();
        for (const T* element : list)
            if (element && element->gameObject()->GetInstanceID() == target) return true;
        return false;
    }

private:
    static float DisplayWidth() { return static_cast<float>(engine::Screen::width()); }
    static float DisplayHeight() { return static_cast<float>(engine::Screen::height()); }
    static void SetScaleXY(engine::Transform& t, float x, float y) {
        t.SetLocalScale(engine::Vector3(x, y, t.localScale().z));
    }
};

} // namespace Orvane
