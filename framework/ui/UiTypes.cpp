#include "framework/ui/UiTypes.h"

#include "framework/ui/WhiteLoadingBackground.h"
#include "platform/engine/Types.h"

namespace Orvane {

void RegisterFrameworkUiTypes() {
    engine::RegisterType<WhiteLoadingBackground, engine::Behaviour>("WhiteLoadingBackground");
}

} // namespace Orvane
