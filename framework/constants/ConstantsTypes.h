// Registration of the constants asset's types and of its "const:" reference resolver.
#pragma once

namespace Orvane {

// Registers Const and its holders, the resolver of "const:" references, and the scene component
// that keeps the constants asset loaded (ScriptableReferences).
void RegisterConstantsTypes();

} // namespace Orvane
