/*
 * Maps the view's aspect class to one of three scale factors and applies it to all axes. The class
 * comes from sizes that ScreenUtils caches in its Awake, so Scale must run after that.
 */
#include "framework/utils/AspectRatioScaler.h"

#include "framework/base/PlatformUtils.h"
#include "platform/engine/Types.h"

namespace Orvane {

void AspectRatioScaler::Scale() {
    float f = RATIO_TALL;
    // A 1080 by 1920 view has a ratio of about 1.778, within 0.01 of 1.77, so it is RATIO_9_16 and
    // takes RATIO_NORMAL.
    switch (PlatformUtils::GetAspectRatio()) {
    case AspectRatio::RATIO_9_16:
    case AspectRatio::RATIO_3_5:
    case AspectRatio::RATIO_5_8:
        f = RATIO_NORMAL;
        break;
    case AspectRatio::RATIO_3_4:
    case AspectRatio::RATIO_2_3:
    case AspectRatio::RATIO_IPADPRO11:
        f = RATIO_TABLETS;
        break;
    case AspectRatio::RATIO_19x5_9:
    case AspectRatio::RATIO_20_9:
    case AspectRatio::RATIO_2_2:
        f = RATIO_TALL;
        break;
    }
    transform()->SetLocalScale(engine::Vector3(f, f, f));
}

void AspectRatioScaler::Describe(engine::TypeBuilder<AspectRatioScaler>& t) {
    t.Field("RATIO_TALL", &AspectRatioScaler::RATIO_TALL)
        .Field("RATIO_NORMAL", &AspectRatioScaler::RATIO_NORMAL)
        .Field("RATIO_TABLETS", &AspectRatioScaler::RATIO_TABLETS);
}

} // namespace Orvane
