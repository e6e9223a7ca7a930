// Gathers the triangles of the canvases: world-space and camera canvases in the camera's view
// (tested against the scene's depth), then the overlays in screen pixels, each canvas's
// images and texts in tree order.
#pragma once

#include "platform/engine/Camera.h"
#include "platform/render/DrawLists.h"
#include "platform/render/GlyphAtlas.h"
#include "platform/render/SceneGather.h"

namespace engine::render {

// Glyph vertices carry texel coordinates of the atlas (the atlas may still grow this frame);
// the renderer divides them by its final size.
//
// Order: world and camera canvases by sorting order, then far to near, then the order they
// were enabled; then overlays by sorting order and enabling order. `view` is null without a
// camera (only overlays are drawn then). Screen size in pixels.
void GatherCanvases(const Camera* camera, const ViewInfo* view, int screenWidth, int screenHeight,
                    GlyphAtlas& atlas, UiDrawList& ui);

} // namespace engine::render
