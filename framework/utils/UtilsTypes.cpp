/*
 * Binds the utilities' behaviours to the string names the engine's type registry knows them by.
 * All five are registered directly on engine::Behaviour, so the calls do not depend on one
 * another's order.
 */
#include "framework/utils/UtilsTypes.h"

#include "framework/utils/AspectRatioScaler.h"
#include "framework/utils/EmptyComponents.h"
#include "framework/utils/ScreenUtils.h"
#include "platform/engine/Types.h"

namespace Orvane {

void RegisterUtilsTypes() {
    engine::RegisterType<ScreenUtils, engine::Behaviour>("ScreenUtils");
    engine::RegisterType<AspectRatioScaler, engine::Behaviour>("AspectRatioScaler");
    engine::RegisterType<TestCompression, engine::Behaviour>("TestCompression");
    engine::RegisterType<NewBehaviourScript, engine::Behaviour>("NewBehaviourScript");
    engine::RegisterType<ARScaler_GameViewResizer, engine::Behaviour>("ARScaler_GameViewResizer");
}

} // namespace Orvane
