// Rect transforms: the UI placement that sits beside an object's Transform. Anchors (fractions
// of the parent's rect), a pivot (fraction of its own rect), a size delta and an anchored
// position give the rect in pixels of its canvas.
//
// The Transform's local position stays the one truth about where the object is: the anchored
// position is the local position measured from the anchor reference point, so tweens and code
// may move either. When the parent's rect changes (a new screen size, new anchors, a new
// parent), the anchored position is kept and the local position follows, as a layout would.
// A world-space canvas root is the exception: it keeps the position its Transform was given
// (there is no rect around it to lay it out from).
#pragma once

#include <array>

#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace engine {

class Canvas;

// An axis-aligned rectangle: x, y is its lower-left corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges count as inside.
    bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
public:
    // The authored fields and the layout's own record of where it last placed the object (the
    // private fields at the end) fill one cache line of their own: the layout pass reads them
    // all, for every element, every frame.
    alignas(64) Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100, 100};

    // Authored fields are plain members; these keep the local position in step when they change.
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetPivot(Vector2 v);
    void SetSizeDelta(Vector2 v);

    // The local position measured from the anchor reference point.
    Vector2 anchoredPosition();
    void SetAnchoredPosition(Vector2 v);
    // Lower-left and upper-right corners relative to the anchors.
    Vector2 offsetMin();
    void SetOffsetMin(Vector2 v);
    Vector2 offsetMax();
    void SetOffsetMax(Vector2 v);

    // The rect in this object's local space (the pivot at the origin).
    Rect rect() const;
    // The same, for a caller that walks down a tree and knows the parent's rect already (an
    // empty rect when the parent has no rect transform): rect() works it out from the parent's.
    Rect RectIn(const Rect& parentRect) const { return RectWithin(parentRect); }
    // The four corners in world space: lower-left, upper-left, upper-right, lower-right.
    std::array<Vector3, 4> GetWorldCorners() const;
    // The rect in its root canvas, measured from the canvas's lower-left corner (pixels of a
    // screen-space canvas at scale 1): the bounds of the corners when turned or scaled.
    Rect GetRectInCanvas() const;
    // The nearest enabled canvas on this object or above it; null outside any canvas.
    Canvas* canvas() const;

    // Brings the local position in step with the anchored position (the UI layout pass calls it
    // top-down; the accessors call it on demand).
    void Sync();
    // The same, with the parent's rect already known (the layout pass hands it down), and this
    // rect back for the children.
    Rect SyncWithin(const Rect& parentRect);
    // The same again, with this object's transform at hand (the layout pass keeps it beside the
    // rect transform, so the object is not looked up for it).
    // Inline for the layout pass: an element whose rect, anchors and local position stand as
    // they were last brought in step (nearly all of them, nearly every frame) costs no call.
    Rect SyncWithin(const Rect& parentRect, Transform& own) {
        const Vector2 ref = ReferencePoint(parentRect);
        if (synced_ && own.localPosition() == syncedLocal_ && ref == syncedRef_)
            return RectWithin(parentRect);
        return SyncMoved(parentRect, own, ref);
    }
    // The same, for a caller that knows no transform has changed since this rect transform was
    // last brought in step: then only a change of the rect around it or of its own anchors or
    // pivot has anything to do, and its transform is not read.
    Rect SyncWithinStill(const Rect& parentRect, Transform& own);

    // Rises whenever a setter above (or a canvas placing its own rect) changes a rect transform.
    // The layout pass of the input phase is left out while this stamp, the transforms, the
    // trees and the screen stand as the late pass left them: a field written straight into a
    // rect transform, a canvas or a camera, rather than through a setter, is laid out at the
    // next late pass then.
    static uint64_t SetterStamp() { return setterStamp_; }

    static void Describe(TypeBuilder<RectTransform>& t);

protected:
    void OnComponentEnable() override { Sync(); }

private:
    friend class Canvas;
    RectTransform* ParentRect() const;
    Rect ParentRectValue() const;
    Rect RectWithin(const Rect& pr) const {
        const Vector2 size = (anchorMax - anchorMin) * pr.size() + sizeDelta;
        return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    }
    Vector2 ReferencePoint(const Rect& pr) const {
        const Vector2 lo = pr.min() + anchorMin * pr.size();
        const Vector2 hi = pr.min() + anchorMax * pr.size();
        return lo + (hi - lo) * pivot;
    }
    // SyncWithin once something has changed (or on the first sync): `ref` is the reference point
    // in `parentRect`.
    Rect SyncMoved(const Rect& parentRect, Transform& own, Vector2 ref);
    // A world-space canvas with no rect above it: nothing lays it out, so its Transform's
    // position stands and the anchored position is read from it.
    bool KeepsItsPosition() const;
    void Apply(const Rect& parentRect);
    void Apply(const Rect& parentRect, Transform& own);

    static inline uint64_t setterStamp_ = 0;

    // The authored anchored position; after the first sync it follows the local position.
    Vector2 anchoredPosition_{0};
    bool synced_ = false;
    Vector3 syncedLocal_{0};
    Vector2 syncedRef_{0};
};

} // namespace engine
