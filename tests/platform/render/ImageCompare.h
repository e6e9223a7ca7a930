// Comparing a rendered frame with a committed golden picture, within a small tolerance, and
// writing the golden instead when WC_UPDATE_GOLDEN=1.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/ImageFile.h"

namespace rendertest {

inline std::string GoldenPath(const std::string& name) {
    return std::string(WC_SOURCE_DIR) + "/tests/platform/render/golden/" + name;
}

inline bool UpdatingGoldens() {
    const char* v = std::getenv("WC_UPDATE_GOLDEN");
    return v && std::string(v) == "1";
}

struct ImageDifference {
    double meanAbs = 0;   // mean absolute difference of the RGB channels, 0..255
    double differing = 0; // share of pixels with a channel off by more than 24
};

inline ImageDifference Compare(const engine::render::ImageRgba& a, const engine::render::ImageRgba& b) {
    ImageDifference d;
    const size_t n = size_t(a.width) * size_t(a.height);
    size_t off = 0;
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int diff = std::abs(int(a.pixels[i * 4 + size_t(c)]) - int(b.pixels[i * 4 + size_t(c)]));
            sum += diff;
            worst = std::max(worst, diff);
        }
        off += worst > 24;
    }
    d.meanAbs = n ? sum / double(n * 3) : 0;
    d.differing = n ? double(off) / double(n) : 0;
    return d;
}

// Checks the PNG at `actualFile` against the golden `name`; with WC_UPDATE_GOLDEN=1 it becomes
// the golden. Tolerance: the mean difference under 1.5 of 255 and under 1 % of pixels off.
inline void ExpectMatchesGolden(const std::string& actualFile, const std::string& name) {
    const std::string golden = GoldenPath(name);
    if (UpdatingGoldens()) {
        std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
        std::filesystem::copy_file(actualFile, golden, std::filesystem::copy_options::overwrite_existing);
        std::printf("updated golden %s\n", golden.c_str());
        return;
    }
    engine::render::ImageRgba want, got;
    ASSERT_TRUE(engine::render::ReadImage(golden, want))
        << "no golden " << golden << "; make it with WC_UPDATE_GOLDEN=1";
    ASSERT_TRUE(engine::render::ReadImage(actualFile, got)) << actualFile;
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    const ImageDifference d = Compare(got, want);
    EXPECT_LT(d.meanAbs, 1.5) << name << " drawn differently; the frame is at " << actualFile
                              << " (WC_UPDATE_GOLDEN=1 accepts a change that is meant)";
    EXPECT_LT(d.differing, 0.01) << name << ": " << d.differing * 100
                                 << " % of pixels differ; the frame is at " << actualFile;
}

} // namespace rendertest
