/*
 * Checks that a display size is sorted into the right AspectRatio, and that this class picks the
 * uniform scale an AspectRatioScaler gives its object. Both parameterized suites run a table of
 * sizes through UseDisplay, which puts the view in place before the code under test reads it. The
 * scaler tests then build an object, run a frame and compare its local scale.
 */
#include "framework/utils/AspectRatioScaler.h"

#include <ostream>

#include "framework/base/PlatformUtils.h"
#include "framework/utils/ScreenUtils.h"
#include "platform/engine/Types.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace frameworktest {
namespace {

using Orvane::AspectRatio;
using Orvane::PlatformUtils;
using Orvane::ScreenUtils;

// A main camera whose view has the display's aspect, and a ScreenUtils that caches it.
class AspectTest : public FrameworkTest {
protected:
    // The order counts: the camera's view depends on the screen size, and ScreenUtils copies the
    // camera's values when it wakes, so the screen comes first, the camera second and ScreenUtils
    // last.
    void UseDisplay(int width, int height) {
        Screen::SetSize(width, height);
        Build({{"name", "Main Camera"},
               {"tag", "MainCamera"},
               {"components", {{{"type", "Camera"}, {"orthographic", true}, {"orthographicSize", 8}}}}});
        Build({{"name", "ScreenUtils"}, {"components", {{{"type", "ScreenUtils"}}}}});
    }
    void TearDown() override {
        // The screen size is global and outlives the test, so it is put back for the tests that
        // follow.
        Screen::SetSize(1280, 720);
        FrameworkTest::TearDown();
    }
};

struct ViewCase {
    int width, height;
    AspectRatio expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// ViewCase.
void PrintTo(const ViewCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}

class AspectRatioTest : public AspectTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(AspectRatioTest, ViewIsClassifiedByHeightOverWidth) {
    UseDisplay(GetParam().width, GetParam().height);
    EXPECT_EQ(PlatformUtils::GetAspectRatio(), GetParam().expected)
        << GetParam().width << " x " << GetParam().height;
}

// Height over width decides: 1920 / 1080 is 1.78 and 1280 / 800 is 1.6. RATIO_2_2 is expected for
// 1 but also for 2.37 (1080 x 2560) and 0.56 (1920 x 1080), so it does not mean a square view.
INSTANTIATE_TEST_SUITE_P(
    Views, AspectRatioTest,
    ::testing::Values(
        ViewCase{1080, 1920, AspectRatio::RATIO_9_16}, ViewCase{480, 800, AspectRatio::RATIO_3_5},
        ViewCase{768, 1024, AspectRatio::RATIO_3_4}, ViewCase{1440, 2160, AspectRatio::RATIO_2_3},
        ViewCase{800, 1280, AspectRatio::RATIO_5_8}, ViewCase{1080, 2340, AspectRatio::RATIO_19x5_9},
        ViewCase{1668, 2388, AspectRatio::RATIO_IPADPRO11}, ViewCase{1080, 2400, AspectRatio::RATIO_20_9},
        ViewCase{1080, 2560, AspectRatio::RATIO_2_2}, ViewCase{1920, 1080, AspectRatio::RATIO_2_2},
        ViewCase{1000, 1000, AspectRatio::RATIO_2_2}),
    [](const auto& paramInfo) {
        // Test names must be unique in the suite and hold only letters, digits and underscores,
        // hence the plain "x" between the numbers.
        return std::to_string(paramInfo.param.width) + "x" + std::to_string(paramInfo.param.height);
    });

struct ScaleCase {
    int width, height;
    float expected; // the factor chosen: 2 normal, 3 tablets, 4 tall
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}

class AspectRatioScalerTest : public AspectTest, public ::testing::WithParamInterface<ScaleCase> {};

// The three factors differ from each other and from 1, so a wrong group or a scaler that did
// nothing shows up in the result.
TEST_P(AspectRatioScalerTest, StartScalesUniformlyByTheAspectGroup) {
    UseDisplay(GetParam().width, GetParam().height);
    GameObject* g = Build(
        {{"name", "Scaled"},
         {"components",
          {{{"type", "AspectRatioScaler"}, {"RATIO_NORMAL", 2}, {"RATIO_TABLETS", 3}, {"RATIO_TALL", 4}}}}});
    // The scale is written in Start, which needs a frame to run.
    Frames(1);
    const float f = GetParam().expected;
    EXPECT_EQ(g->transform()->localScale(), Vector3(f, f, f));
    // Set once: a later change of the view is not followed.
    Screen::SetSize(1000, 1000);
    // A new ScreenUtils refreshes the cached view to 1000 x 1000. That is RATIO_2_2, which the
    // 1080 x 2560 row scales by 4, so a scaler that followed the view would turn a 2 or 3 into 4.
    Build({{"name", "ScreenUtils2"}, {"components", {{{"type", "ScreenUtils"}}}}});
    Frames(1);
    EXPECT_EQ(g->transform()->localScale(), Vector3(f, f, f));
}

INSTANTIATE_TEST_SUITE_P(
    Groups, AspectRatioScalerTest,
    ::testing::Values(ScaleCase{1080, 1920, 2}, ScaleCase{480, 800, 2}, ScaleCase{800, 1280, 2},
                      ScaleCase{768, 1024, 3}, ScaleCase{1440, 2160, 3}, ScaleCase{1668, 2388, 3},
                      ScaleCase{1080, 2340, 4}, ScaleCase{1080, 2400, 4}, ScaleCase{1080, 2560, 4}),
    [](const auto& paramInfo) {
        return std::to_string(paramInfo.param.width) + "x" + std::to_string(paramInfo.param.height);
    });

// The object starts at scale 5, so a result of 1 shows that the scaler replaces the scale it finds
// instead of multiplying it, and that the normal factor is 1 when the data gives none.
TEST_F(AspectTest, ScalerDefaultsLeaveTheScaleAtOne) {
    UseDisplay(1080, 1920);
    GameObject* g = Build({{"name", "Scaled"},
                           {"transform", {{"scale", {5, 5, 5}}}},
                           {"components", {{{"type", "AspectRatioScaler"}}}}});
    Frames(1);
    EXPECT_EQ(g->transform()->localScale(), Vector3(1, 1, 1));
}

} // namespace
} // namespace frameworktest
