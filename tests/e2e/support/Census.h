// A count of the live objects by kind, for finding what a long play keeps: game objects by
// scene and name (a pooled copy counted apart from the rest), components by type, and the
// objects that are neither (assets made at run time).
#pragma once

#include <map>
#include <string>

namespace e2e {

using Census = std::map<std::string, long>;

Census TakeCensus();
// The game objects of the item pool's copies, with their components: what a level keeps for the
// next on purpose.
long PooledObjectCount();
// The objects of the templates loaded so far (kept for the whole run), with their components.
long TemplateObjectCount();
// The kinds whose counts changed from `before` to `after`, biggest change first, at most `top`.
std::string CensusChanges(const Census& before, const Census& after, size_t top = 25);

} // namespace e2e
