// Scales its object uniformly by the screen's aspect class, once, when it starts.
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace Orvane {

class AspectRatioScaler : public engine::Behaviour {
public:
    float RATIO_TALL = 1;    // 19.5:9, 20:9 and unlisted views
    float RATIO_NORMAL = 1;  // 16:9, 5:3 and 8:5 phones
    float RATIO_TABLETS = 1; // 4:3, 3:2 and 11-inch tablet views

    // Sets the local scale to (f, f, f), f chosen by PlatformUtils::GetAspectRatio().
    void Scale();

    static void Describe(engine::TypeBuilder<AspectRatioScaler>& t);

protected:
    void Start() override { Scale(); }
};

} // namespace Orvane
