/*
 * Makes the button and dialog components known to the type registry, each under its class name and
 * with a base type, after the UI types they build on.
 */
#include "framework/ui/DialogTypes.h"

#include "framework/ui/BaseDialog.h"
#include "framework/ui/ButtonBase.h"
#include "framework/ui/ButtonBaseEventTrigger.h"
#include "framework/ui/DialogBackground.h"
#include "framework/ui/DialogMgr.h"
#include "platform/engine/Types.h"
#include "platform/ui/Ui.h"

namespace Orvane {

void RegisterDialogTypes() {
    // The trigger derives from the UI's event trigger, which must be known first.
    engine::RegisterUiTypes();
    engine::RegisterType<ButtonBaseEventTrigger, engine::EventTrigger>("ButtonBaseEventTrigger");
    engine::RegisterType<ButtonBase, engine::Behaviour>("ButtonBase");
    engine::RegisterType<BaseDialog, engine::Behaviour>("BaseDialog");
    // The class's direct base is SceneSingleton<DialogMgr>, but the registry is given Behaviour as
    // its base.
    engine::RegisterType<DialogMgr, engine::Behaviour>("DialogMgr");
    engine::RegisterType<DialogBackground, engine::Behaviour>("DialogBackground");
}

} // namespace Orvane
