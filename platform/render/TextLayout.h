// Lays out a text's runs inside its rect: lines broken at "\n" and wrapped at the rect's width
// (after spaces, or between Chinese characters), each run at its own size, lines aligned as the
// text asks. Units are those of the text's rect (canvas units).
#pragma once

#include <vector>

#include "platform/render/GlyphAtlas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace engine::render {

// One glyph's quad in the rect's space: x0, y0 lower-left, x1, y1 upper-right, and its texels.
struct GlyphQuad {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const Glyph* glyph = nullptr;
};

struct TextLayoutResult {
    std::vector<GlyphQuad> quads;
    int lines = 0;
    float width = 0, height = 0; // of the laid-out block
};

// Lays out `runs` in `rect`. `pixelsPerUnit` is the number of screen pixels one rect unit
// covers, so glyphs are rasterised at the size they appear on the screen.
TextLayoutResult LayoutText(GlyphAtlas& atlas, const std::vector<TextRun>& runs, const Rect& rect,
                            TextAnchor alignment, float pixelsPerUnit);

} // namespace engine::render
