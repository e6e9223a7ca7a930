/*
 * Exercises a cache that rasterises glyphs on demand into one square, one-byte-per-texel texture,
 * and the decoder that turns UTF-8 text into the code points it is asked for. The first request
 * for a code point at a size packs the glyph; later ones return the same record. Tests read the
 * texels back through the record's atlas position and the current size, and watch growth, resets,
 * the version and the dirty rows change as more glyphs are requested. The fixture builds a new
 * atlas for each test, so packing in one cannot affect another.
 */
#include "platform/render/GlyphAtlas.h"

#include <gtest/gtest.h>

using engine::render::DecodeUtf8;
using engine::render::Glyph;
using engine::render::GlyphAtlas;

namespace {

class GlyphAtlasTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test goes on to dereference
    // a null glyph for want of fonts.
    void SetUp() override { ASSERT_TRUE(atlas.LoadSystemFonts()) << "the game's fonts are not installed"; }
    GlyphAtlas atlas;
};

TEST_F(GlyphAtlasTest, RasterisesLatinAndChineseFromTheSystemFonts) {
    for (uint32_t cp : {uint32_t('A'), uint32_t('g'), 0x6728u /* 木 */, 0x4F10u /* 伐 */}) {
        EXPECT_TRUE(atlas.HasGlyph(cp)) << cp;
        const Glyph* g = atlas.Get(cp, 32);
        ASSERT_NE(g, nullptr);
        EXPECT_GT(g->width, 0) << cp;
        EXPECT_GT(g->height, 0) << cp;
        EXPECT_GT(g->advance, 0) << cp;
        // Some ink in the glyph's texels.
        int ink = 0;
        // Rows are size() texels apart, not width: in a 1024 atlas, column 3 of row 2 is index 2 *
        // 1024 + 3 = 2051. The threshold counts only texels more than half covered, so a faint
        // smear does not pass as ink.
        for (int y = 0; y < g->height; ++y)
            for (int x = 0; x < g->width; ++x)
                ink += atlas.pixels()[size_t(g->atlasY + y) * size_t(atlas.size()) + size_t(g->atlasX + x)] >
                       128;
        EXPECT_GT(ink, 10) << cp;
    }
    // Chinese characters are square-ish and as wide as the size; Latin ones narrower.
    EXPECT_NEAR(atlas.Get(0x6728u, 32)->advance, 32, 2);
    EXPECT_LT(atlas.Get('i', 32)->advance, 16);
}

TEST_F(GlyphAtlasTest, PacksAGlyphOncePerSize) {
    const Glyph* a = atlas.Get('W', 24);
    const uint64_t version = atlas.version();
    const size_t count = atlas.glyphCount();
    // Pixel size is part of the key, so only a repeat at 24 is a hit that leaves version and count
    // alone.
    EXPECT_EQ(atlas.Get('W', 24), a);
    EXPECT_EQ(atlas.version(), version);
    EXPECT_EQ(atlas.glyphCount(), count);
    const Glyph* big = atlas.Get('W', 48);
    EXPECT_NE(big, a);
    // Doubling the size should about double the advance; 1.8 leaves room for rounding. The older
    // record is read after another glyph was packed, so records must keep their address.
    EXPECT_GT(big->advance, a->advance * 1.8f);
    EXPECT_GT(atlas.version(), version);
}

// Plain UI triangles sample the solid block at the atlas's corner, so it stays solid whatever
// the atlas packs, grows or forgets.
TEST_F(GlyphAtlasTest, KeepsASolidBlockForPlainTriangles) {
    auto solid = [&] {
        // The block checked is half-open, from c - 2 up to c + 1, four texels each way.
        const int c = int(GlyphAtlas::kWhiteTexel);
        for (int y = c - 2; y < c + 2; ++y)
            for (int x = c - 2; x < c + 2; ++x)
                if (atlas.pixels()[size_t(y) * size_t(atlas.size()) + size_t(x)] != 255) return false;
        return true;
    };
    EXPECT_TRUE(solid());
    const Glyph* g = atlas.Get('M', 40);
    ASSERT_NE(g, nullptr);
    // Only a glyph starting below 4 on both axes could overlap the corner block, so clearing it on
    // one axis is enough.
    EXPECT_TRUE(g->atlasX >= 4 || g->atlasY >= 4) << "a glyph packed over the block";
    EXPECT_TRUE(solid());
    // Each new px makes the same 64 characters new entries. Both loops watch resets(), so the
    // block is checked right after the first reset, before further packing.
    for (int px = 60; atlas.resets() == 0; ++px) // fill it to its largest size and past it
        for (uint32_t cp = 0x4E00; cp < 0x4E40 && atlas.resets() == 0; ++cp)
            atlas.Get(cp, std::min(px, 256));
    EXPECT_TRUE(solid());
}

