// The shape an image covers in its rect: the whole rect, or the filled share of it
// (horizontal, vertical, or a radial sweep around the centre), as triangles with texture
// coordinates. No GL: the renderer turns these into vertices.
#pragma once

#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace engine::render {

struct UiPoint {
    Vector2 position{0}; // in the rect's space
    Vector2 uv{0};       // 0..1 across the rect, (0, 0) at its lower-left
};

// Triangles (three points each) covering what `image` shows of `rect`: all of it unless the
// image is Filled, then its fill amount by its fill method, origin and direction.
std::vector<UiPoint> ImageTriangles(const Image& image, const Rect& rect);

// The same for explicit fill settings (amount clamped to 0..1).
std::vector<UiPoint> FillTriangles(const Rect& rect, FillMethod method, float amount, int origin,
                                   bool clockwise);

// The area the triangles cover (tests, and skipping empty fills).
float TriangleArea(const std::vector<UiPoint>& tris);

} // namespace engine::render
