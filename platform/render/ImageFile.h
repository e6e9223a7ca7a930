// Image files: PNG screenshots (stb_image_write) and the pictures sprites name (stb_image).
#pragma once

#include <string>
#include <vector>

namespace engine::render {

struct ImageRgba {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels; // RGBA, top row first
};

// Writes RGBA pixels whose first row is the bottom one (as GL reads them) as an RGB PNG.
bool WritePngBottomUp(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba);
// The next smaller mip level of an RGBA picture (half its size, rounded down, at least 1 x 1),
// filtered as the software GL driver's own mipmap generation does: each texel is the bilinear
// sample at its centre with 8-bit weights, rows first, each step rounded. On whole halvings that
// is the rounded average of each pair across, then of the two rows. Doing it here saves the
// driver's first-use compile of its mipmap shaders (about 90 ms for each kind of texture).
ImageRgba HalveImage(const ImageRgba& src);
// Reads a PNG (or any picture stb_image reads) as RGBA, top row first; false when it cannot.
bool ReadImage(const std::string& path, ImageRgba& out);

} // namespace engine::render
