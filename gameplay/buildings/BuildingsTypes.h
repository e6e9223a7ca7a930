// Registration of the build sites' and the level's component types.
#pragma once

namespace Orvane {

// Registers the build sites with their price lines, pads and price displays, the level, the boat,
// the boat-fill pad and the boat's display enlarger, the factories with their pads, counters and
// variants, the carriers, feeders, corn field and hay ground (and the workers they stand on), and
// the iridium field with its nodes, rental, boundary zone and the vehicle's harvester, naming the
// layer "Iridium" (11) unless that name is taken already; safe to call more than once.
void RegisterBuildingsTypes();

} // namespace Orvane
