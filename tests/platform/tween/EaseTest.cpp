/*
 * Samples EvaluateEase and compares the results with fixed values, with each other and with range
 * limits. One test walks the whole list of eases for exact end values and clamping, another checks
 * single points from a table. The remaining curve tests rely on relations: an out ease is its in
 * ease turned around, and some eases overshoot where others must not. Failures inside the loops
 * carry the ease's name, since a bare number would not tell which curve broke.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tween/Ease.h"

namespace {

using engine::Ease;
using engine::EvaluateEase;

// Kept by hand: an ease missing here skips the end value and clamping checks.
const std::vector<Ease> kAllEases = {
    Ease::Linear,    Ease::InSine,    Ease::OutSine,    Ease::InOutSine,    Ease::InQuad,
    Ease::OutQuad,   Ease::InOutQuad, Ease::InCubic,    Ease::OutCubic,     Ease::InOutCubic,
    Ease::InExpo,    Ease::OutExpo,   Ease::InOutExpo,  Ease::InBack,       Ease::OutBack,
    Ease::InOutBack, Ease::InElastic, Ease::OutElastic, Ease::InOutElastic,
};

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOneExactly) {
    for (Ease e : kAllEases) {
        SCOPED_TRACE(engine::EaseName(e));
        // No tolerance here, so a curve must hit its ends exactly. The bare formula 2^(10(t-1))
        // for InExpo would give about 0.001 at 0 and fail.
        EXPECT_EQ(EvaluateEase(e, 0.0f), 0.0f);
        EXPECT_EQ(EvaluateEase(e, 1.0f), 1.0f);
        // Progress outside [0, 1] is clamped.
        EXPECT_EQ(EvaluateEase(e, -0.5f), 0.0f);
        EXPECT_EQ(EvaluateEase(e, 1.5f), 1.0f);
    }
}

TEST(EaseTest, MidpointsFollowPennersCurves) {
    struct Case {
        Ease ease;
        float at;
        float expected;
    };
    const float s45 = std::sqrt(0.5f);
    // An in-out ease at 0.25 is its in ease at 0.5, halved: for InOutCubic 0.125 / 2 = 0.0625.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InSine, 0.5f, 1.0f - s45},
        {Ease::OutSine, 0.5f, s45},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InOutSine, 0.25f, (1.0f - s45) / 2.0f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.5f, 0.5f},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.5f, 0.5f},
        {Ease::InElastic, 0.5f, -0.015625f},
        {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::InOutElastic, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(engine::EaseName(c.ease)) + " at " + std::to_string(c.at));
        EXPECT_NEAR(EvaluateEase(c.ease, c.at), c.expected, 1e-5f);
    }
}

TEST(EaseTest, OutEasesMirrorTheirInEases) {
    const std::pair<Ease, Ease> pairs[] = {
        {Ease::InSine, Ease::OutSine}, {Ease::InQuad, Ease::OutQuad}, {Ease::InCubic, Ease::OutCubic},
        {Ease::InExpo, Ease::OutExpo}, {Ease::InBack, Ease::OutBack}, {Ease::InElastic, Ease::OutElastic},
    };
    for (auto [in, out] : pairs) {
        SCOPED_TRACE(engine::EaseName(out));
        // Ten samples from 0.05 to about 0.95. For OutQuad at 0.25 both sides come to 1 - 0.75 *
        // 0.75 = 0.4375.
        for (float t = 0.05f; t < 1.0f; t += 0.1f)
            EXPECT_NEAR(EvaluateEase(out, t), 1.0f - EvaluateEase(in, 1.0f - t), 1e-5f) << "t=" << t;
    }
}

TEST(EaseTest, BackAndElasticOvershootWhileTheOthersStayInRange) {
    // Seeding lo with 0 and hi with 1 stands in for the two ends, so the result differs from {0,
    // 1} only if a sample leaves that range.
    auto range = [](Ease e) {
        float lo = 0, hi = 1;
        for (int i = 1; i < 1000; ++i) {
            const float v = EvaluateEase(e, static_cast<float>(i) / 1000.0f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return std::pair{lo, hi};
    };
    EXPECT_GT(range(Ease::OutBack).second, 1.09f); // about 10 % past the end
    EXPECT_LT(range(Ease::InBack).first, -0.09f);
    EXPECT_GT(range(Ease::OutElastic).second, 1.3f);
    for (Ease e : {Ease::Linear, Ease::OutSine, Ease::InOutQuad, Ease::OutCubic, Ease::InOutExpo}) {
        auto [lo, hi] = range(e);
        EXPECT_GE(lo, 0.0f) << engine::EaseName(e);
        EXPECT_LE(hi, 1.0f) << engine::EaseName(e);
    }
}

TEST(EaseTest, LibraryDefaultIsOutQuad) {
    EXPECT_EQ(engine::kDefaultEase, Ease::OutQuad);
}

} // namespace
