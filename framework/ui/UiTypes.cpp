/*
 * Gives each HUD component class a registry name equal to its class name, with Behaviour as the
 * declared base.
 */
#include "framework/ui/UiTypes.h"

#include "framework/ui/ScreenTextAnimation.h"
#include "framework/ui/UIMgr.h"
#include "framework/ui/WhiteLoadingBackground.h"
#include "platform/engine/Types.h"

namespace Orvane {

void RegisterFrameworkUiTypes() {
    using engine::Behaviour;
    using engine::RegisterType;
    RegisterType<WhiteLoadingBackground, Behaviour>("WhiteLoadingBackground");
    // This class and UIMgr inherit through SceneSingleton, yet they too are registered directly
    // against Behaviour, without naming the template in between.
    RegisterType<ScreenTextAnimation, Behaviour>("ScreenTextAnimation");
    RegisterType<FloatingTextAnimation, Behaviour>("FloatingTextAnimation");
    RegisterType<UIMgr, Behaviour>("UIMgr");
    RegisterType<MaskButtonGlow, Behaviour>("MaskButtonGlow");
    RegisterType<TutorialTextArrow, Behaviour>("TutorialTextArrow");
    RegisterType<FloatingWarpAnimation, Behaviour>("FloatingWarpAnimation");
}

} // namespace Orvane
