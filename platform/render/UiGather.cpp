/*
 * Turns the enabled root canvases into batches of triangles in a UiDrawList. GatherCanvases sorts
 * the registered canvases into two lists, begins a pass with the matching projection for each list
 * that is not empty, and hands each canvas's object to a CanvasWalker. The walker descends the
 * object tree parent first, multiplies group alpha on the way, and adds the vertices of each image
 * or text in world space through one reused buffer. A pass has to begin before its canvases are
 * walked, because Add is given no projection.
 */
#include "platform/render/UiGather.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/ImageGeometry.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Canvas.h"

namespace engine::render {

namespace {

// Climbs from the object to its root, so a canvas below an object awaiting destruction counts as
// leaving even when its own object is not marked.
bool Leaving(const GameObject& g) {
    for (const Transform* t = g.transform(); t; t = t->parent())
        if (t->gameObject()->IsDestroyPending()) return true;
    return false;
}

Color WithAlpha(Color c, float alpha) {
    c.a *= alpha;
    return c;
}

// Holds what stays the same for one pass, plus a vertex buffer that keeps its capacity from one
// element to the next.
struct CanvasWalker {
    GlyphAtlas& atlas;
    UiDrawList& ui;
    const ViewInfo* view; // null for overlays
    float screenHeight;
    float pixelsPerWorldUnitAt1 = 1; // perspective: pixels per world unit at distance 1
    bool orthographic = false;
    std::vector<UiVertex> buffer;

    // Overlays count one unit as one pixel, and an orthographic view has one scale at every depth.
    // In perspective the scale falls with depth along the view direction: 600 at depth 1 gives 60
    // at depth 10. The clamp to 0.1 keeps the result finite and positive for points at or behind
    // the eye.
    float PixelsPerWorldUnit(const Vector3& at) const {
        if (!view) return 1;
        if (orthographic) return pixelsPerWorldUnitAt1;
        const float d = std::max(0.1f, glm::dot(at - view->eye, view->forward));
        return pixelsPerWorldUnitAt1 / d;
    }

    // Alpha is passed by value, so a group fades its own object and everything below it but not
    // its siblings. A group of 0.5 inside another of 0.5 draws at 0.25, and a product of zero
    // drops the whole subtree.
    void Walk(GameObject& g, float alpha) {
        if (!g.activeInHierarchy() || g.IsDestroyPending()) return;
        std::vector<CanvasGroup*> groups;
        g.GetComponents(groups);
        for (CanvasGroup* cg : groups)
            if (cg->enabled()) alpha *= cg->alpha;
        if (alpha <= 0) return;
        auto* rt = g.GetComponent<RectTransform>();
        // An object without a RectTransform draws nothing itself, yet its children are still
        // walked.
        if (rt) {
            for (const auto& c : g.components()) {
                if (auto* img = dynamic_cast<Image*>(c.get())) {
                    if (img->enabled()) DrawImage(*img, *rt, alpha);
                } else if (auto* text = dynamic_cast<Text*>(c.get())) {
                    if (text->enabled()) DrawText(*text, *rt, alpha);
                }
            }
        }
        for (Transform* child : g.transform()->children())
            Walk(*child->gameObject(), alpha);
    }

    void DrawImage(const Image& img, const RectTransform& rt, float alpha) {
        const Color color = WithAlpha(img.color, alpha);
        if (color.a <= 0) return;
        const Rect r = rt.rect();
        if (r.width == 0 || r.height == 0) return;
        const std::vector<UiPoint> tris = ImageTriangles(img, r);
        if (tris.empty()) return;
        const Matrix4x4& m = img.transform()->localToWorldMatrix();
        buffer.clear();
        // The fourth component of 1 lets the matrix's translation apply. The last field is 0 for
        // image vertices and 1 for glyph vertices.
        for (const UiPoint& p : tris)
            buffer.push_back({Vector3(m * Vector4(p.position, 0, 1)), p.uv, color, 0});
        const Sprite* sprite = img.sprite.Get();
        ui.Add(sprite ? sprite->texture : std::string(), buffer.data(), buffer.size());
    }

