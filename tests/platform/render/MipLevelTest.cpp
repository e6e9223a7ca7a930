// The sprites' smaller mip levels, made on the CPU as the software driver's mipmap generation
// makes them, so pictures look the same whichever made them.
#include <gtest/gtest.h>

#include "platform/render/ImageFile.h"

using engine::render::HalveImage;
using engine::render::ImageRgba;

namespace {

ImageRgba Grey(int w, int h, std::initializer_list<int> values) {
    ImageRgba img{w, h, {}};
    for (int v : values)
        for (int c = 0; c < 4; ++c)
            img.pixels.push_back(static_cast<unsigned char>(v));
    return img;
}

} // namespace

TEST(MipLevel, HalvesToTheRoundedAverageOfPairsThenRows) {
    struct Case {
        int w, h;
        std::initializer_list<int> in;
        int outW, outH;
        std::vector<int> out;
    };
    const Case cases[] = {
        // Pairs across round up (0, 1 -> 1; 254, 255 -> 255), then the two rows do: one rounded
        // average of all four would give 0 for the first three.
        {2, 2, {0, 1, 0, 0}, 1, 1, {1}},
        {2, 2, {0, 1, 1, 0}, 1, 1, {1}},
        {2, 2, {0, 0, 0, 1}, 1, 1, {1}},
        {2, 2, {3, 3, 0, 1}, 1, 1, {2}},
        {2, 2, {254, 255, 255, 255}, 1, 1, {255}},
        {2, 2, {10, 20, 30, 40}, 1, 1, {25}},
        // A one-texel-high picture halves across only.
        {4, 1, {0, 255, 100, 101}, 2, 1, {128, 101}},
        // A single texel stays one.
        {1, 1, {77}, 1, 1, {77}},
        // Odd widths: three texels into one, sampled at the middle one.
        {3, 1, {0, 200, 0}, 1, 1, {200}},
    };
    for (const Case& c : cases) {
        const ImageRgba out = HalveImage(Grey(c.w, c.h, c.in));
        ASSERT_EQ(out.width, c.outW);
        ASSERT_EQ(out.height, c.outH);
        for (size_t i = 0; i < c.out.size(); ++i)
            for (int ch = 0; ch < 4; ++ch)
                EXPECT_EQ(int(out.pixels[i * 4 + size_t(ch)]), c.out[i])
                    << c.w << " x " << c.h << " texel " << i << " channel " << ch;
    }
}

TEST(MipLevel, ChainsDownToOneTexelWithEveryLevelsSize) {
    ImageRgba level{600, 480, std::vector<unsigned char>(600 * 480 * 4, 9)};
    std::vector<std::pair<int, int>> sizes;
    while (level.width > 1 || level.height > 1) {
        level = HalveImage(level);
        sizes.emplace_back(level.width, level.height);
        // A flat picture stays flat at every level, odd sizes and clamped edges included.
        for (unsigned char v : level.pixels)
            ASSERT_EQ(v, 9) << level.width << " x " << level.height;
    }
    const std::vector<std::pair<int, int>> expected = {{300, 240}, {150, 120}, {75, 60}, {37, 30}, {18, 15},
                                                       {9, 7},     {4, 3},     {2, 1},   {1, 1}};
    EXPECT_EQ(sizes, expected);
}
