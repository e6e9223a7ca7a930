// Registration of the framework's buttons and dialog framework with the type registry.
#pragma once

namespace Orvane {

// ButtonBaseEventTrigger, ButtonBase, BaseDialog, DialogMgr and DialogBackground, once.
void RegisterDialogTypes();

} // namespace Orvane
