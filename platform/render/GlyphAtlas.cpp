#include "platform/render/GlyphAtlas.h"

#include <algorithm>
#include <cmath>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stb_truetype.h>

#include "platform/engine/Log.h"

namespace engine::render {

struct GlyphAtlas::Font {
    // The file's bytes, mapped read-only: the Chinese font is 5 MB, of which a game's texts
    // touch a few pages, so mapping it costs next to nothing where reading it took several ms.
    unsigned char* data = nullptr;
    size_t size = 0;
    Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font() {
        if (data) munmap(data, size);
    }
    stbtt_fontinfo info{};
    // Scale for a size of one pixel per em, so every font in the chain sets the same size.
    float emScale = 0;
};

namespace {

// Where Debian's font packages put the game's fonts, and a few other common homes.
const char* const kLatinFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};
const char* const kChineseFonts[] = {
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/wenquanyi/wqy-microhei/wqy-microhei.ttc",
    "/usr/share/fonts/wqy-microhei/wqy-microhei.ttc",
};

constexpr int kPadding = 1; // empty texels around each glyph so filtering never bleeds
// The solid block: 4 x 4 texels, so that linear filtering at its centre reads solid texels only.
constexpr int kWhiteBlock = 4;

// Get clamps sizes to 256, so they fit the low 16 bits and no two pairs share a key: U+4E2D at 32
// pixels gives 0x4E2D0020.
uint64_t Key(uint32_t cp, int px) {
    return (uint64_t(cp) << 16) | uint64_t(px);
}

} // namespace

GlyphAtlas::GlyphAtlas() : pixels_(size_t(kInitialSize) * kInitialSize, 0) {
    FillWhiteBlock();
}

// The block sits at the start of the first shelf; glyphs pack after it.
void GlyphAtlas::FillWhiteBlock() {
    for (int y = 0; y < kWhiteBlock; ++y)
        std::fill_n(pixels_.begin() + ptrdiff_t(y) * size_, kWhiteBlock, uint8_t(255));
    shelfX_ = kWhiteBlock;
    shelfHeight_ = kWhiteBlock;
    MarkDirty(0, kWhiteBlock);
}

void GlyphAtlas::MarkDirty(int firstRow, int endRow) {
    // Equal ends mean nothing is pending, so the new range replaces the old. Otherwise both merge
    // into one span: rows 0 to 4 and 100 to 120 become 0 to 120, with the unchanged rows between
    // sent as well.
    if (dirtyFirst_ == dirtyEnd_) {
        dirtyFirst_ = firstRow;
        dirtyEnd_ = endRow;
    } else {
        dirtyFirst_ = std::min(dirtyFirst_, firstRow);
        dirtyEnd_ = std::max(dirtyEnd_, endRow);
    }
}
GlyphAtlas::~GlyphAtlas() = default;

bool GlyphAtlas::AddFont(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    void* map = MAP_FAILED;
    if (fstat(fd, &st) == 0 && st.st_size > 0)
        map = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) return false;
    auto f = std::make_unique<Font>();
    f->data = static_cast<unsigned char*>(map);
    f->size = size_t(st.st_size);
    int offset = stbtt_GetFontOffsetForIndex(f->data, 0);
    if (offset < 0 || !stbtt_InitFont(&f->info, f->data, offset)) return false;
    f->emScale = stbtt_ScaleForMappingEmToPixels(&f->info, 1.0f);
    if (fonts_.empty()) {
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&f->info, &ascent, &descent, &gap);
        metrics_.ascent = float(ascent) * f->emScale;
        metrics_.descent = float(-descent) * f->emScale;
        metrics_.lineHeight = float(ascent - descent + gap) * f->emScale;
    }
    fonts_.push_back(std::move(f));
    return true;
}

bool GlyphAtlas::LoadSystemFonts() {
    if (triedSystem_) return HasFonts();
    // Set before the search, so that a machine without fonts is searched once and not again at
    // every Get.
    triedSystem_ = true;
    for (const char* p : kLatinFonts)
        if (AddFont(p)) break;
    for (const char* p : kChineseFonts)
        if (AddFont(p)) break;
    if (!HasFonts())
        Debug::LogError("No text font found (install fonts-dejavu-core and fonts-wqy-microhei); texts "
                        "are not drawn.");
    else if (fonts_.size() < 2)
        Debug::LogWarning("Only one text font found; Chinese or Latin glyphs may be missing.");
    return HasFonts();
}

bool GlyphAtlas::HasGlyph(uint32_t cp) const {
    for (auto& f : fonts_)
        if (stbtt_FindGlyphIndex(&f->info, int(cp)) != 0) return true;
    return false;
}

