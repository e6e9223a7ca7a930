#include "platform/render/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {

struct Item {
    uint32_t cp = 0;
    float size = 0;    // font size in rect units
    int rasterPx = 0;  // pixel size the glyph is rasterised at
    float advance = 0; // in rect units
    const Glyph* glyph = nullptr;
};

struct Line {
    std::vector<Item> items;
    float size = 0; // largest font size on the line (also of an empty line)
};

// Chinese, Japanese and Korean characters and their punctuation: a line may break on either
// side of them.
bool IsIdeographic(uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
           (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x2FFFF);
}

float LineWidth(const Line& l) {
    float w = 0;
    size_t n = l.items.size();
    while (n > 0 && l.items[n - 1].cp == ' ')
        --n; // trailing spaces take no room
    for (size_t i = 0; i < n; ++i)
        w += l.items[i].advance;
    return w;
}

} // namespace

TextLayoutResult LayoutText(GlyphAtlas& atlas, const std::vector<TextRun>& runs, const Rect& rect,
                            TextAnchor alignment, float pixelsPerUnit) {
    TextLayoutResult out;
    if (!atlas.HasFonts() && !atlas.LoadSystemFonts()) return out;
    const FontMetrics fm = atlas.Metrics();
    const float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 1.0f;

    std::vector<Line> lines(1);
    float startSize = runs.empty() ? 0 : runs.front().size;
    lines.back().size = startSize;
    for (const TextRun& run : runs) {
        if (run.size <= 0) continue;
        const int px = std::clamp(int(std::lround(run.size * ppu)), 2, 256);
        const float unitsPerPx = run.size / float(px);
        for (uint32_t cp : DecodeUtf8(run.text)) {
            if (cp == '\r') continue;
            if (cp == '\n') {
                lines.push_back({});
                lines.back().size = run.size;
                continue;
            }
            Line& line = lines.back();
            line.size = std::max(line.size, run.size);
            Item it{cp, run.size, px, 0, nullptr};
            if (cp == '\t') it.cp = ' ';
            it.glyph = atlas.Get(it.cp, px);
            if (!it.glyph) continue;
            it.advance = it.glyph->advance * unitsPerPx;
            line.items.push_back(it);

            // Wrap at the rect's width: back to the last break opportunity on the line.
            if (rect.width <= 0 || line.items.size() < 2 || LineWidth(line) <= rect.width + 1e-3f) continue;
            size_t breakAt = 0; // items from here go to the next line
            for (size_t i = line.items.size() - 1; i > 0; --i) {
                const uint32_t prev = line.items[i - 1].cp, cur = line.items[i].cp;
                if (prev == ' ' && cur != ' ') {
                    breakAt = i;
                    break;
                }
                if ((IsIdeographic(cur) || IsIdeographic(prev)) && cur != ' ') {
                    breakAt = i;
                    break;
                }
            }
            if (breakAt == 0) continue; // one long word: it overflows
            Line next;
            next.items.assign(line.items.begin() + ptrdiff_t(breakAt), line.items.end());
            line.items.resize(breakAt);
            for (const Item& i : next.items)
                next.size = std::max(next.size, i.size);
            float size = 0;
            for (const Item& i : line.items)
                size = std::max(size, i.size);
            line.size = size;
            lines.push_back(std::move(next));
        }
    }

    float blockHeight = 0;
    for (const Line& l : lines) {
        blockHeight += l.size * fm.lineHeight;
        out.width = std::max(out.width, LineWidth(l));
    }
    out.height = blockHeight;
    out.lines = int(lines.size());

    const int row = int(alignment) / 3, column = int(alignment) % 3; // upper/middle/lower, left/centre/right
    float top = row == 0   ? rect.y + rect.height
                : row == 1 ? rect.y + (rect.height + blockHeight) * 0.5f
                           : rect.y + blockHeight;
    for (const Line& l : lines) {
        const float w = LineWidth(l);
        float x = column == 0   ? rect.x
                  : column == 1 ? rect.x + (rect.width - w) * 0.5f
                                : rect.x + rect.width - w;
        // The line's gap above its tallest glyphs is shared evenly, as fonts do.
        const float baseline =
            top - l.size * (fm.lineHeight - fm.ascent - fm.descent) * 0.5f - l.size * fm.ascent;
        for (const Item& it : l.items) {
            const Glyph& g = *it.glyph;
            if (g.width > 0) {
                const float u = it.size / float(it.rasterPx);
                GlyphQuad q;
                q.x0 = x + g.left * u;
                q.y1 = baseline + g.top * u;
                q.x1 = q.x0 + float(g.width) * u;
                q.y0 = q.y1 - float(g.height) * u;
                q.glyph = &g;
                out.quads.push_back(q);
            }
            x += it.advance;
        }
        top -= l.size * fm.lineHeight;
    }
    return out;
}

} // namespace engine::render
