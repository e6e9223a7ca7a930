// Registration of the workers' component types.
#pragma once

namespace Orvane {

// Registers the workers, the extra workers with their manager and listener, the energy bar and
// the building seam; safe to call more than once.
void RegisterWorkersTypes();

} // namespace Orvane
