// Glyphs of the system fonts rasterised on demand (stb_truetype) and packed into one
// single-channel atlas bitmap that the renderer uploads as a texture. Latin text comes from
// DejaVu Sans, Chinese from WenQuanYi Micro Hei; a character missing from both draws the
// first font's missing-glyph box.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine::render {

// A rasterised glyph: where it sits in the atlas and how it sits on the baseline, in pixels of
// its raster size (y up from the baseline).
struct Glyph {
    int atlasX = 0, atlasY = 0; // top-left texel of the bitmap (row 0 is the atlas's first row)
    int width = 0, height = 0;  // bitmap size (0 for blanks such as spaces)
    float left = 0, top = 0;    // bitmap's left edge from the pen, and its top above the baseline
    float advance = 0;          // pen advance
};

// Line metrics of the text fonts for a size of 1 (multiply by the font size).
struct FontMetrics {
    float ascent = 0.93f, descent = 0.24f, lineHeight = 1.17f;
};

class GlyphAtlas {
public:
    static constexpr int kInitialSize = 1024;
    static constexpr int kMaxSize = 4096;

    GlyphAtlas();
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // Loads the fonts from the usual system places; false (logged once) when no font was found.
    bool LoadSystemFonts();
    // Adds a font file (a .ttf, or the first face of a .ttc) to the fallback chain.
    bool AddFont(const std::string& path);
    bool HasFonts() const { return !fonts_.empty(); }

    // The glyph of a code point at a pixel size (rounded to whole pixels, 2 to 256), rasterised
    // and packed the first time it is asked for. Null without fonts.
    const Glyph* Get(uint32_t codepoint, int pixelSize);
    // Whether some font has a real glyph for the code point.
    bool HasGlyph(uint32_t codepoint) const;
    FontMetrics Metrics() const { return metrics_; }

    int size() const { return size_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // The centre of a small solid block in the atlas's top-left corner, in texels: plain
    // (untextured) UI triangles sample it, so they draw in the same call as the text around them.
    static constexpr float kWhiteTexel = 2.0f;
    // Rows [first, end) whose pixels changed since the last MarkUploaded (empty when first == end):
    // the renderer sends only those to the GPU.
    int dirtyFirstRow() const { return dirtyFirst_; }
    int dirtyEndRow() const { return dirtyEnd_; }
    void MarkUploaded() { dirtyFirst_ = dirtyEnd_ = 0; }
    // Rises whenever pixels change (the renderer re-uploads then).
    uint64_t version() const { return version_; }
    // Rises when the atlas was full at its largest size and was emptied: glyphs fetched before
    // are invalid.
    uint64_t resets() const { return resets_; }
    size_t glyphCount() const { return glyphs_.size(); }

private:
    struct Font;
    bool Pack(int w, int h, int& x, int& y);
    void Grow();
    void Clear();
    void FillWhiteBlock();
    void MarkDirty(int firstRow, int endRow);

    std::vector<std::unique_ptr<Font>> fonts_;
    FontMetrics metrics_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    std::vector<uint8_t> pixels_;
    int size_ = kInitialSize;
    // Shelf packing: rows of glyphs, each as tall as its tallest glyph.
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    uint64_t version_ = 0, resets_ = 0;
    int dirtyFirst_ = 0, dirtyEnd_ = 0;
    bool triedSystem_ = false;
};

// Decodes UTF-8 into code points; bad bytes become U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view text);

} // namespace engine::render