bool GlyphAtlas::Pack(int w, int h, int& x, int& y) {
    // A full row closes and the next shelf starts below its tallest glyph. A call that then fails
    // has already closed the row, so the retry after Grow adds a height of zero.
    if (shelfX_ + w > size_) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (w > size_ || shelfY_ + h > size_) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

// Doubles the atlas; glyphs keep their texel positions (the old bitmap becomes the top-left
// quarter) and packing goes on along the wider rows below.
void GlyphAtlas::Grow() {
    const int n = size_ * 2;
    std::vector<uint8_t> bigger(size_t(n) * size_t(n), 0);
    for (int row = 0; row < size_; ++row)
        std::copy_n(pixels_.begin() + ptrdiff_t(row) * size_, size_, bigger.begin() + ptrdiff_t(row) * n);
    pixels_.swap(bigger);
    size_ = n;
    // Rows already begun stay as narrow as they were; the next glyph opens a new row.
    shelfX_ = size_;
    // The row length changed, so the whole texture has to be sent again, and coordinates divided
    // by the former size no longer match.
    MarkDirty(0, size_);
    ++version_;
}

void GlyphAtlas::Clear() {
    glyphs_.clear();
    std::fill(pixels_.begin(), pixels_.end(), 0);
    // The cursor is reset before the white block is drawn, because FillWhiteBlock moves it past
    // the block; in the other order glyphs would overwrite the block.
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    FillWhiteBlock();
    MarkDirty(0, size_);
    ++version_;
    ++resets_;
}

const Glyph* GlyphAtlas::Get(uint32_t cp, int pixelSize) {
    if (!triedSystem_ && fonts_.empty()) LoadSystemFonts();
    if (fonts_.empty()) return nullptr;
    pixelSize = std::clamp(pixelSize, 2, 256);
    const uint64_t key = Key(cp, pixelSize);
    // An unordered_map leaves its elements in place when it grows, so pointers handed out here
    // survive later insertions.
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;

    Font* font = fonts_.front().get();
    int index = 0;
    for (auto& f : fonts_)
        if ((index = stbtt_FindGlyphIndex(&f->info, int(cp))) != 0) {
            font = f.get();
            break;
        }
    const float scale = font->emScale * float(pixelSize);
    Glyph g;
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&font->info, index, &advance, &lsb);
    g.advance = float(advance) * scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&font->info, index, scale, scale, &x0, &y0, &x1, &y1);
    // Blanks are cached with their advance and a size of zero; they take no atlas room and leave
    // the version alone.
    const bool blank = cp == ' ' || cp == '\t' || cp == 0x3000 || x1 <= x0 || y1 <= y0;
    if (!blank) {
        g.width = x1 - x0;
        g.height = y1 - y0;
        g.left = float(x0);
        // stb_truetype counts y downwards from the baseline, so a box starting at y0 = -12 has its
        // top 12 pixels above it.
        g.top = float(-y0);
        int px = 0, py = 0;
        const int pw = g.width + 2 * kPadding, ph = g.height + 2 * kPadding;
        // A 10 x 12 glyph asks for 12 x 14 texels. Two doublings lead from 1024 to 4096, so the
        // loop soon ends in a fit or in the fresh start.
        while (!Pack(pw, ph, px, py)) {
            if (size_ < kMaxSize) {
                Grow();
            } else {
                Debug::LogWarning("Glyph atlas full; starting it afresh.");
                Clear();
                if (!Pack(pw, ph, px, py)) return nullptr; // taller than the whole atlas
                break;
            }
        }
        g.atlasX = px + kPadding;
        g.atlasY = py + kPadding;
        // Address and stride are worked out after packing, because Grow replaces the buffer and
        // lengthens its rows.
        stbtt_MakeGlyphBitmap(&font->info,
                              pixels_.data() + size_t(g.atlasY) * size_t(size_) + size_t(g.atlasX), g.width,
                              g.height, size_, scale, scale, index);
        MarkDirty(py, py + ph);
        ++version_;
    }
    return &glyphs_.emplace(key, g).first->second;
}

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits tell how many continuation bytes follow; 9 marks a byte that
        // cannot start a sequence and fails the next test.
        const size_t extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
        bool ok = extra <= 3 && i + extra < s.size();
        // The lead byte gives its low bits and each continuation byte six more: E4 B8 AD goes from
        // 4 to 0x138 to 0x4E2D.
        uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1Fu) : extra == 2 ? (c & 0x0Fu) : (c & 0x07u);
        for (size_t k = 1; ok && k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            ok = (cc >> 6) == 2;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skipping a single byte lets decoding resume at the next possible start; a text cut
            // off after E4 B8 yields two replacement characters.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

} // namespace engine::render
