// Registration of the HUD folder's component types (the engine's own UI types are
// engine::RegisterUiTypes).
#pragma once

namespace Orvane {

// Registers the toast, the level cover, the HUD's shortcuts and the decorative loops with the
// engine's type registry; safe to call more than once.
void RegisterFrameworkUiTypes();

} // namespace Orvane
