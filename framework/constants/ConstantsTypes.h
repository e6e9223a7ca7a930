// Registration of the constants asset's types and of its "const:" reference resolver.
#pragma once

namespace Orvane {

// Registers Const and its holders, and the resolver of "const:" references.
void RegisterConstantsTypes();

} // namespace Orvane
