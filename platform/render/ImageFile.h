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
// Reads a PNG (or any picture stb_image reads) as RGBA, top row first; false when it cannot.
bool ReadImage(const std::string& path, ImageRgba& out);

} // namespace engine::render
