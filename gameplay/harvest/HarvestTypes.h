// Registration of the harvest folder's component types and of the physics layers of its nodes.
#pragma once

namespace Orvane {

// Physics layers of the nodes' attack colliders: the avatar searches and hits through them
// (masks 1 << 8 and 1 << 9).
inline constexpr int TREES_LAYER = 8;
inline constexpr int STONES_LAYER = 9;

// Registers Wood, TreeWaypoint, TreeFracture, Tree, Stone, TreeSegment and StoneSegment, and
// names the layers "Trees" (8) and "Stones" (9) unless those names are taken already; call it
// before any data that holds trees or stones loads. Safe to call more than once.
void RegisterHarvestTypes();

} // namespace Orvane
