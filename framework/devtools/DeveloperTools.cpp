#include "framework/devtools/DeveloperTools.h"

#include "platform/engine/Types.h"

namespace Orvane {

void DeveloperTools::Describe(engine::TypeBuilder<DeveloperTools>&) {}

void RegisterDevtoolsTypes() {
    engine::RegisterType<DeveloperTools, engine::Behaviour>("DeveloperTools");
}

} // namespace Orvane
