// Registration of the HUD folder's component types (the engine's own UI types are
// engine::RegisterUiTypes).
#pragma once

namespace Orvane {

// Registers WhiteLoadingBackground with the engine's type registry.
void RegisterFrameworkUiTypes();

} // namespace Orvane
