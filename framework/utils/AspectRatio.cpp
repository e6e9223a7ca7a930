#include <cmath>

#include "framework/base/AspectRatio.h"
#include "framework/base/PlatformUtils.h"
#include "framework/utils/ScreenUtils.h"

namespace Orvane {

AspectRatio PlatformUtils::GetAspectRatio() {
    // Height over width of the view, in single precision, from the sizes cached at wake-up.
    const float height = ScreenUtils::orthographicSize * 2.0f;
    const float width = ScreenUtils::orthographicSize * 2.0f * ScreenUtils::aspect;
    const float r = height / width;
    // In this order; the first within 0.01 (strictly) wins.
    static constexpr struct {
        float ratio;
        AspectRatio result;
    } kClasses[] = {
        {1.77f, AspectRatio::RATIO_9_16},      {1.66f, AspectRatio::RATIO_3_5},
        {1.33f, AspectRatio::RATIO_3_4},       {1.5f, AspectRatio::RATIO_2_3},
        {1.6f, AspectRatio::RATIO_5_8},        {2.16f, AspectRatio::RATIO_19x5_9},
        {1.43f, AspectRatio::RATIO_IPADPRO11}, {2.22f, AspectRatio::RATIO_20_9},
    };
    for (const auto& c : kClasses)
        if (std::fabs(r - c.ratio) < 0.01f) return c.result;
    return AspectRatio::RATIO_2_2;
}

} // namespace Orvane