// Only the rows that changed go to the GPU again.
TEST_F(GlyphAtlasTest, TracksTheRowsThatChanged) {
    // Empties the range first, so that what follows is due to the one new glyph. Equal first and
    // end rows mean there is nothing to upload.
    atlas.MarkUploaded();
    EXPECT_EQ(atlas.dirtyFirstRow(), atlas.dirtyEndRow());
    const Glyph* g = atlas.Get('Q', 30);
    ASSERT_NE(g, nullptr);
    EXPECT_LE(atlas.dirtyFirstRow(), g->atlasY);
    EXPECT_GE(atlas.dirtyEndRow(), g->atlasY + g->height);
    // A 30-pixel glyph should touch a narrow band; marking the whole texture dirty would fail
    // here.
    EXPECT_LT(atlas.dirtyEndRow() - atlas.dirtyFirstRow(), 64);
    atlas.MarkUploaded();
    atlas.Get('Q', 30); // already there: nothing changes
    EXPECT_EQ(atlas.dirtyFirstRow(), atlas.dirtyEndRow());
}

TEST_F(GlyphAtlasTest, BlanksAdvanceWithoutTexels) {
    const Glyph* space = atlas.Get(' ', 20);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->width, 0);
    EXPECT_GT(space->advance, 0);
}

TEST_F(GlyphAtlasTest, GrowsWhenFullAndKeepsEarlierGlyphsWhereTheyWere) {
    const Glyph* first = atlas.Get(0x6728u, 64);
    std::vector<uint8_t> before;
    for (int y = 0; y < first->height; ++y)
        for (int x = 0; x < first->width; ++x)
            before.push_back(
                atlas.pixels()[size_t(first->atlasY + y) * size_t(atlas.size()) + size_t(first->atlasX + x)]);
    // About 250 large Chinese glyphs fill a 1024 atlas.
    uint32_t cp = 0x4E00;
    // The cap on code points ends the loop even if the atlas never grows.
    while (atlas.size() == GlyphAtlas::kInitialSize && cp < 0x4E00 + 2000)
        atlas.Get(cp++, 64);
    ASSERT_EQ(atlas.size(), GlyphAtlas::kInitialSize * 2);
    EXPECT_EQ(atlas.resets(), 0u);
    EXPECT_EQ(atlas.Get(0x6728u, 64), first);
    std::vector<uint8_t> after;
    // The glyph keeps its row and column, but the stride has doubled: row 10, column 5 moves from
    // index 10245 to 20485. The index must therefore use the size after growth.
    for (int y = 0; y < first->height; ++y)
        for (int x = 0; x < first->width; ++x)
            after.push_back(
                atlas.pixels()[size_t(first->atlasY + y) * size_t(atlas.size()) + size_t(first->atlasX + x)]);
    EXPECT_EQ(after, before);
}

TEST_F(GlyphAtlasTest, StartsAfreshWhenFullAtItsLargestSize) {
    uint32_t cp = 0x4E00;
    // Stops at the very request that causes the reset, which is why exactly one reset and only a
    // few glyphs are expected.
    while (atlas.resets() == 0 && cp < 0x9FFF)
        atlas.Get(cp++, 200);
    EXPECT_EQ(atlas.size(), GlyphAtlas::kMaxSize);
    EXPECT_EQ(atlas.resets(), 1u);
    EXPECT_LT(atlas.glyphCount(), 10u); // only what came after the reset
}

TEST(GlyphAtlasWithoutFonts, GivesNoGlyphs) {
    GlyphAtlas atlas;
    EXPECT_FALSE(atlas.AddFont("/nonexistent/font.ttf"));
    EXPECT_FALSE(atlas.HasFonts());
    EXPECT_FALSE(atlas.HasGlyph('A'));
}

TEST(DecodeUtf8, ReadsCodePointsAndReplacesBadBytes) {
    struct Case {
        std::string text;
        std::vector<uint32_t> expected;
    };
    // A valid sequence joins its payload bits: E6 9C A8 gives 0110, 011100 and 101000, which is
    // 0x6728. In these broken sequences each bad byte yields its own 0xFFFD and reading resumes at
    // the next byte, so the 'a' survives. Literals are split before "a" because a hex escape would
    // otherwise take it as another digit.
    const Case cases[] = {
        {"Ab", {'A', 'b'}},
        {"\xE6\x9C\xA8", {0x6728}},               // 木
        {"\xC3\xA9t\xC3\xA9", {0xE9, 't', 0xE9}}, // été
        {"\xF0\x9F\x8C\xB2", {0x1F332}},          // a four-byte character
        {"\xE6\x9C", {0xFFFD, 0xFFFD}},           // cut short
        {"\xFF"
         "a",
         {0xFFFD, 'a'}},
        {"\xE6"
         "a"
         "\xA8",
         {0xFFFD, 'a', 0xFFFD}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeUtf8(c.text), c.expected) << c.text;
}

} // namespace
