/*
 * Moves pictures between files and tightly packed 8-bit RGBA arrays, and shrinks one by a mip
 * level. The functions share no state. Reading and halving keep the top row first, while the PNG
 * writer takes the bottom row first and flips it.
 */
#include "platform/render/ImageFile.h"

#include <algorithm>
#include <cmath>

#include <stb_image.h>
#include <stb_image_write.h>

namespace engine::render {

bool WritePngBottomUp(const std::string& path, int width, int height,
                      const std::vector<unsigned char>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) return false;
    // RGB only: the alpha channel of the frame is working space of the shadow pass.
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        // Output row y comes from source row height - 1 - y: with three rows, row 0 reads row 2.
        const unsigned char* src = rgba.data() + size_t(height - 1 - y) * size_t(width) * 4;
        unsigned char* dst = rgb.data() + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

ImageRgba HalveImage(const ImageRgba& src) {
    ImageRgba out;
    const int sw = src.width, sh = src.height;
    out.width = std::max(1, sw / 2);
    out.height = std::max(1, sh / 2);
    out.pixels.resize(size_t(out.width) * size_t(out.height) * 4);
    // An empty or too short source gives zero-filled pixels of the clamped size.
    if (sw <= 0 || sh <= 0 || src.pixels.size() < size_t(sw) * size_t(sh) * 4) return out;
    // Where a texel centre of the smaller level falls on the larger one, in 1/256 texels.
    auto fixedCoord = [](int i, int dstSize, int srcSize) {
        const float s = (float(i) + 0.5f) / float(dstSize);
        // Halving 4 texels to 2, index 0 gives (0.25 * 4 - 0.5) * 256 = 128: texel 0 with weight
        // 128 towards texel 1. From 5 to 2 it gives 192.
        return long(std::floor((double(s * float(srcSize)) - 0.5) * 256.0));
    };
    // Adding 128 before the shift rounds to nearest: 10 and 13 at weight 128 give 10 + (512 >> 8)
    // = 12.
    auto lerp = [](int a, int b, int w) { return a + (((b - a) * w + 128) >> 8); };
    std::vector<long> xs(size_t(out.width));
    for (int x = 0; x < out.width; ++x)
        xs[size_t(x)] = fixedCoord(x, out.width, sw);
    for (int y = 0; y < out.height; ++y) {
        const long fy = fixedCoord(y, out.height, sh);
        // The clamp matters for a source one row high: both rows become row 0, which blends with
        // itself.
        const int y0 = std::clamp(int(fy >> 8), 0, sh - 1), y1 = std::clamp(int(fy >> 8) + 1, 0, sh - 1);
        const int wy = int(fy & 255);
        const unsigned char* row0 = src.pixels.data() + size_t(y0) * size_t(sw) * 4;
        const unsigned char* row1 = src.pixels.data() + size_t(y1) * size_t(sw) * 4;
        unsigned char* dst = out.pixels.data() + size_t(y) * size_t(out.width) * 4;
        for (int x = 0; x < out.width; ++x) {
            const long fx = xs[size_t(x)];
            const int x0 = std::clamp(int(fx >> 8), 0, sw - 1), x1 = std::clamp(int(fx >> 8) + 1, 0, sw - 1);
            const int wx = int(fx & 255);
            for (int c = 0; c < 4; ++c) {
                const int top = lerp(row0[x0 * 4 + c], row0[x1 * 4 + c], wx);
                const int bottom = lerp(row1[x0 * 4 + c], row1[x1 * 4 + c], wx);
                dst[x * 4 + c] = static_cast<unsigned char>(lerp(top, bottom, wy));
            }
        }
    }
    return out;
}

bool ReadImage(const std::string& path, ImageRgba& out) {
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb_image expand the picture to four channels whatever the file holds,
    // which the size computed below relies on.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    // On failure the caller's image is left as it was.
    if (!data) return false;
    out.width = w;
    out.height = h;
    out.pixels.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return true;
}

} // namespace engine::render
