/*
 * Checks how rich text is turned into glyph quads inside a rectangle. The fixture loads the system
 * fonts into one atlas, and its helper splits tagged text into runs and lays them out, so the
 * tests see only the resulting quads, line count and width. Fonts differ between machines, so
 * positions and sizes are compared as ratios, bounds or distances with a tolerance instead of
 * exact numbers.
 */
#include "platform/render/TextLayout.h"

#include <algorithm>

#include <gtest/gtest.h>

using engine::Rect;
using engine::SplitRichText;
using engine::TextAnchor;
using engine::TextRun;
using engine::render::GlyphAtlas;
using engine::render::LayoutText;
using engine::render::TextLayoutResult;

namespace {

// Starts inside out, so the first quad replaces all four sides. With no quads it stays inverted,
// which means callers need text that draws something.
struct Bounds {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};
Bounds Ink(const TextLayoutResult& r) {
    Bounds b;
    for (const auto& q : r.quads) {
        b.x0 = std::min(b.x0, q.x0), b.y0 = std::min(b.y0, q.y0);
        b.x1 = std::max(b.x1, q.x1), b.y1 = std::max(b.y1, q.y1);
    }
    return b;
}

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(atlas.LoadSystemFonts()); }
    // The defaults make one layout unit one pixel; size is the font size for text outside a size
    // tag.
    TextLayoutResult Lay(const std::string& text, Rect r, TextAnchor a = TextAnchor::UpperLeft,
                         float size = 20, float ppu = 1) {
        return LayoutText(atlas, SplitRichText(text, size), r, a, ppu);
    }
    GlyphAtlas atlas;
};

TEST_F(TextLayoutTest, SizeTagsDrawTheirRunsLarger) {
    const auto plain = Lay("HH", {0, 0, 500, 100});
    const auto tagged = Lay("H<size=40>H</size>", {0, 0, 500, 100});
    ASSERT_EQ(plain.quads.size(), 2u);
    ASSERT_EQ(tagged.quads.size(), 2u);
    const float small = tagged.quads[0].y1 - tagged.quads[0].y0,
                large = tagged.quads[1].y1 - tagged.quads[1].y0;
    // 40 over the default 20 gives 2; the slack allows for rounding of glyph heights to whole
    // pixels.
    EXPECT_NEAR(large / small, 2.0f, 0.15f);
    // Both sit on one baseline.
    EXPECT_NEAR(tagged.quads[0].y0, tagged.quads[1].y0, 1.0f);
    EXPECT_GT(tagged.width, plain.width);
}

TEST_F(TextLayoutTest, BreaksLinesAtNewlinesAndWrapsAtTheRectsWidth) {
    EXPECT_EQ(Lay("one\ntwo\nthree", {0, 0, 500, 200}).lines, 3);
    const auto wrapped = Lay("alpha beta gamma delta", {0, 0, 120, 200});
    EXPECT_GT(wrapped.lines, 1);
    // The half unit above the rect's width of 120 absorbs rounding in the summed advances.
    EXPECT_LE(wrapped.width, 120.5f);
    // Chinese breaks between any two characters.
    const auto chinese = Lay("我们一起去砍树吧朋友们", {0, 0, 100, 200});
    EXPECT_GE(chinese.lines, 2);
    EXPECT_LE(chinese.width, 100.5f);
    // A word longer than the line stays whole and overflows.
    const auto longWord = Lay("Woodcutterswoodcutters", {0, 0, 60, 200});
    EXPECT_EQ(longWord.lines, 1);
    EXPECT_GT(longWord.width, 60);
}

TEST_F(TextLayoutTest, AlignsInsideTheRect) {
    // Centred on the origin, x from -100 to 100 and y from -50 to 50, so a centred text must have
    // its middle near 0 on both axes.
    const Rect r{-100, -50, 200, 100};
    struct Case {
        TextAnchor anchor;
        int column, row; // 0 left/top, 1 centre, 2 right/bottom
    };
    for (Case c : {Case{TextAnchor::UpperLeft, 0, 0}, Case{TextAnchor::MiddleCenter, 1, 1},
                   Case{TextAnchor::LowerRight, 2, 2}, Case{TextAnchor::UpperCenter, 1, 0},
                   Case{TextAnchor::MiddleLeft, 0, 1}}) {
        const Bounds b = Ink(Lay("Hello", r, c.anchor));
        const float cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
        if (c.column == 0) {
            EXPECT_NEAR(b.x0, r.x, 3) << int(c.anchor);
        }
        if (c.column == 1) {
            EXPECT_NEAR(cx, 0, 3) << int(c.anchor);
        }
        if (c.column == 2) {
            EXPECT_NEAR(b.x1, r.x + r.width, 3) << int(c.anchor);
        }
        if (c.row == 0) {
            // Y grows upwards, so the top of the rect is y + height, here 50. The vertical
            // tolerances are wider because the ink of "Hello" need not fill the height of its
            // line.
            EXPECT_NEAR(b.y1, r.y + r.height, 6) << int(c.anchor);
        }
        if (c.row == 1) {
            EXPECT_NEAR(cy, 0, 4) << int(c.anchor);
        }
        if (c.row == 2) {
            EXPECT_NEAR(b.y0, r.y, 7) << int(c.anchor);
        }
    }
}

// A text seen from afar or up close keeps its layout; only the raster size follows the screen.
TEST_F(TextLayoutTest, PixelsPerUnitChangesTheRasterNotTheLayout) {
    const auto near = Lay("Wood", {0, 0, 400, 100}, TextAnchor::UpperLeft, 20, 3);
    const auto far = Lay("Wood", {0, 0, 400, 100}, TextAnchor::UpperLeft, 20, 1);
    ASSERT_EQ(near.quads.size(), far.quads.size());
    EXPECT_NEAR(near.width, far.width, 1.0f);
    // Three pixels per unit should give a raster about three times as tall; asking for more than
    // twice leaves room for rounding.
    EXPECT_GT(near.quads[0].glyph->height, far.quads[0].glyph->height * 2);
}

TEST_F(TextLayoutTest, EmptyAndBlankTextsHaveNoQuads) {
    EXPECT_TRUE(Lay("", {0, 0, 100, 100}).quads.empty());
    EXPECT_TRUE(Lay("   ", {0, 0, 100, 100}).quads.empty());
    // Calls the layout directly to pass a run of size 0, which has letters but must still give no
    // quads.
    EXPECT_TRUE(
        LayoutText(atlas, {TextRun{"abc", 0}}, {0, 0, 100, 100}, TextAnchor::UpperLeft, 1).quads.empty());
}

} // namespace
