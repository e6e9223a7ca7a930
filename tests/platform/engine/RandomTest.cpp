// The game's seedable random source.
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Time.h"

namespace {

using engine::Random;

// Every test first seeds the one shared generator, so its draws are the same on each run. Draws
// reseeds on every call, which makes its result depend on the seed and the count alone. The range
// tests then check the bounds: both ends for floats, only the lower for whole numbers.
std::vector<unsigned> Draws(unsigned seed, int n) {
    Random::InitState(seed);
    std::vector<unsigned> out;
    for (int i = 0; i < n; ++i)
        out.push_back(Random::NextUInt());
    return out;
}

TEST(RandomTest, SameSeedRepeatsTheSequence) {
    EXPECT_EQ(Draws(42, 100), Draws(42, 100));
    EXPECT_NE(Draws(42, 100), Draws(43, 100));
    Random::InitState(7);
    const float a = Random::Range(0.0f, 10.0f);
    const int b = Random::Range(0, 1000);
    Random::InitState(7);
    // The calls must repeat in the same order, since each one moves the shared state on.
    EXPECT_EQ(Random::Range(0.0f, 10.0f), a);
    EXPECT_EQ(Random::Range(0, 1000), b);
}

TEST(RandomTest, FloatRangeIncludesBothEnds) {
    Random::InitState(1);
    bool sawZero = false, sawOne = false;
    // The source has 2^24 evenly spaced values; both ends come up within a few times that.
    for (long i = 0; i < (1L << 27) && !(sawZero && sawOne); ++i) {
        // The limit of 2^27 draws is eight times the 2^24 values, and the loop stops early once
        // both ends were seen.
        const float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sawZero = sawZero || v == 0.0f;
        sawOne = sawOne || v == 1.0f;
    }
    EXPECT_TRUE(sawZero);
    EXPECT_TRUE(sawOne);
    for (int i = 0; i < 1000; ++i) {
        const float v = Random::Range(-2.0f, 3.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 3.0f);
    }
    EXPECT_EQ(Random::Range(4.0f, 4.0f), 4.0f);
}

TEST(RandomTest, WholeNumberRangeExcludesTheUpperEnd) {
    Random::InitState(3);
    std::set<int> seen;
    for (int i = 0; i < 3000; ++i)
        seen.insert(Random::Range(-2, 2));
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1}));
    EXPECT_EQ(Random::Range(5, 5), 5);
    // A reversed range gives its first argument back.
    EXPECT_EQ(Random::Range(7, 3), 7);
    EXPECT_EQ(Random::Range(0, 1), 0);
}

} // namespace
