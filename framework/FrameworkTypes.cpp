#include "framework/FrameworkTypes.h"

#include "framework/audio/AudioTypes.h"
#include "framework/boot/BootTypes.h"
#include "framework/constants/ConstantsTypes.h"
#include "framework/devtools/DeveloperTools.h"
#include "framework/dialogs/GameDialogsTypes.h"
#include "framework/pools/PoolsTypes.h"
#include "framework/ui/DialogTypes.h"
#include "framework/ui/UiTypes.h"
#include "framework/utils/UtilsTypes.h"

namespace Orvane {

void RegisterFrameworkTypes() {
    // The constants first: its resolver must stand before any data that says "const:" loads.
    RegisterConstantsTypes();
    RegisterUtilsTypes();
    RegisterPoolsTypes();
    RegisterFrameworkUiTypes();
    RegisterAudioManagerTypes();
    RegisterDialogTypes();
    RegisterGameDialogTypes();
    RegisterDevtoolsTypes();
    RegisterBootTypes();
}

} // namespace Orvane
