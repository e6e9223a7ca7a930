/*
 * Translates between anchored positions and Transform local positions, in both directions, and
 * works out rects from the parent's. A sync compares the Transform and the reference point with
 * the values recorded last time to decide which side moved; Apply writes the local position and
 * renews that record. The setters sync first, so a move made through the Transform is taken in
 * before a field changes. Without a parent rect handed in, a rect is found by recursing up the
 * parents.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <vector>

#include "platform/engine/Types.h"
#include "platform/ui/Canvas.h"

namespace engine {

RectTransform* RectTransform::ParentRect() const {
    Transform* p = transform()->parent();
    return p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
}

// Looks at the immediate parent only: one without a rect transform ends the recursion with an
// empty rect, even if a rect transform sits higher up.
Rect RectTransform::ParentRectValue() const {
    RectTransform* p = ParentRect();
    return p ? p->rect() : Rect{};
}

Rect RectTransform::rect() const {
    return RectWithin(ParentRectValue());
}

void RectTransform::Apply(const Rect& pr) {
    Apply(pr, *transform());
}

// With a parent rect from -50 to 50 on both axes, both anchors at (1, 1) and an anchored position
// of (-10, -10), the reference point is (50, 50) and the object lands at (40, 40). Its z is kept.
void RectTransform::Apply(const Rect& pr, Transform& t) {
    Vector3 lp = t.localPosition();
    const Vector2 ref = ReferencePoint(pr);
    const Vector2 want = ref + anchoredPosition_;
    if (lp.x != want.x || lp.y != want.y) t.SetLocalPosition({want.x, want.y, lp.z});
    synced_ = true;
    // Read back from the Transform, so that the next sync compares against what it really holds.
    syncedLocal_ = t.localPosition();
    syncedRef_ = ref;
}

bool RectTransform::KeepsItsPosition() const {
    if (ParentRect()) return false;
    std::vector<Canvas*> found;
    gameObject()->GetComponents(found);
    return std::any_of(found.begin(), found.end(),
                       [](const Canvas* c) { return c->renderMode == RenderMode::WorldSpace; });
}

void RectTransform::Sync() {
    if (!gameObject()) return;
    SyncWithin(ParentRectValue());
}

Rect RectTransform::SyncWithin(const Rect& pr) {
    return SyncWithin(pr, *transform());
}

Rect RectTransform::SyncMoved(const Rect& pr, Transform& own, Vector2 ref) {
    const Vector3 lp = own.localPosition();
    if (!synced_) {
        if (KeepsItsPosition()) {
            // A world-space canvas root stands where its Transform puts it; its children lay
            // out from their anchors.
            anchoredPosition_ = Vector2(lp.x, lp.y) - ref;
            synced_ = true;
            syncedLocal_ = lp;
            syncedRef_ = ref;
        } else {
            Apply(pr, own); // fresh from a file or a copy: the authored anchored position places it
        }
    } else if (lp != syncedLocal_) {
        // This case is tested before a moved reference point, so a direct move wins when both
        // changed: moved to x 80 while the reference went from 0 to 50, the object stays at 80 and
        // its anchored x becomes 30.
        anchoredPosition_ = Vector2(lp.x, lp.y) - ref; // moved through its Transform
        syncedLocal_ = lp;
        syncedRef_ = ref;
    } else if (ref != syncedRef_) {
        Apply(pr, own); // the layout around it changed: keep the anchored position
    }
    return RectWithin(pr);
}

Rect RectTransform::SyncWithinStill(const Rect& pr, Transform& own) {
    // Its local position is the one it was last brought in step with, so SyncWithin would only
    // look at the reference point.
    if (!synced_) return SyncWithin(pr, own);
    if (ReferencePoint(pr) != syncedRef_) Apply(pr, own);
    return RectWithin(pr);
}

Vector2 RectTransform::anchoredPosition() {
    Sync();
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    Sync();
    ++setterStamp_;
    anchoredPosition_ = v;
    Apply(ParentRectValue());
}

void RectTransform::SetAnchorMin(Vector2 v) {
    // Takes in any pending Transform move against the old anchors; without it, Apply would put the
    // object back from an outdated anchored position.
    Sync();
    ++setterStamp_;
    anchorMin = v;
    Apply(ParentRectValue());
}
void RectTransform::SetAnchorMax(Vector2 v) {
    Sync();
    ++setterStamp_;
    anchorMax = v;
    Apply(ParentRectValue());
}
void RectTransform::SetPivot(Vector2 v) {
    Sync();
    ++setterStamp_;
    pivot = v;
    Apply(ParentRectValue());
}
void RectTransform::SetSizeDelta(Vector2 v) {
    Sync();
    ++setterStamp_;
    // No Apply here: the reference point depends on the anchors, the pivot and the parent's rect,
    // not on the size delta.
    sizeDelta = v;
}

Vector2 RectTransform::offsetMin() {
    return anchoredPosition() - sizeDelta * pivot;
}
Vector2 RectTransform::offsetMax() {
    return anchoredPosition() + sizeDelta * (Vector2(1) - pivot);
}

// Moving one edge keeps the other where it is: the size grows by what the edge moved and the
// pivot's share of that shifts the anchored position.
void RectTransform::SetOffsetMin(Vector2 v) {
    // offsetMin() has synced, so anchoredPosition_ can be read directly below. With size 100, a
    // centre pivot and position 0, moving the edge from -50 to -30 gives shift 20, size 80 and
    // position 10, and the far edge stays at 50.
    const Vector2 shift = v - offsetMin();
    sizeDelta -= shift;
    SetAnchoredPosition(anchoredPosition_ + shift * (Vector2(1) - pivot));
}
void RectTransform::SetOffsetMax(Vector2 v) {
    const Vector2 shift = v - offsetMax();
    sizeDelta += shift;
    SetAnchoredPosition(anchoredPosition_ + shift * pivot);
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    const Rect r = rect();
    const Transform* t = transform();
    return {t->TransformPoint({r.x, r.y, 0}), t->TransformPoint({r.x, r.y + r.height, 0}),
            t->TransformPoint({r.x + r.width, r.y + r.height, 0}),
            t->TransformPoint({r.x + r.width, r.y, 0})};
}

Rect RectTransform::GetRectInCanvas() const {
    Canvas* c = canvas();
    Canvas* root = c ? c->rootCanvas() : nullptr;
    if (!root) return rect();
    auto* rootRect = root->GetComponent<RectTransform>();
    const Rect canvasRect = rootRect ? rootRect->rect() : Rect{};
    // The bounds start inside out, so the first corner replaces them.
    Vector2 lo(1e30f), hi(-1e30f);
    for (const Vector3& w : GetWorldCorners()) {
        const Vector3 l = root->transform()->InverseTransformPoint(w);
        lo = glm::min(lo, Vector2(l.x, l.y));
        hi = glm::max(hi, Vector2(l.x, l.y));
    }
    // Canvas local coordinates start at its pivot: with a centre pivot and a width of 800, local x
    // -400 becomes 0.
    lo -= canvasRect.min();
    hi -= canvasRect.min();
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// A disabled canvas does not end the search; it goes on with the others on the same object and
// then with the parents.
Canvas* RectTransform::canvas() const {
    for (Transform* t = transform(); t; t = t->parent()) {
        std::vector<Canvas*> found;
        t->gameObject()->GetComponents(found);
        for (Canvas* c : found)
            if (c->enabled()) return c;
    }
    return nullptr;
}

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Field("anchoredPosition", &RectTransform::anchoredPosition_);
}

} // namespace engine