    void DrawText(const Text& text, const RectTransform& rt, float alpha) {
        const Color color = WithAlpha(text.color, alpha);
        if (color.a <= 0 || text.text.empty()) return;
        const Transform* t = text.transform();
        const Matrix4x4& m = t->localToWorldMatrix();
        // The vertical scale alone sets the glyph resolution, and fabs keeps mirrored text
        // drawable. With a scale of 0.01 where a world unit covers 300 pixels, ppu is 3; a scale
        // of zero ends the call below.
        const float unitScale = std::fabs(t->lossyScale().y);
        const float ppu = unitScale * PixelsPerWorldUnit(t->position());
        if (ppu <= 0) return;
        const TextLayoutResult layout = LayoutText(atlas, text.Runs(), rt.rect(), text.alignment, ppu);
        // Upright overlay text lands on whole pixels, so it stays crisp.
        const bool snap = !view && m[0][1] == 0 && m[1][0] == 0;
        buffer.clear();
        for (const GlyphQuad& q : layout.quads) {
            const Glyph& g = *q.glyph;
            const float u0 = float(g.atlasX), u1 = float(g.atlasX + g.width);
            const float vTop = float(g.atlasY), vBottom = float(g.atlasY + g.height);
            Vector3 a = Vector3(m * Vector4(q.x0, q.y0, 0, 1)), b = Vector3(m * Vector4(q.x1, q.y0, 0, 1)),
                    c = Vector3(m * Vector4(q.x1, q.y1, 0, 1)), d = Vector3(m * Vector4(q.x0, q.y1, 0, 1));
            if (snap) {
                // The shift is measured at the upper-left corner and applied to all four, so the
                // quad moves without changing size: a corner at (10.3, 20.6) moves by (-0.3, 0.4).
                const Vector3 shift(std::round(d.x) - d.x, std::round(d.y) - d.y, 0);
                a += shift, b += shift, c += shift, d += shift;
            }
            const UiVertex va{a, {u0, vBottom}, color, 1}, vb{b, {u1, vBottom}, color, 1},
                vc{c, {u1, vTop}, color, 1}, vd{d, {u0, vTop}, color, 1};
            // The two triangles share the diagonal from a to c.
            buffer.insert(buffer.end(), {va, vb, vc, va, vc, vd});
        }
        ui.Add(kAtlasTexture, buffer.data(), buffer.size());
    }
};

// Distance stays 0 for overlays, whose comparison does not look at it.
struct Entry {
    Canvas* canvas;
    size_t order; // index in enabling order
    float distance;
};

} // namespace

void GatherCanvases(const Camera* camera, const ViewInfo* view, int screenWidth, int screenHeight,
                    GlyphAtlas& atlas, UiDrawList& ui) {
    std::vector<Entry> inWorld, overlays;
    const auto& all = Canvas::All();
    for (size_t i = 0; i < all.size(); ++i) {
        Canvas* c = all[i];
        GameObject* g = c->gameObject();
        // Together these checks cover a pending destruction of the component, of its object and of
        // any ancestor.
        if (!c->enabled() || !g || !g->activeInHierarchy() || c->IsDestroyPending() || Leaving(*g)) continue;
        if (!c->isRootCanvas()) continue; // drawn with its root
        if (c->renderMode == RenderMode::ScreenSpaceOverlay) {
            overlays.push_back({c, i, 0});
        } else if (camera && view) {
            // A camera canvas shows only in its own camera's view.
            if (c->renderMode == RenderMode::ScreenSpaceCamera && c->EventCamera() != camera) continue;
            // Depth is taken along the view direction, not in a straight line, so a sideways
            // offset does not change the order.
            inWorld.push_back({c, i, glm::dot(c->transform()->position() - view->eye, view->forward)});
        }
    }
    // Sorting order outranks depth: canvases of order 0 at depths 5 and 9 and one of order 1 at
    // depth 20 are drawn as 9, 5, 20.
    std::stable_sort(inWorld.begin(), inWorld.end(), [](const Entry& a, const Entry& b) {
        if (a.canvas->sortingOrder != b.canvas->sortingOrder)
            return a.canvas->sortingOrder < b.canvas->sortingOrder;
        if (a.distance != b.distance) return a.distance > b.distance;
        return a.order < b.order;
    });
    std::stable_sort(overlays.begin(), overlays.end(), [](const Entry& a, const Entry& b) {
        if (a.canvas->sortingOrder != b.canvas->sortingOrder)
            return a.canvas->sortingOrder < b.canvas->sortingOrder;
        return a.order < b.order;
    });

    // At least 1, so that a window without height still gives a usable projection and pixel scale.
    const float h = float(std::max(1, screenHeight));
    if (!inWorld.empty()) {
        CanvasWalker w{atlas, ui, view, h};
        w.orthographic = camera->orthographic;
        // Divides the screen height by the world height in view, which in perspective is the
        // height at distance 1. An orthographic size of 5 on 1080 pixels gives 1080 / 10 = 108.
        w.pixelsPerWorldUnitAt1 = camera->orthographic
                                      ? h / (2 * std::max(1e-4f, camera->orthographicSize))
                                      : h / (2 * std::tan(camera->fieldOfView * 0.5f * Mathf::Deg2Rad));
        ui.BeginPass(view->viewProjection, true);
        for (const Entry& e : inWorld)
            w.Walk(*e.canvas->gameObject(), 1);
    }
    if (!overlays.empty()) {
        CanvasWalker w{atlas, ui, nullptr, h};
        // One unit is one pixel with the origin at the lower left, matching the scale of 1 that
        // the null view selects. The wide depth range keeps elements with a z offset from being
        // clipped.
        ui.BeginPass(glm::ortho(0.0f, float(std::max(1, screenWidth)), 0.0f, h, -1e6f, 1e6f), false);
        for (const Entry& e : overlays)
            w.Walk(*e.canvas->gameObject(), 1);
    }
}

} // namespace engine::render
