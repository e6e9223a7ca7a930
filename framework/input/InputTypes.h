// Registration of the input folder's component types.
#pragma once

namespace Orvane {

// Registers Controls with the engine's type registry.
void RegisterInputTypes();

} // namespace Orvane
