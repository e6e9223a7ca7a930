// Registration of the start-up scenes' types.
#pragma once

namespace Orvane {

// Registers ResolutionScript, InitialScript, LoadingCanvas and DDOL; safe to call more than once.
void RegisterBootTypes();

} // namespace Orvane
