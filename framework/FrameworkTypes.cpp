#include "framework/FrameworkTypes.h"

#include "framework/constants/ConstantsTypes.h"
#include "framework/devtools/DeveloperTools.h"
#include "framework/pools/PoolsTypes.h"
#include "framework/utils/UtilsTypes.h"

namespace Orvane {

void RegisterFrameworkTypes() {
    // The constants first: its resolver must stand before any data that says "const:" loads.
    RegisterConstantsTypes();
    RegisterUtilsTypes();
    RegisterPoolsTypes();
    RegisterDevtoolsTypes();
}

} // namespace Orvane
