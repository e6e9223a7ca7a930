/*
 * Converts between image files and tightly packed pixel buffers: writing drops alpha and turns the
 * rows over, reading expands the picture to four channels.
 */
#include "platform/render/ImageFile.h"

#include <stb_image.h>
#include <stb_image_write.h>

namespace engine::render {

bool WritePngBottomUp(const std::string& path, int width, int height,
                      const std::vector<unsigned char>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) return false;
    // RGB only: the alpha channel of the frame is working space of the shadow pass.
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        // The first output row takes the last source row: with a height of 3, rows 0, 1, 2 read 2,
        // 1, 0.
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

bool ReadImage(const std::string& path, ImageRgba& out) {
    int w = 0, h = 0, n = 0;
    // The 4 forces four channels whatever n reports, which the copy's length relies on. On failure
    // `out` keeps its contents.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) return false;
    out.width = w;
    out.height = h;
    out.pixels.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return true;
}

} // namespace engine::render
