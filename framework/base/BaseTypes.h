// Registration of the framework base's component types.
#pragma once

namespace Orvane {

// Registers ScriptableReferences with the engine's type registry.
void RegisterBaseTypes();

} // namespace Orvane
