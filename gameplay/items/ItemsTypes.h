// Registration of the resource items' component types.
#pragma once

namespace Orvane {

// Registers the items, their per-kind subclasses, stacks, stack modifiers, the starting pile,
// pickup zones, the "+N" label, the resource totals and their HUD counters; safe to call more
// than once.
void RegisterItemsTypes();

} // namespace Orvane
